#!/bin/bash
# Starts the program in the demo folder BUILD/demo (see prepare-demo.sh).
# With a display, the window opens there and the script ends when it is
# closed. Without one ($DISPLAY empty), the program runs on a virtual display:
# the script saves a screenshot of the window, closes it with the normal close
# request and prints where the screenshot and the ledger file are.
#
# usage: scripts/run-demo.sh BUILD-FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
demo=$build/demo
cd "$demo"

if [[ -n ${DISPLAY:-} ]]; then
  exec ./Dunvel
fi

xwindow=$build/tests/e2e/dunvel_xwindow
screenshot=$demo/screenshot.png
source "$here/virtual-display.sh"
echo "No display: running the program on a virtual display."
begin_display_run demo

./Dunvel >"$work/app.log" 2>&1 &
app_pid=$!
window=$("$xwindow" find "Dunvel残高表" 30)
screenshot_when_painted "$work/app.log" "$window" "$screenshot" 900 400
"$xwindow" close "$window"

wait_for_exit "$app_pid" || { echo "the program did not end after the close request" >&2; exit 1; }
app_pid=

echo "Screenshot:  $screenshot"
echo "Ledger file: $demo/Dunvel.csv"
exit "$exit_status"
