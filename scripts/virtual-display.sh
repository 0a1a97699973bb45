# Shell functions for running the program on a virtual display, shared by the
# demo, the end-to-end tests and the Windows build's tests. Source it. A run of
# the program starts with begin_display_run; a script that sets up its own
# trap calls start_virtual_display and stop_virtual_display itself.

# Starts a run: makes the scratch folder $work (its name begins with
# dunvel-$1), sets the trap that at the script's exit ends the program whose
# process id the caller keeps in $app_pid, stops the display and removes the
# folder, and starts the display. Not to be called in a subshell.
begin_display_run() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/dunvel-$1-XXXXXX")
  app_pid=
  trap end_display_run EXIT
  start_virtual_display "$work"
}

end_display_run() {
  [[ -n ${app_pid:-} ]] && kill "$app_pid" 2>/dev/null || true
  stop_virtual_display
  wait 2>/dev/null || true
  [[ -n ${work:-} ]] && rm -rf "$work"
}

# Ends the script with a message on stderr.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display number and exports DISPLAY. $1: a scratch folder.
start_virtual_display() {
  local scratch=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $scratch/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s $scratch/display ]]; then
    echo "Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$scratch/display")"
}

stop_virtual_display() {
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# Waits up to twenty seconds for the process $1 to end and sets exit_status
# to its exit code; fails if it is still running then. (Not to be called in a
# subshell: only the shell that started the process can wait for it.)
wait_for_exit() {
  local pid=$1
  exit_status=
  for _ in $(seq 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      exit_status=0
      wait "$pid" || exit_status=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Takes screenshots of window $2 into file $3 until the first paint has come
# (the header row differs from the blank area at $4,$5), for up to ten seconds.
# $1: the program's scratch log, shown when nothing is painted.
screenshot_when_painted() {
  local log=$1 window=$2 shot=$3 x=$4 y=$5
  for _ in $(seq 20); do
    import -window "$window" "$shot"
    [[ $(convert "$shot" -format "%[pixel:p{90,5}]" info:) != \
       $(convert "$shot" -format "%[pixel:p{$x,$y}]" info:) ]] && return 0
    sleep 0.5
  done
  echo "the window was not painted: $(cat "$log")" >&2
  return 1
}

# Saves the area $2 (WIDTHxHEIGHT+X+Y, window coordinates) of window $1 as
# the picture $3.
capture_area() {
  local window=$1 area=$2 picture=$3
  import -window "$window" "$picture.window.png" &&
    convert "$picture.window.png" -crop "$area" +repage "$picture" &&
    rm -f "$picture.window.png"
}

# True when the pictures $1 and $2 have the same pixels.
same_pixels() {
  compare -metric AE "$1" "$2" null: 2>/dev/null
}

# Clicks window $1 at the point $2,$3 and waits up to ten seconds until its
# area $4 has changed. The area as it was before and after is left in the
# pictures $5-before.png and $5-after.png.
click_and_wait_for_change() {
  local window=$1 x=$2 y=$3 area=$4 pictures=$5
  capture_area "$window" "$area" "$pictures-before.png" || return 1
  xdotool mousemove --window "$window" "$x" "$y" click 1
  for _ in $(seq 40); do
    capture_area "$window" "$area" "$pictures-after.png" &&
      ! same_pixels "$pictures-before.png" "$pictures-after.png" && return 0
    sleep 0.25
  done
  return 1
}

# Writes the settings file $3 for a run on the example mails of the folder
# $1 (examples/Dunvel.ini with its mail folder filled in) with the ledger in
# the folder $2.
write_example_settings() {
  awk -v mails="$1" -v ledger="$2" '
    { sub(/\r$/, "") }
    $0 == "TovanMailPath=@EXAMPLES_DIR@" { $0 = "TovanMailPath=" mails }
    { printf "%s\r\n", $0 }
    END { printf "[SaveDir]\r\nCsvSaveDir=%s\r\n", ledger }
  ' "$1/Dunvel.ini" >"$3"
}

# Fills the folder $1 for a run of either the Linux or the Windows program
# started in it, on the example mails of the folder $2: the mails in "mail",
# the example settings with the mail folder "mail" and the ledger folder "."
# (both relative, so that the settings file is the same for both programs).
write_relative_example_input() {
  mkdir -p "$1/mail"
  cp "$2"/*.txt "$1/mail/"
  LC_ALL=C sed -e 's/^TovanMailPath=.*\r$/TovanMailPath=mail\r/' "$2/Dunvel.ini" >"$1/Dunvel.ini"
  printf '[SaveDir]\r\nCsvSaveDir=.\r\n' >>"$1/Dunvel.ini"
}
