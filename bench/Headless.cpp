// The start-up sequence and the close action as a whole process, without a
// window: the form runs exactly as behind the real window, over the real
// files, so that the process can be timed from outside beside a plain read
// of the same files. It prints nothing but errors.
//
// dunvel-headless [--show-only] <program-path>
//   program-path: the program file's path; the settings file is beside it,
//   named as the program with the extension ".ini".
//   --show-only: runs the start-up sequence only, so that the files stay as
//   they are from run to run.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "app/Unit1.h"
#include "platform/NativePath.h"

int main(int argc, char* argv[]) {
  bool showOnly = argc == 3 && std::strcmp(argv[1], "--show-only") == 0;
  if (argc != (showOnly ? 3 : 2)) {
    std::fprintf(stderr, "usage: %s [--show-only] <program-path>\n", argv[0]);
    return 2;
  }
  try {
    // The path as the program gets its own: absolute, as a byte text.
    TForm1 form(FromNativePath(std::filesystem::absolute(argv[argc - 1])));
    form.FormShow();
    if (!showOnly) form.FormClose();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", ErrorBoxText(error.what()).c_str());
    return 1;
  }
  return 0;
}
