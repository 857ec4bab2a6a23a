#!/usr/bin/env bash
# Converter benchmark. Builds vektops and the I/O floor (bench/io_floor.cc)
# in Release, generates books with bench/generate.py and prints, best of
# `runs` wall-clock runs each:
#   vektops    converting the 100-diagram book of 100,000 drawing commands;
#   floor      io_floor: reads the description whole, writes as many bytes
#              as the document has to a new file in the same folder, fsyncs
#              it and renames it over the previous one -- the durable I/O
#              that a conversion cannot avoid;
#   pic        groff -p -Tps on the same drawing written for pic;
#   pdf, png   vektops exporting the 100-diagram book as PDF (-o bench.pdf)
#              and as PNG pages at 150 dpi (-o bench.png);
#   1000-book  the 1,000-diagram book (1,000,000 commands): linear in size
#              when it takes 10 times the 100-diagram book;
#   start-up   vektops on a one-line description against cat of the file.
# Then the peak memory (maximum resident set size) of one diagram of
# 1,000,000 line commands and of 20,000 diagrams of 10 lines, and the
# viewer's figures from bench/screen_bench: its drawing of one diagram of
# 2,000 primitives against Ghostscript's render of the page, and its
# snapshot (palette PNG) against the 24-bit RGB snapshot it replaced.
#
# With VEKTOPS_BASELINE set to another vektops binary (an older build, say),
# that binary is timed in the same run as well, and every book's document is
# compared with this build's byte by byte, so that a change is measured
# against the code before it on an equally loaded machine.
#
# Usage: bench/run.sh [runs]      (from anywhere; needs cmake, python3, groff,
#                                  /usr/bin/time for the memory figures and
#                                  gs for the viewer's)
set -euo pipefail

runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
work="$build/bench"

# Warnings are the business of the normal build; g++ 12 at -O3 also warns
# where there is nothing to fix (-Wrestrict on std::string assignment).
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEK_WERROR=OFF &&
       cmake --build "$build" -j8 --target vektops io_floor screen_bench; } > "$build/bench-build.log" 2>&1; then
  tail -30 "$build/bench-build.log" >&2
  echo "bench: the Release build failed; see $build/bench-build.log" >&2
  exit 1
fi
vektops="$build/vektops"
io_floor="$build/io_floor"
baseline="${VEKTOPS_BASELINE:-}"
[[ -n "$baseline" ]] && baseline=$(realpath "$baseline")

mkdir -p "$work" "$work/baseline"
cd "$work"
generate() { python3 "$root/bench/generate.py" --out-dir . "$@" > /dev/null; }
generate --diagrams 100 --commands 1000 --name bench
generate --diagrams 1000 --commands 1000 --name book1000
generate --diagrams 1 --commands 1000000 --lines-only --name onediagram
generate --diagrams 20000 --commands 10 --lines-only --name manydiagrams
printf 'VekFile\n' > oneline.vek

now() { date +%s.%N; }

# best_of command...: runs the command $runs times, prints the best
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

convert() { "$vektops" "$1.vek" > "$1.log"; }
# The document is named after its description: the baseline converts a copy
# in a folder of its own, so that both documents have the same name.
convert_baseline() { (cd baseline && "$baseline" "$1.vek" > "$1.log"); }
floor() { "$io_floor" bench.vek floor.ps "$ps_size"; }
pic() { groff -p -Tps bench.pic > bench_pic.ps 2> pic.log; }
startup() { "$vektops" oneline.vek > oneline.log || true; }
cat_oneline() { cat oneline.vek > /dev/null; }
export_pdf() { "$vektops" bench.vek -o bench.pdf > pdf.log; }
export_png() { "$vektops" bench.vek -o bench.png -dpi=150 > png.log; }

for book in bench book1000 onediagram manydiagrams; do
  # A fixed creation date, so that the documents can be compared.
  SOURCE_DATE_EPOCH=0 convert "$book"
  if grep -q "Error on line" "$book.log"; then
    echo "vektops reported errors on $book; see $work/$book.log" >&2
    exit 1
  fi
  if [[ -n "$baseline" ]]; then
    cp "$book.vek" baseline/
    SOURCE_DATE_EPOCH=0 convert_baseline "$book"
    if ! cmp -s "$book.ps" "baseline/$book.ps"; then
      echo "bench: the baseline writes another document than this build" \
        "($work/$book.ps, $work/baseline/$book.ps)" >&2
      exit 1
    fi
  fi
done
ps_size=$(stat -c %s bench.ps)

t_vektops=$(best_of convert bench)
t_floor=$(best_of floor)
[[ -n "$baseline" ]] && t_baseline=$(best_of convert_baseline bench)
t_pic=""
command -v groff > /dev/null && t_pic=$(best_of pic)
t_pdf=$(best_of export_pdf)
t_png=$(best_of export_png)
png_pages=$(ls bench-*.png 2> /dev/null | wc -l)
t_book=$(best_of convert book1000)
[[ -n "$baseline" ]] && t_book_baseline=$(best_of convert_baseline book1000)
t_startup=$(best_of startup)
t_cat=$(best_of cat_oneline)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
echo
echo "Benchmark: 100 diagrams, 100000 drawing commands"
echo "  input  $(stat -c %s bench.vek) bytes (bench.vek), $(stat -c %s bench.pic) bytes (bench.pic)"
echo "  output $ps_size bytes (bench.ps)"
echo "  best of $runs, wall clock:"
printf "    vektops            %8.3f s\n" "$t_vektops"
if [[ -n "$baseline" ]]; then
  printf "    baseline           %8.3f s   (%s)\n" "$t_baseline" "$baseline"
fi
printf "    durable I/O floor  %8.3f s   (read, write, fsync, rename)\n" "$t_floor"
printf "    vektops / floor    %8s\n" "$(ratio "$t_vektops" "$t_floor")"
if [[ -n "$baseline" ]]; then
  printf "    baseline / floor   %8s\n" "$(ratio "$t_baseline" "$t_floor")"
  printf "    baseline / vektops %8s\n" "$(ratio "$t_baseline" "$t_vektops")"
fi
if [[ -n "$t_pic" ]]; then
  printf "    groff -p -Tps      %8.3f s\n" "$t_pic"
  awk -v v="$t_vektops" -v p="$t_pic" 'BEGIN { printf "    vektops / pic      %8.2f\n", v / p }'
fi
printf "    vektops -o .pdf    %8.3f s   (%s x PostScript; %s bytes)\n" "$t_pdf" \
  "$(ratio "$t_pdf" "$t_vektops")" "$(stat -c %s bench.pdf)"
printf "    vektops -o .png    %8.3f s   (%s x PostScript; %s pages at 150 dpi)\n" "$t_png" \
  "$(ratio "$t_png" "$t_vektops")" "$png_pages"
echo "  1000 diagrams, 1000000 drawing commands ($(stat -c %s book1000.ps) bytes):"
printf "    vektops            %8.3f s   (%s x the 100-diagram book)\n" "$t_book" \
  "$(ratio "$t_book" "$t_vektops")"
if [[ -n "$baseline" ]]; then
  printf "    baseline           %8.3f s\n" "$t_book_baseline"
fi
echo "  start-up on a one-line description:"
printf "    vektops            %8.4f s\n" "$t_startup"
printf "    cat                %8.4f s   (vektops / cat %s)\n" "$t_cat" \
  "$(ratio "$t_startup" "$t_cat")"

peak_kb() {
  /usr/bin/time -v "$@" > /dev/null 2> peak.time
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' peak.time
}
if [[ -x /usr/bin/time ]]; then
  echo "  peak memory (maximum resident set size):"
  for book in onediagram manydiagrams; do
    case $book in
      onediagram) what="1 diagram of 1000000 lines" ;;
      manydiagrams) what="20000 diagrams of 10 lines" ;;
    esac
    line=$(printf "    %-27s vektops %7d kB" "$what" "$(peak_kb "$vektops" "$book.vek")")
    if [[ -n "$baseline" ]]; then
      line+=$(cd baseline && printf "   baseline %7d kB" "$(peak_kb "$baseline" "$book.vek")")
    fi
    echo "$line"
  done
else
  echo "  (no /usr/bin/time: install the Debian package 'time' for the memory figures)"
fi
echo "  viewer (bench/screen_bench, median of $((runs * 3)) runs):"
"$build/screen_bench" $((runs * 3)) | sed 's/^/    /'
if [[ -n "$baseline" ]]; then
  echo "  documents of all four books byte-identical to the baseline's"
fi
