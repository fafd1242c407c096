#!/usr/bin/env bash
# Instructions executed, as callgrind counts them, by talvor next to a
# reference talvor (another build, for example of an older commit), on the
# session benchmark's answers: the whole scripted session, EXIT only, and
# within the session the FIT command with its report and the PVCAL command.
# Usage: bench/session_bench/instructions.sh TALVOR REFERENCE_TALVOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
talvor=$(realpath "$1")
reference=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/pv100.dat" "$work/"
cd "$work"

# instructions PROGRAM ANSWERS [FUNCTION]: the program's instructions on the
# answers, or those of one function and all it calls.
instructions() {
  local collect=()
  [ $# -ge 3 ] && collect=(--collect-atstart=no "--toggle-collect=$3")
  rm -f table.txt session.log
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "${collect[@]}" "$1" \
    <"$here/$2" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

row() {
  local what=$1
  shift
  local r n
  r=$(instructions "$reference" "$@")
  n=$(instructions "$talvor" "$@")
  awk -v r="$r" -v n="$n" -v what="$what" \
    'BEGIN { printf "%-34s %12d -> %12d instructions, ratio %.3f\n", what, r, n, n / r }'
}

row "scripted session" session_input.txt
row "EXIT only" exit_input.txt
row "FIT with its report" session_input.txt 'talvor::fitCommand*'
row "PVCAL of 1001 lines" session_input.txt 'talvor::pvcalCommand*'
