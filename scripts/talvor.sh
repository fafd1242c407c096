#!/usr/bin/env bash
# Installs what talvor needs, builds it into build/bin/talvor and starts it.
# The build is quiet when it works; when it fails, its messages (the
# compiler's errors) are shown and the script ends with the build's status.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${TALVOR_PACKAGES[@]}"

# Runs a build step with its output kept; when it fails, shows the output
# without Ninja's progress lines, so that the compiler's errors stand out.
quietly() {
  local output status=0
  output=$("$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output" | grep -v '^\[[0-9]*/[0-9]*\] ' >&2 || true
    echo "talvor.sh: the build failed (status $status): $*" >&2
    exit "$status"
  fi
}

# A build/ configured before (by scripts/test.sh, say) keeps its options and
# its tests: only talvor is brought up to date in it. A new one holds talvor
# alone.
if [ ! -f build/CMakeCache.txt ]; then
  quietly cmake -S . -B build -G Ninja -DTOOLKIT_BUILD_TESTS=OFF -DTOOLKIT_BUILD_TESMIRA=OFF \
    -DTOOLKIT_BUILD_BENCH=OFF
fi
quietly cmake --build build --target talvor
exec build/bin/talvor
