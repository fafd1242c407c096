#!/usr/bin/env bash
# Builds the web page with emscripten: build-web/eos.html, one file that
# holds everything (opens from file://), and build-web/index.html with its
# eos.js, eos.wasm, eos.css and scripts beside it (for a static server).
# Installs what it needs (emscripten, node, npm) when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${WEB_PACKAGES[@]}"
# Debian's emscripten finds its acorn among the packages of Debian's node.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
top=$PWD
out=$top/build-web
# The plotting library, from the committed lock file.
if [ ! -d web/node_modules ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
# emscripten's cache of system libraries: Debian's own where it may be
# written, else one in the user's cache folder (built once, a few minutes).
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
  export EM_CACHE=$HOME/.cache/emscripten
  mkdir -p "$EM_CACHE"
fi
emcmake cmake -S web -B "$out/obj" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOOLKIT_WERROR="${TOOLKIT_WERROR:-OFF}" >/dev/null
cmake --build "$out/obj" -j "${WEB_JOBS:-6}"
/usr/bin/env node web/assemble.mjs "$out/obj" "$out"
echo "Built $out/eos.html (one file) and $out/index.html (for a server)"
