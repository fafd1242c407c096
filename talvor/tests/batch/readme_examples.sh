#!/usr/bin/env bash
# Runs the command-line examples of the README's talvor fit / talvor eval
# section and checks that the program still prints what the README shows.
# A shown line "..." ends the check of that command's output; a shown line
# ending in "..." is compared up to there. Numbers may differ from those
# shown by 1e-11 relative, the text around them not at all: values printed to
# 17 digits pass through libm's pow, exp and log, whose last bit differs
# between machines, and a fit takes such differences up, magnified by its
# conditioning.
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

# same SHOWN PRINTED PREFIX(0/1): the printed line is the shown one (or, with
# PREFIX, begins with it), its numbers within the bound.
same() {
  awk -v shown="$1" -v printed="$2" -v prefix="$3" -v bound=1e-11 'BEGIN {
    number = "^[0-9]+([.][0-9]*)?([eE][-+]?[0-9]+)?"
    a = shown; b = printed
    while (length(a) > 0 && length(b) > 0) {
      if (match(a, number)) {
        x = substr(a, 1, RLENGTH) + 0; a = substr(a, RLENGTH + 1)
        if (!match(b, number)) exit 1
        y = substr(b, 1, RLENGTH) + 0; b = substr(b, RLENGTH + 1)
        d = x > y ? x - y : y - x
        if (d > bound * (x > y ? x : y)) exit 1
      } else {
        if (substr(a, 1, 1) != substr(b, 1, 1)) exit 1
        a = substr(a, 2); b = substr(b, 2)
      }
    }
    exit !(length(a) == 0 && (prefix || length(b) == 0))
  }'
}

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
      same "${line%...}" "${got[i]:-}" 1 && continue
    elif same "$line" "${got[i]:-}" 0; then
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
