#!/usr/bin/env bash
# Converts every example and test fixture with two vektops binaries and
# compares documents and console texts byte by byte. Each conversion runs in
# a copy of the description's folder, so that includes resolve as usual.
#
# Usage: bench/compare.sh NEW_VEKTOPS BASELINE_VEKTOPS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
new=$(realpath "$1")
old=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
count=0
for vek in "$root"/examples/*.vek "$root"/tests/data/*/*.vek; do
  folder=$(dirname "$vek")
  name=$(basename "$vek" .vek)
  for side in new old; do
    mkdir -p "$work/$side"
    rm -rf "$work/$side/src"
    cp -r "$folder" "$work/$side/src"
    binary=$new
    [[ $side == old ]] && binary=$old
    (cd "$work/$side/src" && SOURCE_DATE_EPOCH=0 "$binary" "$name.vek" > "$name.console" 2>&1 || true)
  done
  for kind in ps console; do
    a="$work/new/src/$name.$kind"
    b="$work/old/src/$name.$kind"
    if [[ -e $a || -e $b ]] && ! cmp -s "$a" "$b"; then
      echo "differs: $vek ($kind)"
      status=1
    fi
  done
  count=$((count + 1))
done
echo "compared $count descriptions"
exit $status
