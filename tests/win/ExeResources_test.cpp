// Dunvel.exe's resources as Windows reads them: the version information
// (the project's version, the product's name, a description) and the icon
// in the sizes Explorer and the task bar ask for.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/win32/Resources.h"

namespace {

// The empty wide literal in front joins with the macro's narrow one and makes the whole path wide.
const std::wstring kExe = L"" DUNVEL_EXE;

// A text of the version information's US English, Unicode block.
std::wstring VersionText(const std::vector<char>& info, const wchar_t* name) {
  std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  wchar_t* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) ||
      length == 0)
    return L"";
  // The length counts the closing null, which is dropped: "Dunvel" is reported as 7 and gives 6
  // characters. The zero check above keeps this subtraction from wrapping round. The text lies
  // inside info, so it is copied out.
  return std::wstring(text, length - 1);
}

TEST(DunvelExe, CarriesTheProjectsVersionAndTheProductsName) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(kExe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version information";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(kExe.c_str(), 0, size, info.data()));

  // Points into info once the query succeeds, so info must stay alive and unchanged while it is
  // used.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // MAKELONG takes the low word first, hence minor before major: version 1.2 would be 0x00010002.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(DUNVEL_VERSION_MINOR, DUNVEL_VERSION_MAJOR));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  EXPECT_EQ(VersionText(info, L"ProductName"), L"Dunvel");
  EXPECT_EQ(VersionText(info, L"ProductVersion"), L"" DUNVEL_VERSION);
  EXPECT_EQ(VersionText(info, L"FileVersion"), L"" DUNVEL_VERSION);
  EXPECT_EQ(VersionText(info, L"OriginalFilename"), L"Dunvel.exe");
  EXPECT_NE(VersionText(info, L"FileDescription"), L"");
}

TEST(DunvelExe, CarriesTheIconInEverySizeTheSystemAsksFor) {
  // Mapped as data, the program's code is not run; only its resources can be reached through the
  // handle.
  HMODULE exe = LoadLibraryExW(kExe.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  for (int size : {16, 24, 32, 48, 64, 256}) {
    auto* icon = static_cast<HICON>(
        LoadImageW(exe, MAKEINTRESOURCEW(DUNVEL_PROGRAM_ICON), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO parts{};
    // GetIconInfo makes new bitmaps for the colour and the mask, which the caller owns. Both are
    // deleted in each round, apart from the icon itself, which was loaded unshared and needs its
    // own DestroyIcon.
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colour{};
    GetObjectW(parts.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(exe);
}

}  // namespace
