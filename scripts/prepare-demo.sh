#!/bin/bash
# Prepares the demo folder BUILD/demo: a copy of the program and a Dunvel.ini
# made from examples/Dunvel.ini, with the example mails as the mail folder and
# the demo folder itself as the ledger folder, so that the demo never writes
# into the user's documents. A ledger file left by an earlier demo run stays.
#
# usage: scripts/prepare-demo.sh BUILD-FOLDER
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
demo=$build/demo
examples=$repo/examples
mkdir -p "$demo"
cp -f "$build/app/qt/Dunvel" "$demo/Dunvel"

# The settings file holds CP932 byte texts; paths that have no CP932 form stay as they are.
to_cp932() { iconv -f UTF-8 -t CP932 <<<"$1" 2>/dev/null || printf '%s\n' "$1"; }
examples_bytes=$(to_cp932 "$examples")
demo_bytes=$(to_cp932 "$demo")

ini=$demo/Dunvel.ini
if [[ -f $examples/Dunvel.ini ]]; then
  # Every CsvSaveDir of the example is replaced by the demo folder.
  # The paths go in through the environment: awk -v would undo backslashes.
  EXAMPLES_BYTES=$examples_bytes DEMO_BYTES=$demo_bytes LC_ALL=C awk '
    # Replaces every placeholder, taking the path as plain bytes.
    function expand(text,    at, out) {
      out = ""
      while ((at = index(text, "@EXAMPLES_DIR@")) > 0) {
        out = out substr(text, 1, at - 1) examples
        text = substr(text, at + length("@EXAMPLES_DIR@"))
      }
      return out text
    }
    BEGIN { eol = "\r\n"; done = 0; examples = ENVIRON["EXAMPLES_BYTES"]; demo = ENVIRON["DEMO_BYTES"] }
    {
      line = $0; sub(/\r$/, "", line)
      line = expand(line)
      if (line ~ /^[ \t]*\[/) {
        section = tolower(line); gsub(/[ \t\[\]]/, "", section)
        printf "%s%s", line, eol
        if (section == "savedir" && !done) { printf "CsvSaveDir=%s%s", demo, eol; done = 1 }
        next
      }
      if (section == "savedir" && tolower(line) ~ /^[ \t]*csvsavedir[ \t]*=/) next
      printf "%s%s", line, eol
    }
    END { if (!done) printf "[SaveDir]%sCsvSaveDir=%s%s", eol, demo, eol }
  ' "$examples/Dunvel.ini" >"$ini"
else
  echo "note: examples/Dunvel.ini is missing; the demo starts with an empty ledger" >&2
  printf '[SaveDir]\r\nCsvSaveDir=%s\r\n' "$demo_bytes" >"$ini"
  if [[ -d $examples ]]; then
    printf '[FileSearch]\r\nTovanMailPath=%s\r\n' "$examples_bytes" >>"$ini"
  fi
fi
echo "Demo folder: $demo"
