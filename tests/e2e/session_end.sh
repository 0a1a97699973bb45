#!/bin/bash
# The session's end through a real session manager, X11's xsm, on a virtual
# display. The program runs as a client of the session (xsm starts it, as it
# starts a session's applications), a check cell is clicked, and the session
# ends
# - as a user logs out: xsm's Shutdown button, "With Checkpoint", a session
#   name and Return, with xsm's defaults: save type Both, any interaction.
#   xsm asks every client to save (Qt's commitDataRequest), then to die;
# - as the system shuts down: SIGTERM to xsm, which then ends the session
#   fast, without interaction, save type Local, and tells its clients to die.
# The program must end, and its ledger hold the bytes that the close request
# writes after the same click.
#
# usage: session_end.sh PROGRAM XWINDOW-TOOL EXAMPLES-FOLDER OUTPUT-FOLDER
set -euo pipefail

program=$1
xwindow=$2
examples=$(cd "$3" && pwd)
output=$4
mkdir -p "$output"

source "$(dirname "$0")/../../scripts/virtual-display.sh"
begin_display_run e2e-session || fail "no virtual display"
xsm_pid=
trap '[[ -n $xsm_pid ]] && kill "$xsm_pid" 2>/dev/null; end_display_run' EXIT

mkdir -p "$work/app" "$work/home"
cp "$program" "$work/app/Dunvel"
write_example_settings "$examples" "$work" "$work/app/Dunvel.ini"
ledger=$work/Dunvel.csv

# The program as xsm starts it; its exit code is left beside it at its end.
# (Should the test fail, the display's end ends it.)
cat >"$work/client.sh" <<EOF
#!/bin/sh
cd "$work/app" || exit 1
QT_QPA_PLATFORM=xcb ./Dunvel >"$work/client.log" 2>&1
echo \$? >"$work/client.status"
EOF
chmod +x "$work/client.sh"

# Waits for the window and clicks the check cell of row 2 (the first
# payment), then waits until the cell shows the mark.
click_check() {
  local name=$1 log=$2
  window=$("$xwindow" find "Dunvel残高表" 30) || fail "$name: no window: $(cat "$log")"
  screenshot_when_painted "$log" "$window" "$output/$name.png" 900 400 || fail "$name: no paint"
  click_and_wait_for_change "$window" 146 62 22x16+136+54 "$work/$name" ||
    fail "$name: the click did not change the check cell"
}

# The reference: the same click, then the close request.
(cd "$work/app" && HOME="$work/home" QT_QPA_PLATFORM=xcb exec ./Dunvel) >"$work/reference.log" 2>&1 &
app_pid=$!
click_check reference "$work/reference.log"
"$xwindow" close "$window" || fail "the close request could not be sent"
wait_for_exit "$app_pid" || fail "the reference run did not end"
app_pid=
[[ $exit_status == 0 ]] || fail "the reference run ended with $exit_status"
mv "$ledger" "$output/reference.csv"

# Of the children of window $1 as xwininfo lists them, the one at the far
# right of the lowest row (lowest: $2 = max) or of the highest row ($2 = min):
# the window's centre on the screen.
child_centre() {
  xwininfo -tree -id "$1" | awk -v pick="$2" '
    $1 ~ /^0x/ && $(NF - 1) ~ /^[0-9]+x[0-9]+[+-]/ {
      split($(NF - 1), g, /[x+]/); split($NF, a, /\+/)
      row = pick == "max" ? a[3] : -a[3]
      if (!seen || row > best || (row == best && a[2] > bestx)) {
        seen = 1; best = row; bestx = a[2]; cx = a[2] + g[1] / 2; cy = a[3] + g[2] / 2
      }
    }
    END { printf "%d %d\n", cx, cy }'
}

# As a user logs out: the Shutdown button (the lowest row's right one in
# xsm's window), held down over its menu's first entry "With Checkpoint",
# then the dialog's session name and Return.
log_out() {
  local main menu dialog
  main=$("$xwindow" find "xsm: Default" 20) || fail "no xsm window: $(cat "$work/xsm.log")"
  # shellcheck disable=SC2046
  xdotool mousemove $(child_centre "$main" max) mousedown 1
  for _ in $(seq 40); do
    menu=$(xwininfo -root -children | awk '$1 ~ /^0x/ && /has no name/ { print $1 }' | while read -r id; do
      xwininfo -id "$id" | grep -q IsViewable && echo "$id"
    done | head -n1)
    [[ -n $menu ]] && break
    sleep 0.25
  done
  [[ -n $menu ]] || fail "xsm's Shutdown menu did not open"
  read -r x y < <(xwininfo -id "$menu" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF }
    END { printf "%d %d\n", x + w / 2, y + 8 }')
  xdotool mousemove "$x" "$y" sleep 0.3 mouseup 1
  dialog=$("$xwindow" find "Shutdown" 20) || fail "xsm's Shutdown dialog did not open"
  # The keys go to the dialog: the program's window took the focus at the click.
  xdotool windowfocus --sync "$dialog"
  # shellcheck disable=SC2046
  xdotool mousemove $(child_centre "$(xwininfo -tree -id "$dialog" | awk '$1 ~ /^0x/ { print $1; exit }')" min) \
    click 1 sleep 0.3 type dunvel
  xdotool key Return
}

for how in log_out shutdown; do
  rm -rf "$work/home" "$work/client."{status,log} "$ledger"
  mkdir -p "$work/home"
  echo "$work/client.sh" >"$work/home/.xsmstartup"
  HOME="$work/home" xsm >"$work/xsm.log" 2>&1 &
  xsm_pid=$!
  click_check "$how" "$work/client.log"
  if [[ $how == log_out ]]; then log_out; else kill -TERM "$xsm_pid"; fi
  for _ in $(seq 200); do
    [[ -f $work/client.status ]] && break
    sleep 0.1
  done
  [[ -f $work/client.status ]] || fail "$how: the session's end did not end the program"
  wait_for_exit "$xsm_pid" || fail "$how: xsm did not end: $(cat "$work/xsm.log")"
  xsm_pid=
  [[ $(cat "$work/client.status") == 0 ]] ||
    fail "$how: the program ended with $(cat "$work/client.status"): $(cat "$work/client.log")"
  [[ -f $ledger ]] || fail "$how: no ledger file: $(cat "$work/client.log")"
  cp "$ledger" "$output/$how.csv"
  cmp "$output/reference.csv" "$ledger" || fail "$how: the ledger differs from the close's"
done
echo "session end: xsm's logout and its shutdown by SIGTERM both left the ledger a close leaves"
