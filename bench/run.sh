#!/bin/sh
# Builds the benchmarks, generates the data in a temporary folder and runs
# every comparison side by side, so that each figure is read beside the
# system's own limit for the same bytes on this machine in the same run.
#
#   bench/run.sh [SIZE ...]        sizes: mail files and ledger entries (default 10000 100000 1000000)
#
# Environment: BUILD (build folder, default build-bench), TMPDIR (where the
# data goes: check `df -i` for a million files), RUNS (timed runs, default 5),
# REPS (repetitions of each in-process stage, taken in random turn, default 3),
# DUNVEL_QT (ON builds and runs the grid painting benchmark, default ON),
# CORES (a CPU list, as taskset takes it: the start-up comparison's commands,
# the plain read's among them, run on those cores only; default all),
# WINE_BUILD (a build folder for the Windows build: when set, the configure
# preset "windows" with the benchmarks is built there and its start-up is
# measured under Wine beside a plain Win32 read of the same files; needs
# mingw-w64 and Wine as scripts/windows-test.sh installs them).
# Needs cmake, a C++20 compiler, libbenchmark-dev, hyperfine, python3 and
# /usr/bin/time (GNU time); Qt 6 for the grid benchmark.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$repo/build-bench}
runs=${RUNS:-5}
reps=${REPS:-3}
qt=${DUNVEL_QT:-ON}
sizes=${*:-10000 100000 1000000}
pin=${CORES:+taskset -c $CORES }

# The configure preset "bench": a release build with the benchmarks.
(cd "$repo" && cmake --preset bench -B "$build" -DDUNVEL_QT="$qt" >/dev/null)
targets="dunvel-bench-data dunvel-headless dunvel-read-files dunvel-stage-bench"
[ "$qt" = ON ] && targets="$targets dunvel-grid-bench"
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j2 >/dev/null
bin=$build/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/dunvel-run-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# The Windows build: the two whole-process programs, cross-built, run under
# Wine in a prefix of its own and a Japanese locale (code page 932), as
# scripts/windows-test.sh runs the tests. One Wine server stays up for all
# runs, so that no run pays for starting it.
wine_build=${WINE_BUILD:-}
if [ -n "$wine_build" ]; then
  case $wine_build in /*) ;; *) wine_build=$PWD/$wine_build ;; esac
  (cd "$repo" && cmake --preset windows -B "$wine_build" -DDUNVEL_BENCH=ON >/dev/null)
  cmake --build "$wine_build" --target dunvel-headless dunvel-read-files -j2 >/dev/null
  wbin=$wine_build/bench
  export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  wineboot --init >/dev/null 2>&1
  wineserver -w
  mkdir -p "$work/locale"
  localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8"
  japanese="env LOCPATH=$work/locale LC_ALL=ja_JP.UTF-8"
  $japanese wineserver -p
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
fi

# winpath PATH: the path as a Windows program under Wine names it (drive Z: is /).
winpath() {
  printf 'Z:%s' "$1" | tr / '\\'
}

# median RESULT.json: the median seconds of each command, then their ratio (first / second).
medians() {
  python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
m = [x["median"] for x in r]
print("  medians: " + ", ".join("%.4f s" % v for v in m) + ("; ratio %.2f" % (m[0] / m[1]) if len(m) > 1 else ""))
' "$1"
}

for n in $sizes; do
  data=$work/d$n
  echo "== $n mail files, $n-entry ledger file"
  "$bin/dunvel-bench-data" "$data" "$n" "$n"
  cp "$data/Dunvel.csv" "$work/seed.csv"
  echo "  ledger file read: $(wc -c <"$data/Dunvel.csv") bytes; mail folder: $(du -sb "$data/mail" | cut -f1) bytes"

  echo "-- start-up beside the plain read of the same files (one after the other), the batched read, cat${CORES:+, on cores $CORES}"
  files="$data/Dunvel.ini $data/Dunvel.csv $data/mail"
  "$repo/bench/interleave.py" "$runs" \
    "$pin$bin/dunvel-read-files $files" \
    "$pin$bin/dunvel-read-files --batched $files" \
    "$pin$bin/dunvel-headless --show-only $data/Dunvel" \
    "${pin}sh -c 'find $data -type f -exec cat {} + >/dev/null'"

  echo "-- start-up and close beside reading the same files and writing and flushing the ledger"
  "$bin/dunvel-headless" "$data/Dunvel"
  cp "$data/Dunvel.csv" "$work/written.csv"
  echo "  ledger file written: $(wc -c <"$work/written.csv") bytes"
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/whole.json" \
    --prepare "cp $work/seed.csv $data/Dunvel.csv" \
    "$bin/dunvel-headless $data/Dunvel" \
    "sh -c 'find $data -type f -exec cat {} + >/dev/null; dd if=$work/written.csv of=$work/copy.csv bs=1M conv=fsync status=none'" \
    >/dev/null
  medians "$work/whole.json"

  echo "-- peak memory of start-up and close"
  cp "$work/seed.csv" "$data/Dunvel.csv"
  /usr/bin/time -f "  peak %M KiB, %e s" "$bin/dunvel-headless" "$data/Dunvel"
  if [ -n "$wine_build" ]; then
    echo "-- the Windows build under Wine: start-up beside the plain Win32 read of the same files, and an empty start"
    # Its settings file in a folder of its own, naming the same ledger file
    # and mail folder in their Windows form.
    cp "$work/seed.csv" "$data/Dunvel.csv"
    mkdir -p "$work/win$n"
    python3 -c '
import re, sys
source, target, data = sys.argv[1:]
folder = ("Z:" + data.replace("/", "\\")).encode()
text = open(source, "rb").read()
text = re.sub(rb"(?m)^TovanMailPath=[^\r\n]*", lambda m: b"TovanMailPath=" + folder + b"\\mail", text)
text = re.sub(rb"(?m)^CsvSaveDir=[^\r\n]*", lambda m: b"CsvSaveDir=" + folder, text)
open(target, "wb").write(text)
' "$data/Dunvel.ini" "$work/win$n/Dunvel.ini" "$data"
    ini=$(winpath "$work/win$n/Dunvel.ini")
    $japanese "$repo/bench/interleave.py" "$runs" \
      "wine $wbin/dunvel-read-files.exe '$ini' '$(winpath "$data/Dunvel.csv")' '$(winpath "$data/mail")'" \
      "wine $wbin/dunvel-headless.exe --show-only '$(winpath "$work/win$n/Dunvel")'" \
      "wine $wbin/dunvel-read-files.exe '$ini'"
  fi
  rm -rf "$data" "$work/seed.csv" "$work/written.csv" "$work/copy.csv" "$work/win$n"
done

echo "== stages, each beside the system's limit for the same bytes (in-process)"
filter=$(for n in $sizes; do printf '/%s/|/%s/|' "$n" "$((n * 2))"; done)
TMPDIR=$work "$bin/dunvel-stage-bench" --benchmark_filter="${filter%|}" \
  --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '^(Benchmark|[A-Za-z]+.*_median)'

if [ "$qt" = ON ]; then
  echo "== the grid widget and keeping the marks, 200,000 rows, offscreen (MarkSession: the longest pause)"
  QT_QPA_PLATFORM=offscreen TMPDIR=$work "$bin/dunvel-grid-bench" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^(Benchmark|(Grid|Mark).*_median)'
fi
