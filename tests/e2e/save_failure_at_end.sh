#!/bin/bash
# A save that fails, then SIGTERM while its error box is up, on a virtual
# display, as a user without root's rights (the ledger file is made
# read-only, which no save replaces; CI runs as root, so the program then
# runs under a user id of its own through setpriv). The ledger is made
# read-only before a click on a check cell, so the save soon after the click
# fails and its box comes up. SIGTERM must end the program with the box
# still up:
# - with the ledger writable again, its save works: exit code 143, the mark
#   in the ledger;
# - with the ledger still read-only: exit code 74, the failure on standard
#   error, the ledger file as it was and no temporary file left.
#
# usage: save_failure_at_end.sh PROGRAM XWINDOW-TOOL OUTPUT-FOLDER
set -euo pipefail

program=$1
xwindow=$2
output=$3
mkdir -p "$output"

source "$(dirname "$0")/../../scripts/virtual-display.sh"
begin_display_run e2e-failure || fail "no virtual display"

mkdir -p "$work/app" "$work/home" "$work/ledger" "$work/runtime"
cp "$program" "$work/app/Dunvel"
printf '[SaveDir]\r\nCsvSaveDir=%s\r\n' "$work/ledger" >"$work/app/Dunvel.ini"
ledger=$work/ledger/Dunvel.csv

# The user the program runs as: this one, or under root an unused user id.
as_user=()
if [[ $(id -u) == 0 ]]; then
  uid=47013
  while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null; do uid=$((uid + 1)); done
  chmod 755 "$work"
  chown -R "$uid:$uid" "$work/app" "$work/home" "$work/ledger" "$work/runtime"
  as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
fi
chmod 700 "$work/runtime"

start() {
  local name=$1
  (cd "$work/app" && HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    exec "${as_user[@]}" ./Dunvel) >"$work/$name.log" 2>&1 &
  app_pid=$!
  window=$("$xwindow" find "Dunvel残高表" 30) || fail "$name: no window: $(cat "$work/$name.log")"
  screenshot_when_painted "$work/$name.log" "$window" "$output/$name.png" 90 65 ||
    fail "$name: the window was not painted"
}

# The ledger made read-only, a click on the check cell of the anchor row,
# then the box of the save after it, which fails.
click_until_the_box() {
  local name=$1
  chmod a-w "$ledger"
  click_and_wait_for_change "$window" 146 37 22x16+136+29 "$work/$name" ||
    fail "$name: the click did not change the check cell"
  "$xwindow" find "Paldorダウンロード集計表" 20 >/dev/null ||
    fail "$name: no error box after the save failed: $(cat "$work/$name.log")"
  import -window root "$output/$name-box.png"
}

end_by_signal() {
  local name=$1 status=$2
  kill -TERM "$app_pid"
  wait_for_exit "$app_pid" || fail "$name: the program did not end while its box was up"
  app_pid=
  [[ $exit_status == "$status" ]] || fail "$name: exit code $exit_status, not $status: $(cat "$work/$name.log")"
}

start first
"$xwindow" close "$window" || fail "the close request could not be sent"
wait_for_exit "$app_pid" || fail "the first start did not end"
app_pid=
[[ -f $ledger ]] || fail "the first close wrote no ledger"

start saved
click_until_the_box saved
chmod u+w "$ledger"
end_by_signal saved 143
grep -q $'^,\\*\\*,,,,\r$' "$ledger" || fail "the mark was not saved: $(cat -A "$ledger")"
cp "$ledger" "$work/kept.csv"

start failed
click_until_the_box failed
end_by_signal failed 74
chmod u+w "$ledger"
grep -q '^Dunvel: the ledger was not saved: File access denied' "$work/failed.log" ||
  fail "the failure is not on standard error: $(cat "$work/failed.log")"
cmp "$work/kept.csv" "$ledger" || fail "the ledger file changed although its save failed"
leftover=$(find "$work/ledger" -name '*.tmp')
[[ -z $leftover ]] || fail "a temporary file was left: $leftover"
echo "save failure at the end: SIGTERM with the box up ends the program, 143 after a save, 74 and the ledger kept after a failure"
