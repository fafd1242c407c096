#!/usr/bin/env bash
# Runs the tests of the batch commands and of the files they read and write
# under limits of the operating system: an address-space limit (ulimit -v)
# and a file-size limit (ulimit -f), so that a program that aborts or is
# killed under them, or leaves a partial file, fails here. The tests set
# tighter limits of their own on the programs they run; these bound the
# whole run. Uses the tree that scripts/test.sh built (BUILD_DIR, default
# build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${BUILD_DIR:-build}")
[ -f "$build/CTestTestfile.cmake" ] || { echo "limits-test: no build in $build; run scripts/test.sh first" >&2; exit 1; }
# 4 GiB of address space and 1 GiB per file (ulimit counts KiB); the tests'
# own fixtures stay below both.
ulimit -v $((4 * 1024 * 1024))
ulimit -f $((1024 * 1024))
echo "=== batch tests under ulimit -v $(ulimit -v) -f $(ulimit -f)"
# Each test program runs in its folder, as CTest runs it.
(cd eosdata && "$build/tests/eosdata_tests" --gtest_brief=1)
(cd talvor && "$build/tests/talvor_batch_tests" --gtest_brief=1)
ctest --test-dir "$build" --output-on-failure -j 4 -R '^talvor_batch\.'
