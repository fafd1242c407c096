#!/usr/bin/env bash
# Installs what the whole build needs, builds everything into build/ and runs
# every test. Warnings are errors when CI=true.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${TEST_PACKAGES[@]}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -G Ninja -DTOOLKIT_BUILD_TESTS=ON -DTOOLKIT_BUILD_TESMIRA=ON \
  -DTOOLKIT_BUILD_BENCH=ON -DTOOLKIT_WERROR=$werror
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
