#!/usr/bin/env bash
# Runs the example session of the README (examples/stishovite_fit.input) in a
# scratch folder and checks the fitted EoS that it reports and stores, so that
# the README's numbers stay true.
# Arguments: TALVOR EXAMPLES_DIR
set -euo pipefail
talvor=$1 examples=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/talvor-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$examples/stishovite_nishihara2005.dat" "$work/"
cd "$work"
"$talvor" <"$examples/stishovite_fit.input" >console.out

status=0
expect() {  # FILE LINE: LINE must appear in FILE as a whole line
  grep -qxF -- "$2" "$1" || { echo "missing from $1: '$2'"; status=1; }
}
expect console.out ' Vo    1        46.55657          0.00000          0.01127         0.000000'
expect console.out ' Ko    1       296.11577         -0.00000          4.67418        -0.000000'
expect console.out ' Kp    1         4.24031          0.00000          0.44182         0.000000'
# PARAM after UPDATE = y shows the refined EoS as the stored one.
expect console.out '          VALUE OF Ko    296.11577'
expect fit.log '    EQUATION FITTED WITH UNIT WEIGHTS FOR ALL DATA'
expect fit.log '   RESULTS FROM CYCLE  4'
exit $status
