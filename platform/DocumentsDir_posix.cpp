// The user's documents folder on Linux: the XDG user directory for documents
// when the user's "user-dirs.dirs" names one, else "Documents" in the home
// folder when it exists, else the home folder itself.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/InOutError.h"
#include "platform/System.h"
#include "platform/TextFile.h"

namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The folder of a line XDG_DOCUMENTS_DIR="..." (backslash escapes undone,
// "$HOME" at the start replaced by home); nullopt for any other line, and for
// a folder that is neither absolute nor under "$HOME".
std::optional<std::string> DocumentsDirOfLine(std::string_view line,
                                              const std::optional<std::string>& home) {
  constexpr std::string_view kName = "XDG_DOCUMENTS_DIR";
  line = SkipBlanks(line);
  if (!line.starts_with(kName)) return std::nullopt;
  line = SkipBlanks(line.substr(kName.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = SkipBlanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string folder;
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      closed = true;
      break;
    }
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    folder.push_back(line[i]);
  }
  if (!closed) return std::nullopt;

  constexpr std::string_view kHome = "$HOME";
  if (folder.starts_with(kHome) && (folder.size() == kHome.size() || folder[kHome.size()] == '/')) {
    if (!home) return std::nullopt;
    folder.replace(0, kHome.size(), *home);
  }
  if (!folder.starts_with('/')) return std::nullopt;
  return folder;
}

// The documents folder that the user's user-dirs.dirs names; the last line
// naming one counts, as the file is a list of shell assignments.
std::optional<std::string> XdgDocumentsDir(const std::optional<std::string>& home) {
  std::optional<os::NativeString> configDir = os::ConfigFolder();
  if (!configDir) return std::nullopt;

  std::filesystem::path file = std::filesystem::path(*configDir) / "user-dirs.dirs";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::string bytes;
  try {
    bytes = ReadNativeFileBytes(file);
  } catch (const EInOutError&) {
    return std::nullopt;  // an unreadable file names no folder
  }

  std::optional<std::string> found;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (SkipBlanks(line).starts_with('#')) continue;
    if (std::optional<std::string> folder = DocumentsDirOfLine(line, home))
      found = std::move(folder);
  }
  return found;
}

std::optional<std::string> UntrimmedDocumentsDir() {
  std::optional<std::string> home = Environment("HOME");
  if (std::optional<std::string> xdg = XdgDocumentsDir(home)) return xdg;
  if (!home) return std::nullopt;
  std::filesystem::path documents = std::filesystem::path(*home) / "Documents";
  std::error_code ec;
  if (std::filesystem::is_directory(documents, ec)) return documents.native();
  return home;
}

}  // namespace

namespace os {

std::optional<NativeString> DocumentsFolder() {
  std::optional<std::string> folder = UntrimmedDocumentsDir();
  if (folder) {
    while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  }
  return folder;
}

}  // namespace os
