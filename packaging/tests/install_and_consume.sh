#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that every installed file
# is where a user expects it, then builds and runs a separate project against
# the installed library, once through find_package(eoscore) and once through
# pkg-config.
# Arguments: BUILD_DIR CONSUMER_SOURCE LIBDIR WITH_CALCULATOR(0/1) CXX [FLAGS]
# FLAGS (may be empty) are added to the consumer's compile and link lines.
set -euo pipefail
build_dir=$1 consumer_source=$2 libdir=$3 with_calculator=$4 cxx=$5 flags=${6:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/eoscore-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

expected=(
  bin/talvor
  "$libdir"/libeoscore.a
  include/eoscore/eoscore.h
  "$libdir"/cmake/eoscore/eoscoreConfig.cmake
  "$libdir"/cmake/eoscore/eoscoreConfigVersion.cmake
  "$libdir"/cmake/eoscore/eoscoreTargets.cmake
  "$libdir"/pkgconfig/eoscore.pc
  share/man/man1/talvor.1
  share/eoscore/pressure_standards.json
)
if [ "$with_calculator" = 1 ]; then
  expected+=(bin/tesmira share/man/man1/tesmira.1 share/applications/tesmira.desktop
             share/icons/hicolor/scalable/apps/tesmira.svg)
fi
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/talvor" ] || fail "bin/talvor is not executable"

# The installed program runs from anywhere: banner, then EXIT ends it.
(cd "$work" && printf 'exit\n' | "$prefix/bin/talvor" >talvor.out) || fail "installed talvor"
grep -q 'TALVOR V5.0' "$work/talvor.out" || fail "installed talvor printed no banner"
# Its pressure standards are compiled in; the installed table reads back as a standards file.
(cd "$work" && "$prefix/bin/talvor" pressure --standard Au-Fei2007 --volume 60 \
   --standards-file "$prefix/share/eoscore/pressure_standards.json" >pressure.out 2>pressure.err) ||
  fail "installed talvor pressure"
grep -q '^P,V,T' "$work/pressure.out" || fail "installed talvor pressure printed no table"

# A CMake project of its own, finding the package under the prefix only.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$consumer_source" -B "$work/consumer" "${generator[@]}" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; fail "configuring the consumer project"; }
cmake --build "$work/consumer" >"$work/build.log" ||
  { cat "$work/build.log" >&2; fail "building the consumer project"; }
"$work/consumer/eos_table" >"$work/table.out" || fail "eos_table (find_package) did not find its volumes"
grep -q "V/Vo" "$work/table.out" || fail "eos_table printed no table"

# The same program through pkg-config, when it is there.
if command -v pkg-config >/dev/null; then
  export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
  pc_output=$(pkg-config --cflags --libs eoscore) || fail "pkg-config does not know eoscore"
  # pkg-config writes a blank inside a path as "\ ": read (without -r) splits
  # the words at the other blanks and keeps those, as a shell would.
  # shellcheck disable=SC2162
  read -a pc_flags <<<"$pc_output"
  # shellcheck disable=SC2086  # the extra flags are separate words
  "$cxx" -std=c++20 $flags "$consumer_source/main.cpp" -o "$work/eos_table_pc" "${pc_flags[@]}" ||
    fail "building the consumer with pkg-config"
  "$work/eos_table_pc" >/dev/null || fail "eos_table (pkg-config) did not find its volumes"
  [ "$(pkg-config --modversion eoscore)" = 5.0 ] || fail "pkg-config version"
else
  echo "pkg-config not found: the pkg-config build was not tried"
fi
echo "installed into a temporary prefix; consumer built and ran"
