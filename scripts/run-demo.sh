#!/bin/bash
# Starts the program in the demo folder BUILD/demo (see prepare-demo.sh).
# With a display, the window opens there and the script ends when it is
# closed. Without one ($DISPLAY empty), the program runs on a virtual display:
# the script saves a screenshot of the window, closes it with the normal close
# request and prints where the screenshot and the ledger file are.
#
# usage: scripts/run-demo.sh BUILD-FOLDER
set -euo pipefail

build=$(cd "$1" && pwd)
demo=$build/demo
cd "$demo"

if [[ -n ${DISPLAY:-} ]]; then
  exec ./Dunvel
fi

xwindow=$build/tests/e2e/dunvel_xwindow
screenshot=$demo/screenshot.png
work=$(mktemp -d "${TMPDIR:-/tmp}/dunvel-demo-XXXXXX")
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "No display: running the program on a virtual display."
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

./Dunvel &
app_pid=$!
window=$("$xwindow" find "Dunvel残高表" 30)
# Screenshots until the first paint has come: the header differs from the blank area.
pixel() { convert "$screenshot" -format "%[pixel:p{$1,$2}]" info:; }
for _ in $(seq 20); do
  sleep 0.5
  import -window "$window" "$screenshot"
  [[ $(pixel 90 5) != "$(pixel 900 400)" ]] && break
done
"$xwindow" close "$window"

status=
for _ in $(seq 200); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    status=0
    wait "$app_pid" || status=$?
    break
  fi
  sleep 0.1
done
app_pid=
[[ -n $status ]] || { echo "the program did not end after the close request" >&2; exit 1; }

echo "Screenshot:  $screenshot"
echo "Ledger file: $demo/Dunvel.csv"
exit "$status"
