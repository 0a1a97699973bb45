#!/bin/bash
# The Debian package as a user meets it, on this machine: lintian finds no
# error and no warning in it; dpkg installs it; the installed dunvel answers
# --version without a display; started by an ordinary user on a virtual
# display, with nothing but a settings file and the example mails in the
# user's configuration folder, it shows its window, and the close request
# makes it write the expected ledger into the documents folder; dpkg -r then
# removes every file the package brought. The machine is left as it was, also
# when a step fails. Needs root (dpkg); skipped otherwise.
#
# usage: deb_test.sh DEB XWINDOW-TOOL
set -euo pipefail

deb=$(realpath "$1")
xwindow=$(realpath "$2")
repo=$(cd "$(dirname "$0")/../.." && pwd)
here=$repo/tests/package
if [[ $(id -u) != 0 ]]; then
  echo "deb test: SKIPPED, installing a package needs root"
  exit 0
fi

package=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
installed() { [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]]; }
if installed; then
  echo "FAIL: $package is installed already; this test installs and removes it" >&2
  exit 1
fi

source "$repo/scripts/virtual-display.sh"
# The trap of the display run also removes the package if a step fails.
begin_display_run deb || fail "no virtual display"
trap 'end_display_run; installed && dpkg -r "$package" >/dev/null' EXIT

# dpkg, again while another dpkg or apt holds the lock (for up to ten minutes).
dpkg_locked() {
  local out
  for _ in $(seq 120); do
    out=$(dpkg "$@" 2>&1) && return 0
    grep -q 'lock' <<<"$out" || { echo "$out" >&2; return 1; }
    sleep 5
  done
  echo "$out" >&2
  return 1
}

echo "lintian $(basename "$deb")"
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1 | tee "$work/lintian.log" ||
  fail "lintian finds errors or warnings"
grep -q . "$work/lintian.log" || echo "  no tags"

echo "dpkg -i"
dpkg_locked -i "$deb" || fail "dpkg -i failed"
installed || fail "$package is not installed after dpkg -i"
dpkg -L "$package" >"$work/files"
for path in /usr/bin/dunvel /usr/share/applications/dunvel.desktop \
  /usr/share/icons/hicolor/48x48/apps/dunvel.png /usr/share/icons/hicolor/scalable/apps/dunvel.svg \
  /usr/share/man/man1/dunvel.1.gz /usr/share/doc/dunvel/copyright /usr/share/doc/dunvel/README.ja.md; do
  grep -qx "$path" "$work/files" || fail "the package lacks $path"
done
[[ $(env -u DISPLAY /usr/bin/dunvel --version) == "Dunvel ${version%-*}" ]] ||
  fail "dunvel --version printed: $(env -u DISPLAY /usr/bin/dunvel --version 2>&1)"

# An ordinary user (nobody) with a home of its own: the settings file and the
# example mails in ~/.config/dunvel, where the settings file's missing mail
# folder points, and an empty documents folder, where the missing ledger
# folder points. As that user the program can write nowhere beside itself.
home=$work/home
config=$home/.config/dunvel
mkdir -p "$config" "$home/Documents"
cp "$repo"/examples/*.txt "$config/"
LC_ALL=C sed '/^TovanMailPath=/d' "$repo/examples/Dunvel.ini" >"$config/Dunvel.ini"
chown -R nobody:nogroup "$home"
chmod 755 "$work"
# Started as the menu entry starts it.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/dunvel.desktop)
[[ $command == dunvel ]] || fail "the menu entry starts '$command'"
(cd / && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "$command") \
  >"$work/app.log" 2>&1 &
app_pid=$!
window=$("$xwindow" find "Dunvel残高表" 30) || fail "the window did not appear: $(cat "$work/app.log")"
screenshot_when_painted "$work/app.log" "$window" "$work/installed.png" 900 400 || fail "no paint"
# The window shows the installed icon, found in the hicolor theme.
xprop -id "$window" _NET_WM_ICON >"$work/icon.txt"
grep -q '^_NET_WM_ICON(CARDINAL) = ' "$work/icon.txt" || fail "the window has no icon: $(head -n1 "$work/icon.txt")"
"$xwindow" close "$window" || fail "the close request could not be sent"
wait_for_exit "$app_pid" || fail "the program did not end after the close request"
app_pid=
[[ $exit_status == 0 ]] || fail "exit code $exit_status: $(cat "$work/app.log")"
ledger=$home/Documents/Dunvel.csv
[[ -f $ledger ]] || fail "no ledger in the documents folder: $(find "$home" -newer "$config/Dunvel.ini")"
cmp "$here/expected-ledger.csv" "$ledger" ||
  fail "the ledger differs: $(diff <(cat -A "$here/expected-ledger.csv") <(cat -A "$ledger"))"
# Nothing else written where the program keeps its files.
[[ $(ls -A "$home/Documents") == Dunvel.csv ]] || fail "beside the ledger: $(ls -A "$home/Documents")"
[[ $(LC_ALL=C ls -A "$config") == $(cd "$repo/examples" && LC_ALL=C ls -A -- *.txt Dunvel.ini) ]] ||
  fail "the configuration folder now holds: $(ls -A "$config")"
echo "installed dunvel: settings and mails from ~/.config/dunvel, the expected ledger in ~/Documents"

echo "dpkg -r"
dpkg_locked -r "$package" || fail "dpkg -r failed"
! installed || fail "$package is still installed"
# Every path the package listed is gone, but the folders other packages own too.
left=()
while IFS= read -r path; do
  [[ -e $path || -L $path ]] || continue
  [[ -d $path ]] && dpkg -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <"$work/files"
[[ ${#left[@]} == 0 ]] || fail "left behind: ${left[*]}"
echo "deb test: lintian clean, installed, ran, removed without a trace ($(wc -l <"$work/files") paths)"
