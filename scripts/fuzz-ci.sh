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
# The language server's target (its protocol input) runs for its own,
# shorter time: its inputs are small and its analyses are the converter's,
# which the other targets fuzz already.
#   scripts/fuzz-ci.sh [seconds per target, default 45] [seconds for fuzz_vek_lsp, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
lsp_seconds=${2:-30}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEK_FUZZ=ON >/dev/null
targets="vektops vekdraw export preview vek_lsp"
cmake --build build/fuzz -j"$jobs" $(for t in $targets; do echo --target "fuzz_$t"; done)
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=0
for target in $targets; do
  time=$seconds
  dict=tests/fuzz/vek.dict
  if [ "$target" = vek_lsp ]; then
    time=$lsp_seconds
    dict=tests/fuzz/vek_lsp.dict
  fi
echo "=== fuzz_$target for ${time} s ==="
  artifacts="build/fuzz/artifacts/$target"
  found=$(mktemp -d)
  rm -rf "$artifacts" && mkdir -p "$artifacts"
  # New inputs go to a scratch folder; the seed corpus is only read.
  if ! build/fuzz/fuzz_"$target" -max_total_time="$time" -timeout=20 -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 -dict="$dict" \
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
