#!/usr/bin/env bash
# Times the benchmarks of one program of this build beside the same
# benchmarks built from an earlier commit, in one run: the two programs take
# turns, REPEAT times each (default 10), and each benchmark that both have is
# given as the ratio of the medians of its times (this build / the commit's).
#   bash bench/against_commit.sh COMMIT PROGRAM [FILTER]
#   bash bench/against_commit.sh 7e76a1d layout-bench
#   bash bench/against_commit.sh HEAD~5 fit-bench '^BM_(Engine|FitWithReport)$'
# The commit's tree (from `git archive`, nothing checked out) is built with
# this build's build type into build-at-COMMIT/, which later runs reuse.
# BUILD_DIR names this build (default build/). Prints the path of the
# commit's build on its last line, for scripts that run more of it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
commit=$1 program=$2 filter=${3:-.}
build=${BUILD_DIR:-build}
repeat=${REPEAT:-10}
sha=$(git rev-parse --short=12 "$commit^{commit}")
reference=build-at-$sha

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ ! -f "$reference/CMakeCache.txt" ]; then
  rm -rf "$reference"
  mkdir -p "$reference/source"
  git archive "$sha" | tar -x -C "$reference/source"
  cmake -S "$reference/source" -B "$reference" -G Ninja -DCMAKE_BUILD_TYPE="${build_type:-RelWithDebInfo}" \
    -DTOOLKIT_BUILD_TESTS=OFF -DTOOLKIT_BUILD_TESMIRA=OFF -DTOOLKIT_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$reference" --target "$program" >/dev/null
cmake --build "$build" --target "$program" >/dev/null

runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
for i in $(seq "$repeat"); do
  for side in this commit; do
    binary=$build/bin/$program
    [ "$side" = commit ] && binary=$reference/bin/$program
    "$binary" --benchmark_filter="$filter" --benchmark_out="$runs/$side-$i.json" \
      --benchmark_out_format=json >/dev/null 2>&1
  done
done

lscpu | sed -n 's/^Model name: */CPU: /p'
/usr/bin/python3 - "$runs" "$sha" <<'EOF'
import glob, json, statistics, sys
runs, sha = sys.argv[1], sys.argv[2]
def medians(side):
    times = {}
    for path in sorted(glob.glob(f"{runs}/{side}-*.json")):
        for b in json.load(open(path))["benchmarks"]:
            if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred"):
                times.setdefault(b["name"], []).append(b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]])
    return {name: statistics.median(t) for name, t in times.items()}
this, commit = medians("this"), medians("commit")
names = [n for n in this if n in commit]
width = max([len(n) for n in names] + [9])
print(f"{'benchmark':<{width}}  {'this build':>12}  {sha:>12}  ratio")
for n in names:
    print(f"{n:<{width}}  {this[n]:>10.0f}ns  {commit[n]:>10.0f}ns  {this[n] / commit[n]:.3f}")
for n in this:
    if n not in commit: print(f"{n}: not in {sha}")
EOF
echo "$reference"
