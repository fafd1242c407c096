#!/usr/bin/env bash
# Installs the Python package of a build into a temporary prefix and imports
# it from there with the interpreter it was built for, from another folder,
# with PYTHONPATH naming only the folder the install chose for that prefix.
# Arguments: BUILD_DIR PYTHON
set -euo pipefail
build_dir=$1 python=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/eoscore-python.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build_dir" --component python --prefix "$work/prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install --component python"; }
version=$("$python" -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
site_dir=$work/prefix/lib/python$version/dist-packages
for f in __init__.py plot.py __main__.py _build.py _eoscore.pyi py.typed; do
  [ -f "$site_dir/eoscore/$f" ] || fail "not installed: lib/python$version/dist-packages/eoscore/$f"
done

cd "$work"
PYTHONPATH=$site_dir "$python" - "$site_dir" <<'PY' || fail "the installed package does not work"
import os, sys
import eoscore
assert os.path.dirname(eoscore.__file__) == os.path.join(sys.argv[1], "eoscore"), eoscore.__file__
m = eoscore.Model("bm3", Vo=46.56, Ko=296.0, Kp=4.2)
assert abs(m.pressure(m.volume(10.0)) - 10.0) < 1e-12
import eoscore.plot  # matplotlib is there for this interpreter
assert eoscore.__version__ == "5.0", eoscore.__version__
PY
echo "installed into lib/python$version/dist-packages and imported"
