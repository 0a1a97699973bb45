#!/bin/bash
# The Windows program under Wine at the session's end, on a virtual display:
# a click on a check cell, then `wineboot --end-session`, which sends every
# window WM_QUERYENDSESSION and WM_ENDSESSION as Windows does when the user
# logs off. The program must end, and the ledger hold the bytes that the
# close request writes after the same click. The session ends only after the
# save soon after the click has been written, so that the ledger written
# after that can only come from the session's end.
#
# usage: end_session.sh WINDOWS-PROGRAM XWINDOW-TOOL OUTPUT-FOLDER
# Wine is started as "wine" with the caller's WINEPREFIX, locale and WINEDEBUG.
set -euo pipefail

windows_program=$1
xwindow=$2
output=$3
mkdir -p "$output"

repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/scripts/virtual-display.sh"
begin_display_run end-session || fail "no virtual display"

# The example mails in "mail", the ledger beside the program.
input=$work/input
write_relative_example_input "$input" "$repo/examples"
cp "$windows_program" "$input/Dunvel.exe"

# Starts the program in a copy of the input and clicks the check cell of row
# 2 (the first payment); sets app_pid, window and ledger.
start_and_click() {
  local name=$1
  cp -r "$input" "$work/$name"
  ledger=$work/$name/Dunvel.csv
  (cd "$work/$name" && exec wine Dunvel.exe) >"$work/$name.log" 2>&1 &
  app_pid=$!
  window=$("$xwindow" find "Dunvel残高表" 60) || fail "$name: no window: $(cat "$work/$name.log")"
  screenshot_when_painted "$work/$name.log" "$window" "$output/$name.png" 900 400 ||
    fail "$name: the window was not painted"
  xdotool mousemove --window "$window" 146 63 click 1
}

start_and_click closed
sleep 0.5
"$xwindow" close "$window" || fail "the close request could not be sent"
wait_for_exit "$app_pid" || fail "the program did not end after the close request"
app_pid=
cp "$ledger" "$output/closed.csv"
sed -n 3p "$ledger" | grep -q '^2008/05/12 15:40:18,\*\*,' ||
  fail "the close did not save the mark: $(sed -n 3p "$ledger" | cat -A)"

start_and_click ended
for _ in $(seq 100); do
  grep -q '^2008/05/12 15:40:18,\*\*,' "$ledger" 2>/dev/null && break
  sleep 0.1
done
grep -q '^2008/05/12 15:40:18,\*\*,' "$ledger" || fail "the mark was not saved soon after the click"
before=$(stat -c '%i %.9Y' "$ledger")
wineboot --end-session || fail "wineboot --end-session failed"
wait_for_exit "$app_pid" || fail "the session's end did not end the program"
app_pid=
[[ $(stat -c '%i %.9Y' "$ledger") != "$before" ]] || fail "the session's end did not save the ledger"
cp "$ledger" "$output/ended.csv"
cmp "$output/closed.csv" "$output/ended.csv" ||
  fail "the ledgers differ: $(diff <(od -c "$output/closed.csv") <(od -c "$output/ended.csv") | head -20)"
echo "end session: wineboot --end-session left the ledger that the close request leaves"
