#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds the example program
# examples/library_fit against the installed eoscore package
# (find_package(eoscore)) and runs it on the Nishihara et al. (2005)
# stishovite data: the fit must give the published third-order
# Birch-Murnaghan values, V0 46.56(1), K0 296(5), K' 4.2(4), as the
# console's FIT does to every printed digit.
# Arguments: BUILD_DIR EXAMPLES_DIR CXX [FLAGS]
# FLAGS (may be empty) are added to the example's compile and link lines.
set -euo pipefail
build_dir=$1 examples=$2 cxx=$3 flags=${4:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/eoscore-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$examples/library_fit" -B "$work/example" "${generator[@]}" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; fail "configuring the example"; }
cmake --build "$work/example" >"$work/build.log" ||
  { cat "$work/build.log" >&2; fail "building the example"; }
"$work/example/library_fit" "$examples/stishovite_nishihara2005_300K.csv" >"$work/fit.out" ||
  { cat "$work/fit.out"; fail "library_fit"; }
cat "$work/fit.out"

status=0
expect() {  # PATTERN: a whole line of the output matches the extended regular expression
  grep -qxE -- "$1" "$work/fit.out" || { echo "no line matches: '$1'"; status=1; }
}
expect 'Birch-Murnaghan, third order, 10 points, unit weights: converged in [0-9]+ cycles?'
expect '  Vo = 46\.5566 \+- 0\.0113'
expect '  Ko = 296\.1158 \+- 4\.6742'
expect '  Kp = 4\.2403 \+- 0\.4418'
# BM3 with these parameters reaches 5 GPa at V = 45.80334 (bisection, in Python)
expect '  V\(5 GPa\) = 45\.8033 \+- 0\.0[0-9]{3}'
exit $status
