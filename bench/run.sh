#!/usr/bin/env bash
# Converter benchmark: builds vektops in Release, generates a description of
# 100 diagrams with 100,000 drawing commands (bench/generate.py) and times,
# best of three wall-clock runs each:
#   vektops   converting the description into PostScript;
#   floor     reading the description and writing as many bytes as vektops
#             writes (the I/O the conversion cannot avoid);
#   pic       groff -p -Tps on the same drawing written for pic.
# Then the peak memory of vektops at 50, 100 and 200 diagrams, which should
# stay flat: the converter holds one diagram at a time.
#
# With VEKTOPS_BASELINE set to another vektops binary (an older build, say),
# that binary is timed in the same run as well and its output compared with
# this build's byte by byte, so that a change can be measured against the
# code before it on an equally loaded machine.
#
# Usage: bench/run.sh [runs]      (from anywhere; needs cmake, python3, groff,
#                                  and /usr/bin/time for the memory figures)
set -euo pipefail

runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
work="$build/bench"

# Warnings are the business of the normal build; g++ 12 at -O3 also warns
# where there is nothing to fix (-Wrestrict on std::string assignment).
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEK_WERROR=OFF &&
       cmake --build "$build" -j8 --target vektops; } > "$build/bench-build.log" 2>&1; then
  tail -30 "$build/bench-build.log" >&2
  echo "bench: the Release build failed; see $build/bench-build.log" >&2
  exit 1
fi
vektops="$build/vektops"

mkdir -p "$work"
cd "$work"
python3 "$root/bench/generate.py" --out-dir . --diagrams 100 --commands 1000 --name bench

now() { date +%s.%N; }

# best_of "label" command...: runs the command $runs times, prints the best
# wall-clock time in seconds.
best_of() {
  local best="" start end t
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    "$@"
    end=$(now)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    if [[ -z "$best" ]] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then
      best=$t
    fi
  done
  echo "$best"
}

convert() { "$vektops" bench.vek > vektops.log; }
baseline="${VEKTOPS_BASELINE:-}"
convert_baseline() {
  # The document is named after its description: the baseline converts a
  # copy in a folder of its own, so that both documents have the same name.
  (cd baseline && "$baseline" bench.vek > vektops.log)
}
floor() {
  cat bench.vek > /dev/null
  head -c "$ps_size" /dev/zero > floor.out
}
pic() { groff -p -Tps bench.pic > bench_pic.ps 2> pic.log; }

convert
ps_size=$(stat -c %s bench.ps)
if grep -q "Error on line" vektops.log; then
  echo "vektops reported errors on the benchmark; see $work/vektops.log" >&2
  exit 1
fi

if [[ -n "$baseline" ]]; then
  baseline=$(realpath "$baseline")
  mkdir -p baseline
  cp bench.vek baseline/
  # A fixed creation date, so that the documents can be compared.
  SOURCE_DATE_EPOCH=0 convert
  SOURCE_DATE_EPOCH=0 convert_baseline
  if ! cmp -s bench.ps baseline/bench.ps; then
    echo "bench: the baseline writes another document than this build" \
      "($work/bench.ps, $work/baseline/bench.ps)" >&2
    exit 1
  fi
  t_baseline=$(best_of convert_baseline)
fi
t_vektops=$(best_of convert)
t_floor=$(best_of floor)
if command -v groff > /dev/null; then
  t_pic=$(best_of pic)
else
  t_pic=""
fi

echo
echo "Benchmark: 100 diagrams, 100000 drawing commands"
echo "  input  $(stat -c %s bench.vek) bytes (bench.vek), $(stat -c %s bench.pic) bytes (bench.pic)"
echo "  output $ps_size bytes (bench.ps)"
echo "  best of $runs, wall clock:"
printf "    vektops          %8.3f s\n" "$t_vektops"
if [[ -n "$baseline" ]]; then
  printf "    baseline         %8.3f s   (%s)\n" "$t_baseline" "$baseline"
fi
printf "    I/O floor        %8.3f s\n" "$t_floor"
if [[ -n "$t_pic" ]]; then
  printf "    groff -p -Tps    %8.3f s\n" "$t_pic"
fi
awk -v v="$t_vektops" -v f="$t_floor" 'BEGIN { printf "    vektops / floor  %8.1f\n", v / f }'
if [[ -n "$baseline" ]]; then
  awk -v b="$t_baseline" -v f="$t_floor" 'BEGIN { printf "    baseline / floor %8.1f\n", b / f }'
  awk -v b="$t_baseline" -v v="$t_vektops" 'BEGIN { printf "    baseline / vektops %6.1f\n", b / v }'
fi
if [[ -n "$t_pic" ]]; then
  awk -v v="$t_vektops" -v p="$t_pic" 'BEGIN { printf "    vektops / pic    %8.2f\n", v / p }'
fi

if [[ -x /usr/bin/time ]]; then
  echo "  peak memory of vektops (maximum resident set size):"
  for n in 50 100 200; do
    python3 "$root/bench/generate.py" --out-dir . --diagrams "$n" --commands 1000 \
      --name "mem$n" > /dev/null
    /usr/bin/time -v "$vektops" "mem$n.vek" > "mem$n.log" 2> "mem$n.time"
    kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "mem$n.time")
    printf "    %3d diagrams     %8d kB\n" "$n" "$kb"
  done
else
  echo "  (no /usr/bin/time: install the Debian package 'time' for the memory figures)"
fi
