#!/usr/bin/env bash
# Validates the desktop entry given as argument; any error, warning or hint
# fails. Exits 77 (skipped) when desktop-file-validate is not installed.
set -uo pipefail
if ! command -v desktop-file-validate >/dev/null; then
  echo "desktop-file-validate is not installed: skipped"
  exit 77
fi
report=$(desktop-file-validate "$1" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "$1: valid"
