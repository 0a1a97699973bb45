/*
 * Pins down what ReadSettings takes from an ini file, what it falls back to, and how merchant
 * names and mail extensions are interpreted. A fixture builds a temporary program folder and
 * points the environment into it; a test then writes a settings file, calls Read() and compares
 * the fields of settings_ and the anchor row of grid_. Paths handed to the reader use backslashes
 * and Shift-JIS bytes, while files on disk are created under native UTF-8 names, so the tests also
 * cover the conversion between the two. Tables of cases reuse one fixture, so each round
 * overwrites or removes the file of the round before.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ledger/StringGrid.h"
#include "platform/NativePath.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CRLF line ends and Shift-JIS bytes as given, and opening truncates an
// earlier file, so nothing of a previous case remains. The parent folder must already exist, since
// a stream creates just the file.
void WriteNative(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A program "Dunvel" in a temporary folder, its settings file beside it, and
// a home folder of its own so that the documents folder is known.
class SettingsTest : public testing::Test {
 protected:
  // XDG_CONFIG_HOME is unset so that a value from the machine running the tests cannot redirect
  // the lookup; a test that needs it sets it after this.
  SettingsTest() {
    fs::create_directories(folder_.Path() / "home" / "Documents");
    env_.Set("HOME", (folder_.Path() / "home").native());
    env_.Unset("XDG_CONFIG_HOME");
  }

  std::string ProgramPath() const { return folder_.Bytes() + "\\Dunvel"; }
  // Folders derived from the program's path keep their closing backslash, whereas DocumentsDir()
  // has none; the expected values depend on that difference.
  std::string AppDir() const { return folder_.Bytes() + "\\"; }
  std::string DocumentsDir() const { return folder_.Bytes() + "\\home\\Documents"; }

  void WriteSettingsFile(std::string_view bytes) {
    WriteNative(folder_.Path() / "Dunvel.ini", bytes);
  }

  // Runs the settings stage on values that are none of the defaults, so that
  // each value is seen to be set.
  void Read() {
    settings_.AppDir = settings_.MailDir = settings_.DocumentsDir = settings_.CsvDir = "stale";
    settings_.MailExt = ".stale";
    settings_.NumberOfRow = -1;
    settings_.StoreMailNames.fill("stale");
    settings_.StoreDisplayNames.fill("stale");
    // grid_ is not reset here, unlike the settings, so cells written by one Read() are still there
    // for the next one in the same test.
    ReadSettings(ProgramPath(), settings_, grid_);
  }

  void ExpectEmptyStoreTable() const {
    for (int i = 0; i < kStoreNameCount; ++i) {
      EXPECT_EQ(settings_.StoreMailNames[i], "") << i;
      EXPECT_EQ(settings_.StoreDisplayNames[i], "") << i;
    }
  }

  // Without usable settings, mails are looked for beside the program and the ledger goes to the
  // documents folder. The two grid checks, date in column 0 and balance in column 3, hold only if
  // no earlier Read() in the test found a [LastBalance] value.
  void ExpectDefaults() const {
    EXPECT_EQ(settings_.AppDir, AppDir());
    EXPECT_EQ(settings_.MailDir, AppDir());
    EXPECT_EQ(settings_.MailExt, ".txt");
    EXPECT_EQ(settings_.DocumentsDir, DocumentsDir());
    EXPECT_EQ(settings_.CsvDir, DocumentsDir());
    EXPECT_EQ(settings_.NumberOfRow, 15);
    ExpectEmptyStoreTable();
    EXPECT_EQ(grid_.Cell(0, 1), "");
    EXPECT_EQ(grid_.Cell(3, 1), "");
  }

  // Members are destroyed in reverse order, so the temporary folder outlives env_, whose HOME
  // points into it.
  TempFolder folder_;
  ScopedEnvironment env_;
  ProgramSettings settings_;
  TStringGrid grid_;
};

TEST_F(SettingsTest, MissingFileGivesEveryDefault) {
  Read();
  ExpectDefaults();
}

TEST_F(SettingsTest, ReadsEveryKeyAndWritesTheAnchorRow) {
  // Columns 1 and 4 are filled beforehand to show that writing the anchor touches the date and
  // balance cells and leaves its neighbours alone.
  grid_.SetCell(1, 1, "check");
  grid_.SetCell(4, 1, "merchant");
  WriteSettingsFile(
      "; Dunvel settings\r\n"
      "[Position]\r\n"
      "NumberOfRow=20\r\n"
      "\r\n"
      "[FileSearch]\r\n"
      "TovanMailPath=D:\\Mail\r\n"
      "MailFileExtension=.eml\r\n"
      "[LastBalance]\r\n"
      "LastBalance=120,000\r\n"
      "LastBalanceDate=2008/05/01\r\n"
      "[SaveDir]\r\n"
      "CsvSaveDir=D:\\\x92\xa0\x95\xeb\r\n"  // 帳簿
      "[StoreName]\r\n"
      "0=ABC SHOP\tCorner shop\r\n"
      "1=\x83\x41\x83\x43\x83\x8a\tAI shop\r\n");
  Read();
  EXPECT_EQ(settings_.AppDir, AppDir());
  EXPECT_EQ(settings_.NumberOfRow, 20);
  // The mail folder gains a closing backslash, but the ledger folder below stays exactly as
  // written.
  EXPECT_EQ(settings_.MailDir, "D:\\Mail\\");
  EXPECT_EQ(settings_.MailExt, ".eml");
  EXPECT_EQ(settings_.DocumentsDir, DocumentsDir());
  EXPECT_EQ(settings_.CsvDir, "D:\\\x92\xa0\x95\xeb");
  EXPECT_EQ(settings_.MapMerchantName("ABC SHOP"), "Corner shop");
  EXPECT_EQ(settings_.MapMerchantName("\x83\x41\x83\x43\x83\x8a"), "AI shop");
  EXPECT_EQ(settings_.MapMerchantName("Other"), "Other");
  // The anchor row gets the date and the balance as written; its other cells stay.
  EXPECT_EQ(grid_.Cell(0, 1), "2008/05/01");
  EXPECT_EQ(grid_.Cell(1, 1), "check");
  EXPECT_EQ(grid_.Cell(2, 1), "");
  EXPECT_EQ(grid_.Cell(3, 1), "120,000");
  EXPECT_EQ(grid_.Cell(4, 1), "merchant");
}

TEST_F(SettingsTest, FindsTheSettingsFileOfAProgramWithAnExtension) {
  // A folder named 表 (95 5C), which is "表" in UTF-8 on disk.
  fs::create_directory(folder_.Path() / "\xe8\xa1\xa8");
  // The second byte of this folder's name in Shift-JIS equals a backslash. Were it taken for a
  // separator when the path is turned into a native one, this file would not be found and
  // NumberOfRow would not be 7.
  WriteNative(folder_.Path() / "\xe8\xa1\xa8" / "Ledger.ini", "[Position]\r\nNumberOfRow=7\r\n");
  // Read() is bypassed because it passes the fixed program path; here the extension .exe has to
  // give way to .ini.
  ReadSettings(folder_.Bytes() + "\\\x95\x5c\\Ledger.exe", settings_, grid_);
  EXPECT_EQ(settings_.AppDir, folder_.Bytes() + "\\\x95\x5c\\");
  EXPECT_EQ(settings_.MailDir, folder_.Bytes() + "\\\x95\x5c\\");
  EXPECT_EQ(settings_.NumberOfRow, 7);
}

TEST_F(SettingsTest, ReadsTheConfigurationFolderOnlyWhenNoSettingsFileIsBesideTheProgram) {
  // Each settings file that may be read names its own NumberOfRow; what is
  // there of "beside", "xdg" (XDG_CONFIG_HOME) and "home" (~/.config) varies.
  enum class Is { Missing, File, Folder };
  struct Case {
    const char* name;
    Is beside;
    Is xdg;
    Is home;
    const char* xdgValue;  // XDG_CONFIG_HOME, or nullptr to leave it unset
    int rows;              // the file read: 1 beside, 2 xdg, 3 home, 15 none
    std::string appDir;    // "<AppDir>", or below the temporary folder
  };
  const std::string xdgDir = "\\\x90\xdd\x92\xe8";  // 設定, which is UTF-8 on disk
  // The sixth case is the subtle one: once XDG_CONFIG_HOME is an absolute path, a file in
  // ~/.config is not consulted even though the first location lacks one, so the defaults apply and
  // AppDir stays the program folder. A relative value counts as unset, and a folder bearing the
  // file's name counts as missing.
  const Case cases[] = {
      {"beside wins", Is::File, Is::File, Is::File, "<xdg>", 1, "<AppDir>"},
      {"beside, no configuration", Is::File, Is::Missing, Is::Missing, nullptr, 1, "<AppDir>"},
      {"XDG_CONFIG_HOME", Is::Missing, Is::File, Is::File, "<xdg>", 2, xdgDir + "\\dunvel\\"},
      {"~/.config", Is::Missing, Is::Missing, Is::File, nullptr, 3, "\\home\\.config\\dunvel\\"},
      {"relative XDG_CONFIG_HOME ignored", Is::Missing, Is::Missing, Is::File, "relative", 3,
       "\\home\\.config\\dunvel\\"},
      {"XDG_CONFIG_HOME without the file", Is::Missing, Is::Missing, Is::File, "<xdg>", 15,
       "<AppDir>"},
      {"a folder is no settings file", Is::Missing, Is::Folder, Is::Missing, "<xdg>", 15,
       "<AppDir>"},
      {"a folder beside", Is::Folder, Is::File, Is::Missing, "<xdg>", 2, xdgDir + "\\dunvel\\"},
      {"none", Is::Missing, Is::Missing, Is::Missing, nullptr, 15, "<AppDir>"},
  };
  const fs::path beside = folder_.Path() / "Dunvel.ini";
  const fs::path xdg = folder_.Path() / "\xe8\xa8\xad\xe5\xae\x9a" / "dunvel" / "Dunvel.ini";
  const fs::path home = folder_.Path() / "home" / ".config" / "dunvel" / "Dunvel.ini";
  for (const Case& c : cases) {
    // The order matters: the loop numbers these 1, 2 and 3 and writes that number as NumberOfRow,
    // which is how a case's rows value tells which file was read.
    const std::pair<const fs::path&, Is> files[] = {
        {beside, c.beside}, {xdg, c.xdg}, {home, c.home}};
    int rows = 1;
    for (const auto& [path, is] : files) {
      // remove_all clears either a file or a folder left by the previous case. The parent folders
      // are made even for a missing file, so such a case differs by the file alone.
      fs::remove_all(path);
      fs::create_directories(path.parent_path());
      if (is == Is::File)
        WriteNative(path, "[Position]\r\nNumberOfRow=" + std::to_string(rows) + "\r\n");
      if (is == Is::Folder) fs::create_directory(path);
      ++rows;
    }
    // "<xdg>" stands for the folder two levels above the file, because the reader itself adds
    // "dunvel" and the file name. Other values are set literally.
    if (c.xdgValue == nullptr)
      env_.Unset("XDG_CONFIG_HOME");
    else
      env_.Set("XDG_CONFIG_HOME", std::string(c.xdgValue) == "<xdg>"
                                      ? xdg.parent_path().parent_path().native()
                                      : c.xdgValue);
    Read();
    const std::string appDir = c.appDir == "<AppDir>" ? AppDir() : folder_.Bytes() + c.appDir;
    EXPECT_EQ(settings_.NumberOfRow, c.rows) << c.name;
    EXPECT_EQ(settings_.AppDir, appDir) << c.name;
    EXPECT_EQ(settings_.MailDir, appDir) << c.name;  // the default mail folder follows
    EXPECT_EQ(settings_.CsvDir, DocumentsDir()) << c.name;
  }
}

TEST_F(SettingsTest, TakesTheFoldersOfASettingsFileInTheConfigurationFolderAsWritten) {
  const fs::path config = folder_.Path() / "home" / ".config" / "dunvel";
  fs::create_directories(config);
  WriteNative(config / "Dunvel.ini",
              "[FileSearch]\r\nTovanMailPath=/srv/mail\r\n[SaveDir]\r\nCsvSaveDir=books\r\n");
  Read();
  EXPECT_EQ(settings_.AppDir, folder_.Bytes() + "\\home\\.config\\dunvel\\");
  // The backslash is appended even to a path written with slashes, and neither folder is resolved
  // against the configuration folder that AppDir now names.
  EXPECT_EQ(settings_.MailDir, "/srv/mail\\");
  EXPECT_EQ(settings_.CsvDir, "books");  // relative: still to the current directory
}

TEST_F(SettingsTest, CompletesTheMailFolder) {
  struct Case {
    std::string line;  // the TovanMailPath line, if any
    std::string mailDir;
  };
  // The closing backslash is added without looking for one already there, hence the doubled one in
  // the second case. An empty value, quoted or not, acts like a missing key and gives the program
  // folder.
  const Case cases[] = {
      {"TovanMailPath=D:\\Mail", "D:\\Mail\\"},
      {"TovanMailPath=D:\\Mail\\", "D:\\Mail\\\\"},
      {"TovanMailPath=Mail", "Mail\\"},  // relative: kept for the current directory
      {"TovanMailPath=", "<AppDir>"},
      {"TovanMailPath=\"\"", "<AppDir>"},
      {"", "<AppDir>"},
  };
  for (const Case& c : cases) {
    WriteSettingsFile("[FileSearch]\r\n" + c.line + "\r\n");
    Read();
    EXPECT_EQ(settings_.MailDir, c.mailDir == "<AppDir>" ? AppDir() : c.mailDir) << c.line;
  }
}

TEST(MailExtensions, AreOneExtensionAsItStandsOrAListSeparatedBySemicolons) {
  using List = std::vector<std::string>;
  struct Case {
    const char* value;
    List extensions;
  };
  // A value without a semicolon is one extension taken whole, so "" yields a list holding one
  // empty string. With a semicolon, the blanks and TABs around each piece go and empty pieces are
  // dropped, so ";" yields an empty list. Case is kept, and ".txt" and ".TXT" stay separate
  // entries.
  const Case cases[] = {
      {".txt", {".txt"}},
      {".eml", {".eml"}},
      {"", {""}},            // every name, as before
      {"txt", {"txt"}},      // no dot: names ending in "txt"
      {".t xt", {".t xt"}},  // one extension keeps its inner blanks
      {".txt;.eml", {".txt", ".eml"}},
      {".txt; .eml ;\t.mbox", {".txt", ".eml", ".mbox"}},
      {".txt;;.eml;", {".txt", ".eml"}},
      {";", {}},
      {".txt;.TXT", {".txt", ".TXT"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MailExtensions(c.value), c.extensions) << testing::PrintToString(c.value);
}

TEST_F(SettingsTest, ReadsTheRowsInViewAsAnInteger) {
  // Hexadecimal is accepted (0x1e is 30) and negative numbers are not clamped. Text that is not
  // wholly a number gives 15, as does 4294967296, which is 2 to the power of 32 and would become 0
  // if it were cut to 32 bits.
  const std::pair<std::string, int> cases[] = {
      {"NumberOfRow=30", 30},         {"NumberOfRow = 0x1e ", 30}, {"NumberOfRow=-3", -3},
      {"NumberOfRow=thirty", 15},     {"NumberOfRow=3,0", 15},     {"NumberOfRow=", 15},
      {"NumberOfRow=4294967296", 15},
  };
  for (const auto& [line, rows] : cases) {
    WriteSettingsFile("[Position]\r\n" + line + "\r\n");
    Read();
    EXPECT_EQ(settings_.NumberOfRow, rows) << line;
  }
}

TEST_F(SettingsTest, TakesTheLedgerFolderFromTheFileButLooksUpTheDocumentsFolderAlways) {
  // An empty CsvSaveDir stays empty, in contrast to an empty TovanMailPath; the documents folder
  // steps in only when the key is absent.
  const std::pair<std::string, std::string> cases[] = {
      {"CsvSaveDir=E:\\Books", "E:\\Books"},
      {"CsvSaveDir=E:\\Books\\", "E:\\Books\\"},
      {"CsvSaveDir=Books", "Books"},
      {"CsvSaveDir=", ""},
      {"", "<Documents>"},
  };
  for (const auto& [line, csvDir] : cases) {
    WriteSettingsFile("[SaveDir]\r\n" + line + "\r\n");
    Read();
    EXPECT_EQ(settings_.CsvDir, csvDir == "<Documents>" ? DocumentsDir() : csvDir) << line;
    EXPECT_EQ(settings_.DocumentsDir, DocumentsDir()) << line;
  }

  // With no HOME the documents lookup yields the text "Error!", and the ledger folder inherits it
  // because the empty file names none.
  env_.Unset("HOME");
  WriteSettingsFile("");
  Read();
  EXPECT_EQ(settings_.DocumentsDir, "Error!");
  EXPECT_EQ(settings_.CsvDir, "Error!");
}

TEST_F(SettingsTest, FillsTheMerchantTable) {
  const std::string display300(300, 'D');
  // Keys run from 0 to 20 and are matched as text, so "08" does not fill entry 8. The first of two
  // lines with the same key wins, as key 5 shows. Entry 7 loses its leading TAB to blank removal,
  // which leaves no TAB to split at, so both its halves are empty.
  WriteSettingsFile(
      "[StoreName]\r\n"
      "0=ABC SHOP\tCorner shop\r\n"
      "1=ABC SHOP\r\n"  // no TAB: both entries empty
      "2=\r\n"
      "3=A\tB\tC\r\n"  // split at the first TAB only
      "4=LONG\t" +
      display300 +
      "\r\n"
      "5=DUP\tfirst\r\n"
      "6=DUP\tsecond\r\n"
      "5=DUP\tlater line\r\n"
      "7=\tblanks around a value go, a leading TAB too\r\n"
      "08=EIGHT\tleading zero\r\n"
      "9=  NINE\tnine  \r\n"
      "20=LAST\tlast key\r\n"
      "21=BEYOND\tnot read\r\n");
  Read();
  const std::pair<std::string, std::string> table[kStoreNameCount] = {
      {"ABC SHOP", "Corner shop"},
      {"", ""},
      {"", ""},
      {"A", "B\tC"},
      {"LONG", std::string(255, 'D')},
      {"DUP", "first"},
      {"DUP", "second"},
      {"", ""},
      {"", ""},
      {"NINE", "nine"},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {"LAST", "last key"},
  };
  for (int i = 0; i < kStoreNameCount; ++i) {
    EXPECT_EQ(settings_.StoreMailNames[i], table[i].first) << i;
    EXPECT_EQ(settings_.StoreDisplayNames[i], table[i].second) << i;
  }

  // Lookup is exact: a different case or a trailing blank finds nothing, and the name is returned
  // unchanged. Of two entries with the same name the lower index wins, so "DUP" gives entry 5.
  const std::pair<std::string, std::string> mapped[] = {
      {"ABC SHOP", "Corner shop"},
      {"abc shop", "abc shop"},
      {"ABC SHOP ", "ABC SHOP "},
      {"DUP", "first"},
      {"LAST", "last key"},
      {"BEYOND", "BEYOND"},
      {"EIGHT", "EIGHT"},
      {"A", "B\tC"},
      {"LONG", std::string(255, 'D')},
      // Unused entries hold the empty name.
      {"", ""},
  };
  for (const auto& [name, shown] : mapped)
    EXPECT_EQ(settings_.MapMerchantName(name), shown) << name;
}

TEST_F(SettingsTest, MapsAnEmptyMerchantNameOnlyByAQuotedValue) {
  // Quotes keep the TAB that the blank removal would take.
  WriteSettingsFile("[StoreName]\r\n0=\"\tnameless\"\r\n1=\"NAME\t\"\r\n");
  Read();
  EXPECT_EQ(settings_.StoreMailNames[0], "");
  EXPECT_EQ(settings_.MapMerchantName(""), "nameless");
  EXPECT_EQ(settings_.MapMerchantName("NAME"), "");
}

TEST_F(SettingsTest, MapsARawIso2022JpMerchantByTheRawTextFirstThenByItsName) {
  // The raw form the mail reader keeps of さくら珈琲, and names written readably.
  const std::string rawSakura = "&$4MxMQ2CLAE9!'$5$/$i`]`j\x1B(B";
  const std::string sakura = "\x82\xB3\x82\xAD\x82\xE7\xE0\xDB\xE0\xE8";
  const std::string yamada = "\x8E\x52\x93\x63\x8F\x91\x93\x58";  // 山田書店
  const std::string store = "ABC\x83\x58\x83\x67\x83\x41";        // ABCストア
  WriteSettingsFile("[StoreName]\r\n0=" + sakura + "\tSakura by name\r\n1=" + yamada +
                    "\tYamada Books\r\n2=" + rawSakura + "\tSakura by the raw text\r\n3=" + store +
                    "\tThe store\r\n4=" + yamada + "\tSecond entry\r\n");
  Read();
  // The raw text is compared with the whole table before the name it stands for is tried:
  // rawSakura finds entry 2 although entry 0 has the matching readable name. Of the two entries
  // for the same shop name, 1 and 4, the first is used.
  const std::pair<std::string, std::string> mapped[] = {
      {rawSakura, "Sakura by the raw text"},
      {sakura, "Sakura by name"},
      {"&$4MxMQ2CLAE9!';3ED=qE9\x1B(B", "Yamada Books"},
      {yamada, "Yamada Books"},
      {"ABC\x1B$B%9%H%\"\x1B(B", "The store"},
      // Not clean ISO-2022-JP, or another name: kept as it is.
      {"&$4MxMQ2CLAE9!';3ED=qE9", "&$4MxMQ2CLAE9!';3ED=qE9"},
      {"&$4MxMQ2CLAE9!';3ED\x1B(B", "&$4MxMQ2CLAE9!';3ED\x1B(B"},
  };
  for (const auto& [name, shown] : mapped)
    EXPECT_EQ(settings_.MapMerchantName(name), shown) << name;
}

TEST_F(SettingsTest, GivesDefaultsForAFileThatIsNoSettingsFile) {
  // The fixed seed gives the same garbage on each run, so a failure can be repeated.
  std::mt19937 random(2008);
  std::string garbage(1 << 20, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random());
  // The last text has the right words but no line breaks, so its section headers and keys run
  // together and no value is found.
  const std::string files[] = {
      garbage,
      std::string(1 << 20, '\0'),
      std::string(8 << 20, 'x'),
      "[Position]NumberOfRow=20[FileSearch]TovanMailPath=D:\\Mail",
  };
  for (const std::string& file : files) {
    WriteSettingsFile(file);
    Read();
    ExpectDefaults();
  }
  // The file has to go first, because a folder cannot be created under a name already taken by a
  // file.
  fs::remove(folder_.Path() / "Dunvel.ini");
  fs::create_directory(folder_.Path() / "Dunvel.ini");
  Read();
  ExpectDefaults();
}

TEST_F(SettingsTest, ReadsTheFirstOfRepeatedSectionsInABigFile) {
  std::string file;
  // Sections repeat 10,000 times with NumberOfRow counting up from 1, so a reader that merged them
  // or took the last would not return 1. The store keys cycle through 0 to 20, which puts "1=M1"
  // in the second [StoreName] and out of reach.
  for (int i = 0; i < 10000; ++i)
    file += "[Position]\r\nNumberOfRow=" + std::to_string(i + 1) + "\r\n[StoreName]\r\n" +
            std::to_string(i % 21) + "=M" + std::to_string(i) + "\tD\r\n";
  file += "[LastBalance]\r\nLastBalance=" + std::string(16 << 20, '9') + "\r\n";
  WriteSettingsFile(file);
  Read();
  EXPECT_EQ(settings_.NumberOfRow, 1);
  // Only the first [StoreName] is read: it holds key "0" alone.
  EXPECT_EQ(settings_.MapMerchantName("M0"), "D");
  EXPECT_EQ(settings_.MapMerchantName("M1"), "M1");
  // The balance of 16,777,216 digits reaches the grid cut to 2047 characters.
  EXPECT_EQ(grid_.Cell(3, 1), std::string(2047, '9'));
}

}  // namespace
