#!/usr/bin/env bash
# Renders each manual page given as argument with man -l and fails on any
# warning from the formatter. Exits 77 (skipped) when man is not installed.
set -uo pipefail
if ! command -v man >/dev/null; then
  echo "man is not installed: skipped"
  exit 77
fi
status=0
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)
  if [ -n "$warnings" ]; then
    echo "$page: warnings from the formatter:"
    echo "$warnings"
    status=1
  elif [ "$rendered" -lt 20 ]; then
    echo "$page: rendered to only $rendered lines"
    status=1
  else
    echo "$page: $rendered lines, no warnings"
  fi
done
exit $status
