#!/bin/bash
# The fit's figures as ratios measured in one run: time (fit-bench, the
# engine alone and FIT with its report, each next to the console's engine as
# it was) and instructions executed (fit-instructions under callgrind).
#   bash bench/fit_ratios.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench="$build/bin/fit-bench"
counter="$build/bin/fit-instructions"

echo "Time, median of 10 repetitions, interleaved:"
"$bench" --benchmark_filter='^BM_(Reference)?(Engine|FitWithReport)$' --benchmark_repetitions=10 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
t = {b["run_name"]: b["real_time"] / 1e3 for b in json.load(sys.stdin)["benchmarks"]
     if b.get("aggregate_name") == "median"}
for label, new, old in (("engine alone", "BM_Engine", "BM_ReferenceEngine"),
                        ("FIT with its report", "BM_FitWithReport", "BM_ReferenceFitWithReport")):
    print("  %-22s %8.1f us against %8.1f us: %.3f" % (label + ":", t[new], t[old], t[new] / t[old]))
'

command -v valgrind > /dev/null || { echo "valgrind is not installed: no instruction counts"; exit 0; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$counter" > /dev/null 2> "$out/valgrind.log"
echo "Instructions (callgrind), per fit:"
for f in "$out"/cg.out.*; do
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
  total=$(sed -n 's/^totals: //p' "$f")
  echo "$name|$total"
done | awk -F'|' '{ ir[$1] = $2 / 20 }
  END {
    printf "  engine alone:          %10d against %10d: %.3f\n", ir["engine"], ir["reference engine"], ir["engine"] / ir["reference engine"]
    printf "  FIT with its report:   %10d against %10d: %.3f\n", ir["fit with report"], ir["reference fit with report"], ir["fit with report"] / ir["reference fit with report"]
  }'
