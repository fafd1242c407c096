#!/usr/bin/env bash
# A plain configure of the sources on a machine without GoogleTest, Qt 6 or
# Google Benchmark (hidden from CMake here) works, and leaves the tests, the
# calculator and the benchmarks off.
# Arguments: SOURCE_DIR CMAKE
set -euo pipefail
source_dir=$1 cmake=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/eoscore-configure.XXXXXX")
trap 'rm -rf "$work"' EXIT
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if ! "$cmake" -S "$source_dir" -B "$work/build" "${generator[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
     -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "FAILED: configuring without GoogleTest, Qt 6 and Google Benchmark" >&2
  exit 1
fi
for option in TOOLKIT_BUILD_TESTS TOOLKIT_BUILD_TESMIRA TOOLKIT_BUILD_BENCH; do
  grep -q "^$option:BOOL=OFF$" "$work/build/CMakeCache.txt" || { echo "FAILED: $option is not OFF" >&2; exit 1; }
done
echo "configured without GoogleTest, Qt 6 and Google Benchmark"
