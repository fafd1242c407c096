#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each one briefly,
# starting from its committed seed corpus (fuzz/corpus/<target>/, never
# changed by the run). The targets run side by side for FUZZ_SECONDS each
# (default 60), with the fixed random seed FUZZ_SEED (default 1) so that a
# run repeats the last one's inputs as far as it gets. Any crash, sanitizer
# report, hang or broken check fails the script; the input that caused it is
# kept in build-fuzz/artifacts/. An input counts as a hang after 30 s: with the
# sanitizers, each VDP answer whose integral does not converge takes a few
# seconds of bounded work, and one input can type several of them.
#
# A longer run of one target by hand:
#   build-fuzz/fuzz/fuzz_talvor_session -timeout=30 -dict=fuzz/talvor_session.dict \
#     -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus/talvor_session fuzz/corpus/talvor_session
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/packages.sh
ensure_packages clang-14 libclang-rt-14-dev cmake ninja-build qt6-base-dev libcli11-dev nlohmann-json3-dev

seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
# A tree configured with another compiler starts afresh: CMake would drop
# the options given here when it switches compilers in an existing cache.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*=.*clang++-14$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOOLKIT_FUZZ=ON -DTOOLKIT_BUILD_TESTS=OFF -DTOOLKIT_BUILD_BENCH=OFF -DTOOLKIT_BUILD_TESMIRA=ON >/dev/null

targets=(layout_input data_file talvor_session calculator_replay fit_files standards_file batch_command_line)
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  "$build/fuzz/fuzz_$t" -seed="$seed" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$root/fuzz/$t.dict" -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1 \
    "$corpus" "$root/fuzz/corpus/$t" >"$build/fuzz-$t.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for k in "${!targets[@]}"; do
  t=${targets[$k]}
  if wait "${pids[$k]}"; then
    passed=$((passed + 1))
    echo "fuzz_$t: $(grep -E '^Done [0-9]+ runs' "$build/fuzz-$t.log" || echo 'done')"
  else
    failed=$((failed + 1))
    echo "fuzz_$t: FAILED; the end of its log ($build/fuzz-$t.log):"
    tail -n 40 "$build/fuzz-$t.log"
  fi
done
echo "fuzz-smoke: $passed of ${#targets[@]} fuzz targets ran clean"
[ "$failed" -eq 0 ]
