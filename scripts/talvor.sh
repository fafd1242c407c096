#!/usr/bin/env bash
# Installs what talvor needs, builds it into build/bin/talvor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${TALVOR_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DTOOLKIT_BUILD_TESTS=OFF -DTOOLKIT_BUILD_TESMIRA=OFF \
  -DTOOLKIT_BUILD_BENCH=OFF >/dev/null
cmake --build build --target talvor >/dev/null
exec build/bin/talvor
