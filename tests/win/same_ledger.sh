#!/bin/bash
# The Windows program under Wine against the Linux program, on a virtual
# display, for a table of cases: each case is a program folder (settings
# file, mails, saved ledger) and presses on the grid; each program starts in
# a copy of it, gets the same presses and the close request. The two ledger
# files written must be equal byte for byte, and the presses must show in
# them.
#
#   examples       the example settings and mails, a saved ledger with a
#                  checked entry, a mark of other text and a quoted merchant
#   no-settings    no settings file: mails beside the program, the ledger in
#                  the documents folder, the empty anchor row sorted first
#   no-balance     a settings file without the last balance
#   anchor-between entries before and after the anchor's date
#   jis-merchants  raw ISO-2022-JP merchants, one mapped by a name written
#                  readably in the merchant name table
#   escaped-lines  saved lines in the escaped form (a double quote, blanks at
#                  a cell's start), written back in the quoted form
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

# The grid at 96 pixels per inch: column 1 spans x 131..161 of the grid and
# row r y 25r..25r+23; the Qt grid has a frame of 1 pixel, the Win32 one of
# 2, so these points lie in the same cells of both.
check_x=146
row_y() { echo $((25 * $1 + 13)); }

header=$'\x93\xfa\x8e\x9e,\x8a\x6d\x94\x46,\x8e\x78\x95\xa5\x82\xa2,\x97\x61\x8b\xe0\x8e\x63\x8d\x82,\x89\xc1\x96\xbf\x93\x58\x96\xbc,'
saved_ledger() {
  printf '%s\r\n' "$header" \
    '2008/05/01,,,"120,000",,' \
    '2008/05/03 10:20:30,**,"1,500",,"Shop, Ekimae",' \
    '2008/05/08 18:00:00,ok,980,,TOVAN MART,'
}
# Settings with the mail folder "mail" and the ledger folder "." (both
# relative, so the file is the same for both programs, each started in its
# own folder): the example's settings with $1 as the [LastBalance] lines
# (none when empty) and $2 as more [StoreName] entries (the example's last
# section).
example_balance=$'LastBalance=120,000\r\nLastBalanceDate=2008/05/01\r\n'
settings() {
  LC_ALL=C sed -e 's/^TovanMailPath=.*\r$/TovanMailPath=mail\r/' -e '/^\[LastBalance\]\r$/d' \
    -e '/^LastBalance/d' "$repo/examples/Dunvel.ini"
  printf '%s[SaveDir]\r\nCsvSaveDir=.\r\n' "${2:-}"
  [[ -z $1 ]] || printf '[LastBalance]\r\n%s' "$1"
}

# The cases: the program folder, the presses ("BUTTON ROW" on the check
# column, xdotool's buttons; row 0 is the header), where the ledger is
# written, the first two fields of its lines from line 2 on after the presses
# ("DATE,MARK|..."), and a text it must hold.
declare -A presses ledger_at marks holds
make_case() {
  local name=$1 folder=$work/input-$1
  mkdir -p "$folder/mail" "$folder/home/Documents"
  ledger_at[$name]=Dunvel.csv
  holds[$name]=$header
  case $name in
    examples)
      cp "$repo"/examples/*.txt "$folder/mail/"
      settings "$example_balance" >"$folder/Dunvel.ini"
      saved_ledger >"$folder/Dunvel.csv"
      # Sorted, row 2 is the saved entry of 2008/05/03 that had its mark and
      # row 4 the mail of 2008/05/12: the clicks take the one away and set the other.
      presses[$name]="1 2 1 4"
      marks[$name]="2008/05/01,|2008/05/03 10:20:30,|2008/05/08 18:00:00,ok|2008/05/12 15:40:18,**|"
      ;;
    no-settings)
      cp "$repo"/examples/*.txt "$folder/"
      ledger_at[$name]=home/Documents/Dunvel.csv
      # A right press on the header before any click toggles the current
      # row, the anchor row, which has no date and so sorts first; then row 3.
      presses[$name]="3 0 1 3"
      marks[$name]=",**|2008/05/12 15:40:18,|2008/05/17 18:22:05,**|"
      ;;
    no-balance)
      cp "$repo"/examples/*.txt "$folder/mail/"
      settings "" >"$folder/Dunvel.ini"
      presses[$name]="3 0 1 2"
      marks[$name]=",**|2008/05/12 15:40:18,**|"
      ;;
    anchor-between)
      cp "$repo"/examples/*.txt "$folder/mail/"
      settings $'LastBalance=50,000\r\nLastBalanceDate=2008/05/15\r\n' >"$folder/Dunvel.ini"
      saved_ledger | LC_ALL=C sed -e '2d' >"$folder/Dunvel.csv"
      # 05/03, 05/08, 05/12, the anchor of 05/15, 05/17: the balance runs from the anchor on.
      presses[$name]="1 2 1 4 1 5"
      marks[$name]="2008/05/03 10:20:30,**|2008/05/08 18:00:00,|2008/05/12 15:40:18,|2008/05/15,**|2008/05/17 18:22:05,**|"
      holds[$name]='2008/05/17 18:22:05,**,"3,456","46,544",TOVAN MART,'
      ;;
    jis-merchants)
      cp "$repo"/examples/*-jis.txt "$folder/mail/"
      # 山田書店 and カフェ・ド・ソレイユ in raw ISO-2022-JP mails; the table
      # names 山田書店 readably in CP932.
      local merchant i=0 dates=("Thu, 22 May 2008 11:11:11 +0900" "Fri, 23 May 2008 22:22:22 +0900")
      for merchant in 山田書店 カフェ・ド・ソレイユ; do
        printf 'Date: %s\nSubject: notice\n\n・ご利用金額（税込）：%s円\n・ご利用加盟店：%s\n' \
          "${dates[$i]}" "$((i + 1)),000" "$merchant" | sed 's/$/\r/' |
          iconv -f UTF-8 -t ISO-2022-JP >"$folder/mail/notice-$i.txt"
        i=$((i + 1))
      done
      settings "$example_balance" \
        "2=$(printf 山田書店 | iconv -f UTF-8 -t CP932)"$'\tYamada Books\r\n' >"$folder/Dunvel.ini"
      presses[$name]="1 3"
      marks[$name]="2008/05/01,|2008/05/17 18:22:05,|2008/05/22 11:11:11,**|"
      holds[$name]='2008/05/22 11:11:11,**,"1,000","115,544",Yamada Books,'
      ;;
    escaped-lines)
      cp "$repo"/examples/*-sjis.txt "$folder/mail/"
      settings "$example_balance" >"$folder/Dunvel.ini"
      { saved_ledger
        printf '%s\r\n' '""2008/05/04 09:00:00,%20ok,500,,Caf%22e %22Bleu%22,' \
          '""2008/05/05 09:00:00,,%201%2C200,,%20Ekimae,'; } >"$folder/Dunvel.csv"
      presses[$name]="1 3 1 4"
      marks[$name]="2008/05/01,|2008/05/03 10:20:30,**|2008/05/04 09:00:00,|2008/05/05 09:00:00,**|"
      # Written back in the quoted form: a cell holds a double quote or
      # begins with a blank.
      holds[$name]='"2008/05/05 09:00:00","**",'
      ;;
  esac
}

# Runs one program in a copy of a case's folder, the program itself copied
# in as $3: the window, a screenshot, the presses and the close request; the
# ledger it writes goes to $output/$1-$2.csv. The rest of the arguments start it.
run_one() {
  local case=$1 name=$2 program=$3
  shift 3
  local folder=$work/$case-$name
  cp -r "$work/input-$case" "$folder"
  cp "$program" "$folder/$(basename "$1")"
  (cd "$folder" && HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" \
    exec "${@:2}" "$folder/$(basename "$1")") \
    >"$work/$case-$name.log" 2>&1 &
  app_pid=$!
  local window
  window=$("$xwindow" find "Dunvel残高表" 60) || fail "$case, $name: no window: $(cat "$work/$case-$name.log")"
  screenshot_when_painted "$work/$case-$name.log" "$window" "$output/$case-$name.png" 900 400 ||
    fail "$case, $name: the window was not painted"
  local -a press=(${presses[$case]})
  for ((i = 0; i < ${#press[@]}; i += 2)); do
    xdotool mousemove --window "$window" "$check_x" "$(row_y "${press[i + 1]}")" click "${press[i]}"
    sleep 0.3
  done
  sleep 0.2
  "$xwindow" close "$window" || fail "$case, $name: the close request could not be sent"
  wait_for_exit "$app_pid" || fail "$case, $name: the program did not end after the close request"
  app_pid=
  [[ $exit_status == 0 ]] || fail "$case, $name: exit code $exit_status: $(cat "$work/$case-$name.log")"
  [[ -f $folder/${ledger_at[$case]} ]] || fail "$case, $name: no ledger file"
  cp "$folder/${ledger_at[$case]}" "$output/$case-$name.csv"
}

# Wine finds the documents folder in the registry; for the time of the runs
# it is the case folder's, as the home folder is for Linux.
personal_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
set_documents() { wine reg add "$personal_key" /v Personal /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1; }
old_documents=$(wine reg query "$personal_key" /v Personal 2>/dev/null | tr -d '\r' |
  awk '/Personal/ { sub(/.*REG_EXPAND_SZ[ \t]*/, ""); print }')

for case in examples no-settings no-balance anchor-between jis-merchants escaped-lines; do
  make_case "$case"
  run_one "$case" linux "$linux_program" Dunvel env QT_QPA_PLATFORM=xcb
  set_documents "Z:${work//\//\\}\\$case-windows\\home\\Documents"
  run_one "$case" windows "$windows_program" Dunvel.exe wine
  set_documents "${old_documents:-%USERPROFILE%\\Documents}"
  # Wine's own processes leave, and their windows with them, before the next
  # case looks for its window.
  wineserver -w
  cmp "$output/$case-linux.csv" "$output/$case-windows.csv" ||
    fail "$case: the ledgers differ: $(diff <(od -c "$output/$case-linux.csv") <(od -c "$output/$case-windows.csv") | head -20)"
  shown=$(LC_ALL=C awk -F, -v n="$(tr -cd '|' <<<"${marks[$case]}" | wc -c)" \
    'NR >= 2 && NR <= n + 1 { gsub(/"/, ""); printf "%s,%s|", $1, $2 }' "$output/$case-linux.csv")
  [[ $shown == "${marks[$case]}" ]] || fail "$case: the presses do not show in the ledger: $shown"
  LC_ALL=C grep -qF -- "${holds[$case]}" "$output/$case-linux.csv" ||
    fail "$case: the ledger does not hold ${holds[$case]}"
  echo "same ledger, $case: the Windows program under Wine wrote what the Linux program wrote ($(wc -c <"$output/$case-linux.csv") bytes)"
done
