#!/usr/bin/env bash
# Runs the command-line examples of the README's talvor fit / talvor eval
# section and checks that the program still prints what the README shows.
# A shown line "..." ends the check of that command's output; a shown line
# ending in "..." is compared up to there.
set -euo pipefail
program=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/examples" "$work/examples"
cd "$work"

failures=0
command=""
expected=()

check() {
  [ -n "$command" ] || return 0
  local actual
  actual=$(eval "${command/build\/bin\/talvor/$program}" 2>&1) || true
  mapfile -t got <<<"$actual"
  local i line
  for ((i = 0; i < ${#expected[@]}; i++)); do
    line=${expected[i]}
    if [ "$line" = "..." ]; then return 0; fi
    if [[ "$line" == *... ]]; then
      [[ "${got[i]:-}" == "${line%...}"* ]] && continue
    elif [ "${got[i]:-}" = "$line" ]; then
      continue
    fi
    echo "README example: $command"
    echo "  line $((i + 1)) shown:   |$line|"
    echo "  line $((i + 1)) printed: |${got[i]:-}|"
    failures=$((failures + 1))
    return 0
  done
  if [ "${#got[@]}" -gt "${#expected[@]}" ] && [ -n "$actual" ]; then
    echo "README example: $command prints more than the README shows"
    failures=$((failures + 1))
  fi
}

inSection=0
inBlock=0
while IFS= read -r line; do
  if [[ "$line" == "## Fitting from the command line"* ]]; then inSection=1; continue; fi
  [[ $inSection -eq 1 && "$line" == "## "* ]] && break
  [ $inSection -eq 1 ] || continue
  if [[ "$line" == '```'* ]]; then
    if [ $inBlock -eq 1 ]; then check; command=""; expected=(); fi
    inBlock=$((1 - inBlock))
    continue
  fi
  [ $inBlock -eq 1 ] || continue
  if [[ "$line" == '$ '* ]]; then
    check
    command=${line#'$ '}
    expected=()
  elif [ -n "$command" ]; then
    expected+=("$line")
  fi
done <"$root/README.md"

[ $failures -eq 0 ] || exit 1
echo "README examples of talvor fit and talvor eval: as shown"
