#!/bin/bash
# The Windows program under Wine against the Linux program, on a virtual
# display: the same settings file, the same mails and the same saved ledger in
# a folder of each; the same clicks on check cells and the close request. The
# two ledger files written must be equal byte for byte, and the clicks must
# show in them.
#
# usage: same_ledger.sh LINUX-PROGRAM WINDOWS-PROGRAM XWINDOW-TOOL OUTPUT-FOLDER
# Wine is started as "wine" with the caller's WINEPREFIX, locale and WINEDEBUG.
set -euo pipefail

linux_program=$1
windows_program=$2
xwindow=$3
output=$4
mkdir -p "$output"

repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/scripts/virtual-display.sh"
begin_display_run same-ledger || fail "no virtual display"

# The input, made once: the example settings with the mail folder "mail" and
# the ledger folder "." (both relative, so the file is the same for both
# programs, each started in its own folder), the example mails, and a saved
# ledger with a checked entry, a mark of other text and a quoted merchant.
input=$work/input
write_relative_example_input "$input" "$repo/examples"
printf '%s\r\n' \
  $'\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\x8e\x78\x95\xa5\x82\xa2,\x97\x61\x8b\xe0\x8e\x63\x8d\x82,\x89\xc1\x96\xbf\x93\x58\x96\xbc,' \
  '2008/05/01,,,"120,000",,' \
  '2008/05/03 10:20:30,**,"1,500",,"Shop, Ekimae",' \
  '2008/05/08 18:00:00,ok,980,,TOVAN MART,' >"$input/Dunvel.csv"

# Runs one program in a copy of the input, the program itself copied in as
# $2: the window, a screenshot, the clicks and the close request; the ledger
# it writes goes to $output/$1.csv. The rest of the arguments start it.
run_one() {
  local name=$1 program=$2
  shift 2
  local folder=$work/$name
  cp -r "$input" "$folder"
  cp "$program" "$folder/$(basename "$1")"
  (cd "$folder" && exec "${@:2}" "$folder/$(basename "$1")") >"$work/$name.log" 2>&1 &
  app_pid=$!
  local window
  window=$("$xwindow" find "Dunvel残高表" 60) || fail "$name: no window: $(cat "$work/$name.log")"
  screenshot_when_painted "$work/$name.log" "$window" "$output/$name.png" 900 400 ||
    fail "$name: the window was not painted"
  # The check cells of rows 2 and 4. Column 1 spans x 131..161 of the grid and
  # row r y 25r..25r+23; the Qt grid has a frame of 1 pixel, the Win32 one of
  # 2, so these points lie in the same cells of both.
  xdotool mousemove --window "$window" 146 63 click 1
  sleep 0.3
  xdotool mousemove --window "$window" 146 113 click 1
  sleep 0.5
  "$xwindow" close "$window" || fail "$name: the close request could not be sent"
  wait_for_exit "$app_pid" || fail "$name: the program did not end after the close request"
  app_pid=
  [[ $exit_status == 0 ]] || fail "$name: exit code $exit_status: $(cat "$work/$name.log")"
  [[ -f $folder/Dunvel.csv ]] || fail "$name: no ledger file"
  cp "$folder/Dunvel.csv" "$output/$name.csv"
}

# run_one NAME PROGRAM-FILE NAME-IN-FOLDER LAUNCHER...
run_one linux "$linux_program" Dunvel env HOME="$work" QT_QPA_PLATFORM=xcb
run_one windows "$windows_program" Dunvel.exe wine

cmp "$output/linux.csv" "$output/windows.csv" ||
  fail "the ledgers differ: $(diff <(od -c "$output/linux.csv") <(od -c "$output/windows.csv") | head -20)"
# Sorted, row 2 is the saved entry of 2008/05/03 that had its mark and row 4
# the mail of 2008/05/12: the clicks took the one away and set the other.
marks=$(LC_ALL=C awk -F, 'NR == 3 || NR == 5 { printf "%s %s|", $1, $2 }' "$output/linux.csv")
[[ $marks == "2008/05/03 10:20:30 |2008/05/12 15:40:18 **|" ]] ||
  fail "the clicks do not show in the ledger: $marks"
echo "same ledger: the Windows program under Wine wrote what the Linux program wrote ($(wc -c <"$output/linux.csv") bytes)"
