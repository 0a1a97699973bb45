// The profile reader against the system's: every settings file of a corpus
// (the project's settings files and fuzz seeds, the settings file saved in
// every encoding an editor saves it in, and generated ones: letter case,
// blanks, quotes, comments, duplicate sections and keys, long values, CP932
// bytes, UTF-8 and UTF-16 with a byte order mark, line ends, garbage) is read by ProfileFile and by
// GetPrivateProfileStringA for every section and key the file names (and the
// same names in other letter cases, and names it lacks). Every value must be
// the same, except the differences listed in kKnownDifferences, each with its
// reason; those must come out exactly as listed, so that a change on either
// side is seen. The system's reader here is Wine's, itself an approximation
// of Windows; the test runs under a Japanese locale (code page 932), as the
// program's users have it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/NativePath.h"
#include "platform/ProfileFile.h"
#include "tests/win/WinFolder.h"

namespace {

constexpr const char* kDefault = "default  ";

struct CorpusFile {
  std::string Name;   // for messages
  std::string Bytes;  // the whole file
};

std::string ReadFixture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// Small files, one behaviour each.
std::vector<CorpusFile> HandMadeFiles() {
  const std::string longValue(3000, 'v');
  return {
      {"case", "[Position]\r\nNumberOfRow=7\r\n[position]\r\nnumberofrow=8\r\n"},
      {"case of letters outside ASCII",
       "[\x82\x60]\r\nk=fullwidth A\r\n[\x82\x81]\r\nk=fullwidth a\r\n"},
      {"blanks", " [ S ] \r\n  k  =  v  \r\n\tt\t=\tv\t\r\n\vq\f=\f v\v\r\n"},
      {"blanks inside names", "[a b]\r\nk l=v\r\n"},
      {"blanks only", "[S]\r\nk=   \r\nm=\r\n"},
      {"quotes",
       "[S]\r\nd=\"v\"\r\ns='v'\r\nm=\"v'\r\no=\"v\r\nc=v\"\r\ne=\"\"\r\nq=\"\r\n"
       "b= \"v\" \r\ni=a\"b\"c\r\nn=\"\"v\"\"\r\n"},
      {"comments",
       "; first\r\n[S]\r\n;k=commented\r\n  ;m=indented\r\nk=v ; not a comment\r\n"
       "#h=hash\r\nh=after hash\r\n"},
      {"comment between section and keys", "[S]\r\n;\r\nk=v\r\n[T]\r\n; [U]\r\nk=t\r\n"},
      {"duplicate sections", "[S]\r\nk=first\r\n[T]\r\nk=t\r\n[S]\r\nk=second\r\nm=only later\r\n"},
      {"duplicate keys", "[S]\r\nk=first\r\nK=second\r\nk=third\r\n"},
      {"keys before any section", "k=v\r\n[S]\r\nm=w\r\n"},
      {"empty key name", "[S]\r\n=v\r\n k\r\n"},
      {"line without equals", "[S]\r\nk\r\nk=v\r\n"},
      {"equals in value", "[S]\r\nk=a=b\r\n"},
      {"section line with more", "[S] tail\r\nk=v\r\n[T]x]\r\nk=w\r\n"},
      {"section without closing bracket", "[S\r\nk=v\r\n[T]\r\nk=w\r\n"},
      {"empty section name", "[]\r\nk=v\r\n[ ]\r\nm=w\r\n"},
      {"long value", "[S]\r\nk=" + longValue + "\r\nm=" + longValue.substr(0, 2047) +
                         "\r\nn=" + longValue.substr(0, 2048) + "\r\n"},
      {"long quoted value", "[S]\r\nk=\"" + longValue + "\"\r\n"},
      {"CP932 names and values",
       "[\x83\x81\x81\x5b\x83\x8b]\r\n\x95\x5c=\x95\x5c\x8e\xa6\r\nk=\x83\x5d\x83\x5c\r\n"},
      {"CP932 trail byte ] in a section name", "[\x83\x5d]\r\nk=v\r\n[\x83\x5d]]\r\nk=w\r\n"},
      {"bytes that are no CP932 in names", "[S]\r\n\x81\x3b=v\r\n\x81\x3d=w\r\n"},
      {"half-width katakana", "[\xb1\xb2]\r\n\xb3=\xb4\xb5\r\n"},
      {"bytes that are no CP932", "[S]\r\nk=\x81\r\nm=\x80\xa0\xfd\r\nn=\x81\x20z\r\n"},
      {"NUL in a value", std::string("[S]\r\nk=a\0b\r\nm=\0\r\n", 18)},
      {"LF line ends", "[S]\nk=v\nm=w\n"},
      {"CR line ends", "[S]\rk=v\rm=w\r"},
      {"no line end at the end", "[S]\r\nk=v"},
      {"settings file",
       "[Position]\r\nNumberOfRow=0x1F\r\n[FileSearch]\r\nTovanMailPath=C:\\"
       "\x83\x81\x81\x5b\x83\x8b\\\r\nMailFileExtension=.eml\r\n[StoreName]\r\n"
       "0=ABC SHOP\tCorner shop\r\n20=x\ty\r\n21=z\tw\r\n"},
      {"TAB in value", "[S]\r\nk=a\tb\r\nm=\ta\t\r\n"},
      {"byte order mark", "\xef\xbb\xbf[S]\r\nk=v\r\n"},
      {"UTF-8 with its mark, Japanese and a character without a CP932 form",
       "\xef\xbb\xbf[\xe5\xba\x97]\r\nk=\xe9\xa7\x85\xe5\x89\x8d\r\n[S]\r\nm=caf\xc3\xa9\r\n"},
      {"UTF-8 with its mark and bytes that are no UTF-8",
       "\xef\xbb\xbf[S]\r\nk=a\xe5\xba\r\nm=\xff\r\n"},
      {"UTF-16LE with its mark", Bytes("\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0\x97\x5e\r\0\n\0m\0=\0v\0")},
      {"UTF-16BE with its mark", Bytes("\xfe\xff\0[\0S\0]\0\r\0\n\0k\0=\x5e\x97\0\r\0\n\0m\0=\0v")},
      {"UTF-16LE past U+FFFF and an unpaired surrogate",
       Bytes("\xff\xfe[\0S\0]\0\n\0k\0=\0\x3d\xd8\x00\xde\n\0m\0=\0\x3d\xd8v\0")},
      {"control bytes", "[S]\r\nk=\x01\x02\x1b$B\r\nm=\x7f\r\n"},
      {"end of file byte",
       "[S]\r\nk=a\x1a"
       "b\r\nm=c\r\n"},
  };
}

// Files of random lines made of the bytes the reader treats specially.
std::vector<CorpusFile> GeneratedFiles(unsigned count) {
  const std::vector<std::string> pieces = {
      "[",           "]",  "=",        ";",        "\"",   "'",    " ",    "\t",
      "\r\n",        "\n", "\r",       "S",        "s",    "k",    "K",    "Position",
      "NumberOfRow", "v",  "\x83\x5d", "\x95\x5c", "\x81", "\xb1", "0x1F", "#"};
  std::mt19937 random(20080512);
  std::vector<CorpusFile> files;
  for (unsigned n = 0; n < count; ++n) {
    std::string bytes;
    int lines = 1 + static_cast<int>(random() % 12);
    for (int line = 0; line < lines; ++line) {
      int length = static_cast<int>(random() % 8);
      for (int i = 0; i < length; ++i) bytes += pieces[random() % pieces.size()];
      bytes += "\r\n";
    }
    files.push_back({"generated " + std::to_string(n), bytes});
  }
  return files;
}

std::vector<CorpusFile> Corpus() {
  std::vector<CorpusFile> corpus;
  const std::string root = DUNVEL_TEST_DATA "/../..";
  for (const char* fixture : {"/examples/Dunvel.ini", "/fuzz/corpus/profile_file/Dunvel.ini",
                              "/fuzz/corpus/profile_file/variants.ini"}) {
    std::string bytes = ReadFixture(root + fixture);
    if (!bytes.empty()) corpus.push_back({fixture, bytes});
  }
  // The settings file as editors save it, in each encoding.
  // (Without a mark, a UTF-8 file is CP932 to the system by its rule.)
  for (const char* file : {"cp932.ini", "utf8-bom.ini", "utf16le-bom.ini", "utf16be-bom.ini"}) {
    std::string bytes = ReadFixture(std::string(DUNVEL_SAVED_FORMS) + "/settings/" + file);
    if (!bytes.empty()) corpus.push_back({file, bytes});
  }
  for (CorpusFile& file : HandMadeFiles()) corpus.push_back(std::move(file));
  for (CorpusFile& file : GeneratedFiles(200)) corpus.push_back(std::move(file));
  return corpus;
}

std::string Blanked(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\v\f");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\v\f");
  return std::string(text.substr(first, last - first + 1));
}

std::string Swapped(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The section and key names a file seems to hold, found loosely (the
// readers decide what they are), with their letter cases swapped, and the
// settings stage's own names.
void NamesIn(std::string_view bytes, std::set<std::string>& sections, std::set<std::string>& keys) {
  for (const char* s :
       {"Position", "FileSearch", "LastBalance", "SaveDir", "StoreName", "S", "T", "missing"})
    sections.insert(s);
  for (const char* k : {"NumberOfRow", "TovanMailPath", "MailFileExtension", "LastBalance",
                        "LastBalanceDate", "CsvSaveDir", "0", "1", "20", "21", "k", "m", "missing"})
    keys.insert(k);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line = Blanked(bytes.substr(start, end - start));
    start = end + 1;
    if (line.find('\0') != std::string::npos) line = line.substr(0, line.find('\0'));
    if (!line.empty() && line.front() == '[') {
      std::size_t close = line.rfind(']');
      std::string name =
          Blanked(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      sections.insert(name);
      sections.insert(Swapped(name));
    } else if (std::size_t equals = line.find('='); equals != std::string::npos) {
      std::string name = Blanked(line.substr(0, equals));
      keys.insert(name);
      keys.insert(Swapped(name));
    }
  }
  sections.erase("");  // an empty name lists the file's sections: not a look-up
  keys.erase("");
}

std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string SystemValue(const std::string& path, const std::string& section,
                        const std::string& key) {
  std::vector<char> buffer(kMaxProfileValueBytes + 1, '\0');
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), kDefault, buffer.data(),
                                     static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), std::min<std::size_t>(n, std::strlen(buffer.data())));
}

// One look-up on which the two readers differ.
struct Difference {
  std::string File;
  std::string Section;
  std::string Key;
  std::string Ours;
  std::string System;
  bool operator<(const Difference& o) const {
    return std::tie(File, Section, Key) < std::tie(o.File, o.Section, o.Key);
  }
};

void PrintTo(const Difference& d, std::ostream* out) {
  *out << d.File << " [" << testing::PrintToString(d.Section) << "] "
       << testing::PrintToString(d.Key) << ": ours " << testing::PrintToString(d.Ours)
       << ", system " << testing::PrintToString(d.System);
}

// The differences that stay, and why: file, section, key, our value, the
// system's value, the reason.
struct KnownDifference {
  Difference Case;
  const char* Reason;
};

// The merchant name table entry of the saved settings file: 山田書店, a
// TAB, 山田書店 and, after the wave dash, 本店.
#define WAVE_DASH_NAME "\x8E\x52\x93\x63\x8F\x91\x93\x58\t\x8E\x52\x93\x63\x8F\x91\x93\x58"
#define MAIN_SHOP "\x96\x7B\x93\x58"

const std::vector<KnownDifference> kKnownDifferences = {
#include "tests/win/ProfileDifferences.inc"
};

TEST(ProfileDifferential, OurReaderGivesWhatTheSystemsReaderGives) {
  ASSERT_EQ(GetACP(), 932u) << "run under a Japanese locale (code page 932)";
  TempFolder folder;
  // A listed difference stands for its section and key in every letter case.
  std::map<std::tuple<std::string, std::string, std::string>, const KnownDifference*> known;
  for (const KnownDifference& k : kKnownDifferences)
    known[{k.Case.File, Folded(k.Case.Section), Folded(k.Case.Key)}] = &k;

  std::vector<Difference> unexplained;
  std::size_t lookUps = 0;
  std::set<const KnownDifference*> seen;
  int index = 0;
  for (const CorpusFile& file : Corpus()) {
    // A name of its own for every file: the system keeps read profiles in a cache.
    std::string path = folder.Bytes() + "\\p" + std::to_string(index++) + ".ini";
    WriteNativeFile(ToNativePath(path), file.Bytes);
    ProfileFile ours = ReadProfileFile(path);
    std::set<std::string> sections, keys;
    NamesIn(ProfileText(file.Bytes), sections, keys);
    for (const std::string& section : sections) {
      for (const std::string& key : keys) {
        ++lookUps;
        Difference d{file.Name, section, key, ours.ReadString(section, key, kDefault),
                     SystemValue(path, section, key)};
        auto it = known.find({d.File, Folded(d.Section), Folded(d.Key)});
        if (it != known.end()) {
          seen.insert(it->second);
          EXPECT_EQ(d.Ours, it->second->Case.Ours) << it->second->Reason;
          EXPECT_EQ(d.System, it->second->Case.System) << it->second->Reason;
        } else if (d.Ours != d.System) {
          unexplained.push_back(d);
        }
      }
    }
  }
  std::cout << lookUps << " look-ups in " << index << " files, " << seen.size()
            << " known differences\n";
  EXPECT_EQ(seen.size(), kKnownDifferences.size()) << "a listed difference no longer occurs";
  for (const Difference& d : unexplained) ADD_FAILURE() << testing::PrintToString(d);
}

}  // namespace
