#!/usr/bin/env bash
# The console fit's figures beside those of an earlier commit, measured in
# one run: time (fit-bench: the engine alone and FIT with its report, the two
# programs taking turns, see against_commit.sh) and instructions executed
# (fit-instructions of both under callgrind).
#   bash bench/fit_ratios.sh COMMIT
# BUILD_DIR names this build (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: bash bench/fit_ratios.sh COMMIT" >&2; exit 2; }
build=${BUILD_DIR:-build}

echo "Time, median of the runs:"
output=$(bash bench/against_commit.sh "$1" fit-bench '^BM_(Engine|FitWithReport)$')
printf '%s\n' "$output" | sed '$d'
reference=$(printf '%s\n' "$output" | tail -n 1)

command -v valgrind >/dev/null || { echo "valgrind is not installed: no instruction counts"; exit 0; }
cmake --build "$build" --target fit-instructions >/dev/null
cmake --build "$reference" --target fit-instructions >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Instructions per fit of each path dumped by fit-instructions (20 runs each).
count() {
  rm -f "$out"/cg.out*
  valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$1" >/dev/null 2>"$out/valgrind.log"
  for f in "$out"/cg.out.*; do
    echo "$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")|$(sed -n 's/^totals: //p' "$f")"
  done
}
count "$build/bin/fit-instructions" >"$out/this"
count "$reference/bin/fit-instructions" >"$out/commit"
echo "Instructions (callgrind), per fit:"
awk -F'|' 'FNR == NR { mine[$1] = $2 / 20; next } { theirs[$1] = $2 / 20 }
  END {
    split("engine|fit with report", paths, "|")
    for (i = 1; i <= 2; ++i) {
      p = paths[i]
      if (p in mine && p in theirs)
        printf "  %-20s %10d against %10d: %.3f\n", p ":", mine[p], theirs[p], mine[p] / theirs[p]
    }
  }' "$out/this" "$out/commit"
