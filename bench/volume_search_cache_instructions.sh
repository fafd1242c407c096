#!/usr/bin/env bash
# Instructions executed, as callgrind counts them, by PVCAL's table of 1001
# lines and by VDP's four integrals, each next to the path it replaces, and
# their ratios. Usage: bench/volume_search_cache_instructions.sh [BUILD_DIR]
set -euo pipefail
program=${1:-build}/bin/volume-search-cache-bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Instructions of one function (and all it calls) in a single run of each path.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$out/$1" --collect-atstart=no \
    --toggle-collect="*$1*" "$program" --instructions 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

for pair in "tableBeforeTheCache tableOfPvcal PVCAL table of 1001 lines" \
            "integralsBeforeTheCache integralsOfVdp VDP, four integrals"; do
  read -r before now what <<<"$pair"
  b=$(instructions "$before")
  n=$(instructions "$now")
  awk -v b="$b" -v n="$n" -v what="$what" \
    'BEGIN { printf "%-28s %12d -> %12d instructions, ratio %.3f\n", what, b, n, n / b }'
done
