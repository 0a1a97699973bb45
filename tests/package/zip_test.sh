#!/bin/bash
# The Windows archive as a user unpacks it: one folder holding Dunvel.exe,
# the sample settings file (CP932, CR LF, Windows paths, the text of
# packaging/windows/Dunvel.ini.in), the manual with its screenshots and the
# licence. Its Dunvel.exe answers --version under Wine and, with the sample
# settings file pointed at the example mails (through Wine's drive Z:) and the
# examples' merchant table, writes the expected ledger when its window is
# closed, the same bytes the installed Debian package writes.
#
# usage: zip_test.sh ZIP XWINDOW-TOOL
# Wine is started as "wine" with the caller's WINEPREFIX, locale and WINEDEBUG.
set -euo pipefail

zip=$(realpath "$1")
xwindow=$(realpath "$2")
repo=$(cd "$(dirname "$0")/../.." && pwd)
here=$repo/tests/package
source "$repo/scripts/virtual-display.sh"
begin_display_run zip || fail "no virtual display"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "the archive does not unpack"
top=$(basename "$zip" .zip)
folder=$work/unpacked/$top
[[ $(ls -A "$work/unpacked") == "$top" ]] ||
  fail "the archive does not hold the one folder $top: $(ls -A "$work/unpacked")"
listing=$(cd "$folder" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
[[ $listing == "./Dunvel.exe ./Dunvel.ini ./LICENSE.txt ./README.ja.md ./docs/screenshot-windows.png ./docs/screenshot.png " ]] ||
  fail "the archive holds: $listing"

# The text files as Notepad shows them: CR LF line ends; the settings file in CP932.
crlf() { [[ $(grep -c $'\r$' "$1") == $(wc -l <"$1") && $(wc -l <"$1") -gt 0 ]]; }
crlf "$folder/Dunvel.ini" || fail "Dunvel.ini does not end every line in CR LF"
crlf "$folder/LICENSE.txt" || fail "LICENSE.txt does not end every line in CR LF"
iconv -f CP932 -t UTF-8 "$folder/Dunvel.ini" | tr -d '\r' | cmp -s - "$repo/packaging/windows/Dunvel.ini.in" ||
  fail "Dunvel.ini is not the sample in CP932"
tr -d '\r' <"$folder/LICENSE.txt" | cmp -s - "$repo/LICENSE" || fail "LICENSE.txt is not the licence"
cmp -s "$folder/README.ja.md" "$repo/README.ja.md" || fail "README.ja.md is not the manual"
grep -q $'^TovanMailPath=C:\\\\' "$folder/Dunvel.ini" || fail "the sample's mail folder is no Windows path"
grep -q $'^CsvSaveDir=C:\\\\' "$folder/Dunvel.ini" || fail "the sample's ledger folder is no Windows path"

version=$(basename "$zip" | sed 's/^Dunvel-\(.*\)-windows-x64\.zip$/\1/')
(cd "$folder" && wine ./Dunvel.exe --version) >"$work/version" 2>"$work/version.err" ||
  fail "Dunvel.exe --version failed: $(cat "$work/version.err")"
cmp -s "$work/version" <(printf 'Dunvel %s\r\n' "$version") ||
  fail "Dunvel.exe --version printed: $(od -c "$work/version" | head -3)"

# The sample with the folders of this run as Windows paths and the examples'
# merchant table in place of its own, which closes the file.
mkdir -p "$work/mail" "$work/ledger"
cp "$repo"/examples/*.txt "$work/mail/"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
MAIL=$(windows_path "$work/mail") LEDGER=$(windows_path "$work/ledger") LC_ALL=C awk '
  /^\[StoreName\]/ { exit }
  /^TovanMailPath=/ { printf "TovanMailPath=%s\r\n", ENVIRON["MAIL"]; next }
  /^CsvSaveDir=/ { printf "CsvSaveDir=%s\r\n", ENVIRON["LEDGER"]; next }
  { print }
' "$folder/Dunvel.ini" >"$work/Dunvel.ini"
LC_ALL=C sed -n '/^\[StoreName\]/,$p' "$repo/examples/Dunvel.ini" >>"$work/Dunvel.ini"
mv "$work/Dunvel.ini" "$folder/Dunvel.ini"

(cd "$folder" && exec wine ./Dunvel.exe) >"$work/app.log" 2>&1 &
app_pid=$!
window=$("$xwindow" find "Dunvel残高表" 60) || fail "no window: $(cat "$work/app.log")"
screenshot_when_painted "$work/app.log" "$window" "$work/zip.png" 900 400 || fail "no paint"
"$xwindow" close "$window" || fail "the close request could not be sent"
wait_for_exit "$app_pid" || fail "Dunvel.exe did not end after the close request"
app_pid=
[[ $exit_status == 0 ]] || fail "exit code $exit_status: $(cat "$work/app.log")"
cmp "$here/expected-ledger.csv" "$work/ledger/Dunvel.csv" ||
  fail "the ledger differs: $(diff <(cat -A "$here/expected-ledger.csv") <(cat -A "$work/ledger/Dunvel.csv"))"
echo "zip test: the archive as expected; its Dunvel.exe answered --version and wrote the expected ledger"
