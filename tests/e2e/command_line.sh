#!/bin/bash
# --version and --help as a user types them: each prints its text on the
# standard output and the program ends with exit code 0 at once, with no
# display to open a window on, without writing a ledger file and without
# anything on the standard error. Run for the Linux program directly and for
# Dunvel.exe through Wine (a launcher before the program).
#
# usage: command_line.sh VERSION OUTPUT-FOLDER [LAUNCHER...] PROGRAM
set -euo pipefail

version=$1
output=$2
shift 2
mkdir -p "$output"
work=$(mktemp -d "${TMPDIR:-/tmp}/dunvel-command-line-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A copy of the program whose settings file sends the ledger into the
# scratch folder, where any start-up or close would leave it.
program=${*: -1}
name=$(basename "$program")
mkdir -p "$work/app" "$work/home"
cp "$program" "$work/app/$name"
printf '[SaveDir]\r\nCsvSaveDir=.\r\n' >"$work/app/${name%.exe}.ini"
launcher=("${@:1:$#-1}")
# Windows programs print CR LF.
eol=$'\n'
[[ $name == *.exe ]] && eol=$'\r\n'

# run LABEL ARGUMENTS...: runs the program with the arguments, no display and
# the home in the scratch folder; its output is kept as OUTPUT/PROGRAM-LABEL.txt.
run() {
  local label=$1 status=0
  shift
  (cd "$work/app" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
    timeout 60 "${launcher[@]}" "./$name" "$@") >"$work/out" 2>"$work/err" || status=$?
  [[ $status == 0 ]] || fail "$name $*: exit code $status: $(cat "$work/err")"
  [[ ! -s $work/err ]] || fail "$name $*: wrote to the standard error: $(cat "$work/err")"
  [[ -z $(find "$work" -name Dunvel.csv) ]] || fail "$name $*: wrote a ledger: $(find "$work" -name Dunvel.csv)"
  # The Linux program writes nothing into the home folder; Wine keeps files of its own there.
  [[ $name == *.exe || -z $(ls -A "$work/home") ]] || fail "$name $*: wrote into the home: $(ls -A "$work/home")"
  cp "$work/out" "$output/$name-$label.txt"
}

run version --version
cmp "$work/out" <(printf 'Dunvel %s%s' "$version" "$eol") ||
  fail "--version printed: $(od -c "$work/out" | head -3)"

run help --help
[[ $(head -n1 "$work/out") == "Usage: dunvel [--version | --help]${eol%$'\n'}" ]] ||
  fail "--help printed: $(head -n2 "$work/out" | od -c | head)"
grep -q -- '--version  print the version and exit' "$work/out" || fail "--help does not list --version"
[[ $(wc -l <"$work/out") -gt 10 ]] || fail "--help printed only: $(cat "$work/out")"
if [[ $eol == $'\r\n' ]]; then
  [[ $(grep -c $'\r$' "$work/out") == $(wc -l <"$work/out") ]] || fail "--help lines do not end in CR LF"
fi

# Another argument first changes nothing; the first question decides.
run mixed ledger.csv --help --version
[[ $(head -n1 "$work/out") == Usage:* ]] || fail "--help after another argument was not answered"
echo "command line: --version and --help answered by $name without a window"
