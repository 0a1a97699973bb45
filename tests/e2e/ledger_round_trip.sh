#!/bin/bash
# The ledger across starts, on a virtual display, with the example mails:
# the first start takes the mails over and the close writes them to the
# ledger file; a second start and close write the same bytes (the mails read
# again add nothing); a click on a check cell is saved at close and is still
# there after the next start.
#
# usage: ledger_round_trip.sh PROGRAM XWINDOW-TOOL EXAMPLES-FOLDER OUTPUT-FOLDER
set -euo pipefail

program=$1
xwindow=$2
examples=$(cd "$3" && pwd)
output=$4
mkdir -p "$output"

source "$(dirname "$0")/../../scripts/virtual-display.sh"
begin_display_run e2e || fail "no virtual display"

mkdir -p "$work/app" "$work/home" "$work/ledger"
cp "$program" "$work/app/Dunvel"
write_example_settings "$examples" "$work/ledger" "$work/app/Dunvel.ini"

# One run of the program: start, wait for the first paint, click the window
# point given (if any), send the close request and wait for the exit. The
# ledger file is then copied to OUTPUT/NAME.csv.
run_once() {
  local name=$1 click=${2:-}
  (cd "$work/app" && HOME="$work/home" QT_QPA_PLATFORM=xcb exec ./Dunvel) >"$work/app.log" 2>&1 &
  app_pid=$!
  local window
  window=$("$xwindow" find "Dunvel残高表" 30) || fail "$name: no window: $(cat "$work/app.log")"
  screenshot_when_painted "$work/app.log" "$window" "$output/$name.png" 900 400 || fail "$name: no paint"
  if [[ -n $click ]]; then
    xdotool mousemove --window "$window" ${click/,/ } click 1
    sleep 0.5
  fi
  "$xwindow" close "$window" || fail "$name: the close request could not be sent"
  wait_for_exit "$app_pid" || fail "$name: the program did not end"
  app_pid=
  [[ $exit_status == 0 ]] || fail "$name: exit code $exit_status: $(cat "$work/app.log")"
  [[ -f $work/ledger/Dunvel.csv ]] || fail "$name: no ledger file"
  cp "$work/ledger/Dunvel.csv" "$output/$name.csv"
}

run_once first
ledger=$output/first.csv
# The header line, the anchor row and one line per payment, sorted by time.
[[ $(grep -c $'\r$' "$ledger") == 7 ]] || fail "the first ledger has not 7 lines: $(cat -A "$ledger")"
sed -n 2p "$ledger" | cmp -s - <(printf '2008/05/01,,,"120,000",,\r\n') ||
  fail "the anchor line differs: $(sed -n 2p "$ledger" | cat -A)"
sed -n 3p "$ledger" | grep -q '^2008/05/12 15:40:18,,"1,234","118,766",' ||
  fail "the first payment's line differs: $(sed -n 3p "$ledger" | cat -A)"

run_once second
cmp "$output/first.csv" "$output/second.csv" || fail "a second start changed the ledger"

# Row 2 (the first payment) in column 1: rows are 24 pixels and a line high.
run_once marked 146,62
sed -n 3p "$output/marked.csv" | grep -q '^2008/05/12 15:40:18,\*\*,"1,234",' ||
  fail "the mark was not saved: $(sed -n 3p "$output/marked.csv" | cat -A)"
[[ $(grep -c '\*\*' "$output/marked.csv") == 1 ]] || fail "more than one row was marked"

run_once after_mark
cmp "$output/marked.csv" "$output/after_mark.csv" || fail "the mark did not survive the next start"
echo "ledger round trip: mails taken over once, the same bytes again, the mark kept"
