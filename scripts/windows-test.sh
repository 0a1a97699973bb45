#!/bin/bash
# The Windows build and its tests, on Linux: cross-compiles Dunvel.exe and the
# tests with mingw-w64 (cmake/mingw-w64-x86_64.cmake), shows the DLLs the .exe
# imports (Windows' own only), its size and its resources (icon, version,
# manifest), runs the tests under Wine in a Japanese locale (code page 932)
# on a virtual display, the platform tests a second time under a Western code
# page, the screen test at four display scales (keeping its screenshots),
# compares the ledger the .exe writes with the one the Linux program writes
# for the same input and clicks, case by case, ends a session under the
# running .exe (wineboot --end-session), and packs the Windows archive and
# runs the .exe unpacked from it.
# It installs the Debian packages it needs that are missing; Wine runs in a
# prefix of its own under a temporary folder.
#
# usage: scripts/windows-test.sh [LINUX-BUILD-FOLDER]   (default: build, as make test leaves it)
#        scripts/windows-test.sh --install-only        (the packages only, for make package)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
install_only=false
if [[ ${1:-} == --install-only ]]; then
  install_only=true
  shift
fi
linux_build=${1:-build}
win_build=build-win

packages=(
  g++-mingw-w64-x86-64-posix googletest    # the cross compiler, GoogleTest's sources
  python3                                  # the test mails and settings files
  wine wine64 locales                      # Wine, and the Japanese locale it runs in
  xvfb xauth xdotool imagemagick fonts-noto-cjk  # the virtual display, clicks, Japanese glyphs
)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
$install_only && exit 0

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dunvel-windows-XXXXXX")
source "$repo/scripts/virtual-display.sh"
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_virtual_display
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Wine: a prefix of its own, no debug output, no offer to install its .NET or
# browser parts; made once here, which takes the longest of its starts.
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
echo "Creating the Wine prefix"
wineboot --init >/dev/null 2>&1
wineserver -w || true

# A Japanese locale for Wine (code page 932, as on the users' Windows), built
# into the scratch folder so that the system's locales stay as they are.
mkdir -p "$scratch/locale"
localedef -i ja_JP -f UTF-8 "$scratch/locale/ja_JP.UTF-8"
japanese=(env LOCPATH="$scratch/locale" LC_ALL=ja_JP.UTF-8)
western=(env LC_ALL=C.UTF-8)

# The configure preset "windows": the mingw-w64 toolchain file, a release build,
# with the benchmarks' two Windows programs, so that they keep building.
options=(-DDUNVEL_BENCH=ON)
[[ ${CI:-} == true ]] && options+=(-DDUNVEL_WERROR=ON)
cmake --preset windows -B "$win_build" "${options[@]}"
cmake --build "$win_build" -j2

exe=$win_build/app/win32/Dunvel.exe
echo "Dunvel.exe: $(stat -c %s "$exe") bytes; it imports:"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }')
printf '  %s\n' $dlls
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | advapi32.dll | msvcrt.dll) ;;
    *) echo "FAIL: Dunvel.exe needs $dll, which is not part of Windows" >&2; exit 1 ;;
  esac
done

# The resource types the .exe must carry: its icon (the images and their
# group), its version information and its manifest.
types=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n '/The .rsrc Resource Directory section/,$p' |
  grep -E '^[0-9a-f]{3}   Entry: ID:' | sed -E 's/.*ID: (0x[0-9a-f]+),.*/\1/')
echo "Dunvel.exe carries resources of the types: $(echo $types)"
for type in 0x000003 0x00000e 0x000010 0x000018; do
  grep -qx "$type" <<<"$types" || { echo "FAIL: Dunvel.exe has no resource of type $type" >&2; exit 1; }
done

start_virtual_display "$scratch"
echo "Running the tests under Wine (code page 932)"
# A test whose Wine process loses its server connection (a fault of the
# emulator, seen about once in a few runs) gets one more run.
(cd "$win_build" && "${japanese[@]}" ctest --output-on-failure -j2 --repeat until-pass:2)
echo "Running the platform tests under Wine again (code page 1252)"
"${western[@]}" wine "$win_build/tests/win/win_platform_test.exe" --gtest_brief=1

# The window at 100, 125, 150 and 200 %: the system's resolution set as the
# users' display settings set it, each cell checked and a screenshot kept in
# build-win/screenshots.
shots=$repo/$win_build/screenshots
mkdir -p "$shots"
dpi_key='HKCU\Control Panel\Desktop'
screen_test() {
  DUNVEL_SCREENSHOTS="Z:${shots//\//\\}" "${japanese[@]}" wine \
    "$win_build/tests/win/win32_screen_test.exe" --gtest_filter='*SystemsResolution*' --gtest_brief=1
}
# The Western run's Wine server gone first, so that the screen tests start
# with one of the Japanese locale's, as under ctest.
wineserver -w
# The system's resolution set, then the screen test at it; false, saying
# which step, where Wine failed either.
screen_test_at() {
  wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    { echo "Wine did not set $1 pixels per inch" >&2; return 1; }
  screen_test || { echo "the screen test failed at $1 pixels per inch" >&2; return 1; }
}
for dpi in 96 120 144 192; do
  echo "Running the screen test under Wine at $dpi pixels per inch"
  # One more run on a fresh Wine server, as ctest gives one above: a window
  # Wine failed to make, or a Wine process that ended before the test's
  # first line (each seen once in a few runs), is no fault of the test's.
  screen_test_at "$dpi" || { wineserver -w; screen_test_at "$dpi"; }
  convert "$shots/win32-$dpi.bmp" "$shots/win32-$dpi.png"
  rm "$shots/win32-$dpi.bmp"
done
wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1

# The Linux program and the window tool, as make test built them.
if [[ ! -x $linux_build/app/qt/Dunvel || ! -x $linux_build/tests/e2e/dunvel_xwindow ]]; then
  cmake --preset default -B "$linux_build"
  cmake --build "$linux_build" --target Dunvel dunvel_xwindow -j2
fi
# The comparison starts a display of its own; Wine's processes leave this one first.
wineserver -k || true
wineserver -w || true
stop_virtual_display
"${japanese[@]}" bash tests/win/same_ledger.sh "$linux_build/app/qt/Dunvel" "$exe" \
  "$linux_build/tests/e2e/dunvel_xwindow" "$win_build/same-ledger"
# The session's end as Wine's wineboot ends it, on a display of its own again.
wineserver -k || true
wineserver -w || true
"${japanese[@]}" bash tests/win/end_session.sh "$exe" "$linux_build/tests/e2e/dunvel_xwindow" \
  "$win_build/end-session"

echo "The Windows archive, unpacked and run under Wine"
(cd "$win_build" && cpack -G ZIP >/dev/null)
wineserver -k || true
wineserver -w || true
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
"${japanese[@]}" bash tests/package/zip_test.sh "$win_build/Dunvel-$version-windows-x64.zip" \
  "$linux_build/tests/e2e/dunvel_xwindow"
echo "Windows build: all tests passed"
