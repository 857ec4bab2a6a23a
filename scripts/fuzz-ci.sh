#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time on its seed
# corpus tests/fuzz/<target>/. Any crash, leak, hang or sanitizer report
# fails the run; its input is copied into the seed corpus, so that it stays
# as a regression input once the fault is mended, and kept in
# build/fuzz/artifacts/<target>/ as well.
# The targets: the converter (vektops), the viewer (vekdraw), the export in
# every format with each file read back (export) and the page preview with
# its inputs and saves (preview). The caches the drawing libraries keep for
# the life of the process are no leaks (scripts/lsan-suppressions.txt).
#   scripts/fuzz-ci.sh [seconds per target, default 45]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_FUZZ=ON >/dev/null
targets="vektops vekdraw export preview"
cmake --build build/fuzz -j"$jobs" $(for t in $targets; do echo --target "fuzz_$t"; done)
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=0
for target in $targets; do
  echo "=== fuzz_$target for ${seconds} s ==="
  artifacts="build/fuzz/artifacts/$target"
  found=$(mktemp -d)
  rm -rf "$artifacts" && mkdir -p "$artifacts"
  # New inputs go to a scratch folder; the seed corpus is only read.
  if ! build/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 -dict=tests/fuzz/vek.dict \
      -artifact_prefix="$artifacts/" "$found" "tests/fuzz/$target"; then
    failed=1
    for input in "$artifacts"/*; do
      [ -f "$input" ] || continue
      echo "fuzz_$target: kept $(basename "$input") in tests/fuzz/$target/"
      cp "$input" "tests/fuzz/$target/"
    done
  fi
  rm -rf "$found"
done
if [ "$failed" -ne 0 ]; then
  echo "=== fuzzing found a fault ==="
  exit 1
fi
echo "=== fuzzing clean ==="
