#!/bin/bash
# The style checks CI runs: clang-format over every C++ file of the
# repository (the file .clang-format), and clang-tidy (the file .clang-tidy)
# over the program's own sources, with the compile commands of a build folder.
#
# usage: scripts/check-style.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

echo "clang-format: every C++ file"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "clang-tidy: the program's sources"
sources=$(jq -r '.[].file' "$build/compile_commands.json" |
  grep -E "^$PWD/(app|ledger|ledgerfile|mailimport|platform|settings)/")
# clang-tidy counts the warnings it hid on stderr; only findings are shown.
status=0
xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet <<<"$sources" 2>/dev/null || status=$?
exit "$status"
