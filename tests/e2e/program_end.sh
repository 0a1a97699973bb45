#!/bin/bash
# However the program ends, the marks stay: on a virtual display, with the
# example mails and no ledger yet, a click on the check cell of the first
# payment, then the program is ended
# - by the close request (the reference),
# - by SIGTERM, SIGHUP, SIGINT or SIGQUIT: it must end with 128 + the
#   signal's number,
# - by the X server's end: Qt ends it with exit code 1,
# - by SIGKILL two seconds after the click, which only the save soon after
#   the click can outrun.
# Each time the ledger file must hold the bytes the close request wrote, and
# the next start must show the mark. For the signals and the X server's end
# the ledger must have been written after the end began, by the program's own
# ending and not only by the save soon after the click.
#
# usage: program_end.sh PROGRAM XWINDOW-TOOL EXAMPLES-FOLDER OUTPUT-FOLDER
set -euo pipefail

program=$1
xwindow=$2
examples=$(cd "$3" && pwd)
output=$4
mkdir -p "$output"

source "$(dirname "$0")/../../scripts/virtual-display.sh"
begin_display_run e2e-end || fail "no virtual display"

mkdir -p "$work/app" "$work/home" "$work/ledger"
cp "$program" "$work/app/Dunvel"
write_example_settings "$examples" "$work/ledger" "$work/app/Dunvel.ini"
ledger=$work/ledger/Dunvel.csv

# The check cell of row 2 (the first payment by time): column 1 spans x
# 132..161 of the window, row 2 y 51..74; the area lies inside the cell's
# focus frame, which the current cell has.
check_point=(146 62)
check_area=22x16+136+54

# Starts the program on the ledger as it is and waits for its first paint;
# sets app_pid and window. $1: a name for its log and screenshot.
start() {
  local name=$1
  (cd "$work/app" && HOME="$work/home" QT_QPA_PLATFORM=xcb exec ./Dunvel) >"$work/$name.log" 2>&1 &
  app_pid=$!
  window=$("$xwindow" find "Dunvel残高表" 30) || fail "$name: no window: $(cat "$work/$name.log")"
  screenshot_when_painted "$work/$name.log" "$window" "$output/$name.png" 900 400 ||
    fail "$name: the window was not painted"
}

# Clicks the check cell and waits until the cell shows the mark. The cell
# as it was before is left in $work/$1-before.png.
click_check() {
  local name=$1
  click_and_wait_for_change "$window" "${check_point[@]}" "$check_area" "$work/$name" ||
    fail "$name: the click did not change the check cell"
}

# Waits for the program's end and checks its exit code. $1: name, $2: code.
expect_end() {
  wait_for_exit "$app_pid" || fail "$1: the program did not end"
  app_pid=
  [[ $exit_status == "$2" ]] || fail "$1: exit code $exit_status, not $2: $(cat "$work/$1.log")"
}

close_window() {
  "$xwindow" close "$window" || fail "$1: the close request could not be sent"
  expect_end "$1" 0
}

# The ledger file's inode and time of change: a save replaces the file.
signature() {
  stat -c '%i %.9Y' "$ledger" 2>/dev/null || echo none
}

start reference
click_check reference
close_window reference
cp "$ledger" "$output/reference.csv"
sed -n 3p "$ledger" | grep -q '^2008/05/12 15:40:18,\*\*,"1,234",' ||
  fail "the close did not save the mark: $(sed -n 3p "$ledger" | cat -A)"
start reference-next
capture_area "$window" "$check_area" "$work/marked.png"
same_pixels "$work/reference-before.png" "$work/marked.png" &&
  fail "the next start shows the cell as it was before the click"
close_window reference-next
cmp "$output/reference.csv" "$ledger" || fail "the next start and close changed the ledger"

for ending in TERM HUP INT QUIT display KILL; do
  rm -f "$ledger"
  start "$ending"
  click_check "$ending"
  before=$(signature)
  case $ending in
    display)
      stop_virtual_display
      expect_end "$ending" 1
      ;;
    KILL)
      sleep 2
      kill -KILL "$app_pid"
      expect_end "$ending" 137
      ;;
    *)
      kill -s "$ending" "$app_pid"
      expect_end "$ending" $((128 + $(kill -l "$ending")))
      ;;
  esac
  [[ -f $ledger ]] || fail "$ending: no ledger file: $(cat "$work/$ending.log")"
  cp "$ledger" "$output/$ending.csv"
  cmp "$output/reference.csv" "$ledger" ||
    fail "$ending: the ledger differs from the close's: $(diff <(od -c "$output/reference.csv") <(od -c "$ledger") | head)"
  if [[ $ending != KILL && $(signature) == "$before" ]]; then
    fail "$ending: the ledger was not written as the program ended"
  fi
  [[ $ending == display ]] && { start_virtual_display "$work" || fail "no virtual display again"; }

  start "$ending-next"
  capture_area "$window" "$check_area" "$work/$ending-next.png"
  same_pixels "$work/marked.png" "$work/$ending-next.png" ||
    fail "$ending: the next start does not show the mark"
  close_window "$ending-next"
  cmp "$output/reference.csv" "$ledger" || fail "$ending: the next start and close changed the ledger"
done
echo "program end: the mark kept after the close, SIGTERM, SIGHUP, SIGINT, SIGQUIT, the X server's end and SIGKILL"
