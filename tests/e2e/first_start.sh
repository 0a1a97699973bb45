#!/bin/bash
# The first start of a new user, on a virtual display: an empty program
# folder, no ledger yet. The window must show the header row and an empty
# anchor row at the top; a click on the check cell of the anchor row marks it;
# the close request ends the program with exit code 0 and the ledger file
# holds the header line and the marked anchor row.
#
# usage: first_start.sh PROGRAM XWINDOW-TOOL OUTPUT-FOLDER
set -euo pipefail

program=$1
xwindow=$2
output=$3
mkdir -p "$output"

source "$(dirname "$0")/../../scripts/virtual-display.sh"
begin_display_run e2e || fail "no virtual display"

mkdir -p "$work/app" "$work/home"
cp "$program" "$work/app/Dunvel"
printf '[SaveDir]\r\nCsvSaveDir=%s\r\n' "$work" >"$work/app/Dunvel.ini"

(cd "$work/app" && HOME="$work/home" QT_QPA_PLATFORM=xcb exec ./Dunvel) >"$work/app.log" 2>&1 &
app_pid=$!

window=$("$xwindow" find "Dunvel残高表" 30) || fail "the window did not appear: $(cat "$work/app.log")"

# What the window shows, sampled at points of the grid (window coordinates;
# the grid has a one-pixel frame, cells are followed by a one-pixel line).
shot=$output/first_start.png
pixel() { convert "$shot" -format "%[pixel:p{$1,$2}]" info:; }
# Row 2 would be at 90,65: blank, since the ledger has no entry.
screenshot_when_painted "$work/app.log" "$window" "$shot" 90 65 ||
  fail "the header row is not painted (or a row shows below the anchor row)"
header=$(pixel 90 5)         # row 0, column 0 (fixed), left of its text
anchor_date=$(pixel 90 40)   # row 1, column 0 (fixed)
below_anchor=$(pixel 90 65)  # where row 2 would be
check_cell=$(pixel 152 37)   # row 1, column 1, inside the focus frame
[[ $header == "$anchor_date" ]] || fail "row 1 is not the first row under the header ($header / $anchor_date)"
[[ $check_cell == "$below_anchor" ]] || fail "the check cell of row 1 is not an empty cell ($check_cell)"

# Cell (1,1): column 0 is 130 pixels wide, column 1 is 30; rows are 24 high.
xdotool mousemove --window "$window" 146 37 click 1
sleep 0.5

"$xwindow" close "$window" || fail "the close request could not be sent"
wait_for_exit "$app_pid" || fail "the program did not end after the close request"
app_pid=
[[ $exit_status == 0 ]] || fail "the program ended with exit code $exit_status: $(cat "$work/app.log")"

# The header texts in CP932, each followed by a comma, then the anchor row.
expected="$work/expected.csv"
printf '\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\x8e\x78\x95\xa5\x82\xa2,\x97\x61\x8b\xe0\x8e\x63\x8d\x82,\x89\xc1\x96\xbf\x93\x58\x96\xbc,\r\n,**,,,,\r\n' >"$expected"
[[ -f $work/Dunvel.csv ]] || fail "no ledger file was written"
cp "$work/Dunvel.csv" "$output/first_start.csv"
cmp "$expected" "$work/Dunvel.csv" || fail "the ledger file differs: $(od -c "$work/Dunvel.csv" | head -5)"
echo "first start: window, click and close as expected"
