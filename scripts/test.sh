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
# The web page: built with emscripten, then its tests in headless Chromium
# against the talvor just built (and the published data sets beside the
# repository, where there are some).
TOOLKIT_WERROR=$werror bash scripts/web.sh
data_dirs=""
[ -d ../shared/data ] && data_dirs=$(cd ../shared/data && pwd)
TALVOR=$PWD/build/bin/talvor EOS_DATA_DIRS=$data_dirs \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider web/tests
