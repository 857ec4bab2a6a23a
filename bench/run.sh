#!/usr/bin/env bash
# Converter benchmark. Builds vektops and the I/O floor (bench/io_floor.cc)
# in Release, generates books with bench/generate.py and prints, best of
# `runs` wall-clock runs each:
#   vektops    converting the 100-diagram book of 100,000 drawing commands;
#   floor      io_floor: reads the description in one read, writes as many bytes
#              as the document has to a new file in the same folder, fsyncs
#              it and renames it over the previous one -- the durable I/O
#              that a conversion cannot avoid;
#   pic        groff -p -Tps on the same drawing written for pic;
#   pdf, png   vektops exporting the 100-diagram book as PDF (-o bench.pdf)
#              and as PNG pages at 150 dpi (-o bench.png);
#   ps2pdf     the route the PDF export competes with: vektops, then
#              ps2pdf of the PostScript document (100- and 1,000-diagram
#              books);
#   1000-book  the 1,000-diagram book (1,000,000 commands): linear in size
#              when it takes 10 times the 100-diagram book;
#   start-up   vektops on a one-line description against cat of the file;
#   routes     each format beside the route through the PostScript document
#              for the 100- and 1,000-diagram books, on all cores and under
#              taskset -c 0,1: PNG against gs -sDEVICE=png16m -r150, PDF
#              against ps2pdf, SVG against ps2pdf and pdftocairo -svg, the
#              PostScript conversion against the I/O floor of its book; and
#              the PNG files' bytes beside Ghostscript's anti-aliased ones.
# Then the peak memory (maximum resident set size) of one diagram of
# 1,000,000 line commands and of 20,000 diagrams of 10 lines, and the
# viewer's figures from bench/screen_bench: its drawing of one diagram of
# 2,000 primitives against Ghostscript's render of the page, and its
# snapshot (palette PNG) against the 24-bit RGB snapshot it replaced.
# Last, two tables of the export formats:
#   formats    seconds and peak memory (maximum resident set size, MB of
#              1024 kB) of PostScript, PDF, PNG and SVG, one run each, for
#              the 100-diagram book, the 5,000-diagram book (5,000,000
#              commands) and one diagram of 1,000,000 lines;
#   linearity  the PNG export (-o x.png) of one diagram of 10,000, 100,000
#              and 1,000,000 lines, best of `runs`, with the ratio to the
#              10,000-line figure and the verdict "linear" when each tenfold
#              step costs at most 15 times as much.
# Every run of these two tables is stopped after BENCH_TIMEOUT seconds
# (default 300) and then reads "timeout".
#
# With VEKTOPS_BASELINE set to another vektops binary (an older build, say),
# that binary is timed in the same run as well, and every book's document is
# compared with this build's byte by byte, so that a change is measured
# against the code before it on an equally loaded machine. The two export
# tables measure it the same way, in columns beside this build's.
#
# Generated books stay in build/release/bench; a book is written again only
# when its parameters or bench/generate.py changed.
#
# Usage: bench/run.sh [--quick] [runs]
#   runs       how many times each timed figure is measured (default 3)
#   --quick    (or BENCH_QUICK=1) leaves out the 5,000-diagram book, the
#              longest part, so that the run ends in a few minutes
# From anywhere; needs cmake, python3, groff, timeout, /usr/bin/time for the
# memory figures (Debian package time), gs for the viewer's and gs, ps2pdf and
# pdftocairo (poppler-utils) for the routes.
set -euo pipefail

# The rest is one command that bash reads whole before it runs it, so that
# editing this file or checking out another version during a long run does
# not disturb the run.
{
usage() { sed -n '/^# Usage:/,/^set -euo/{ /^set/d; s/^# \{0,1\}//; p; }' "$0"; }

quick=${BENCH_QUICK:-}
[[ $quick == 0 ]] && quick=""
runs=3
for argument in "$@"; do
  case $argument in
    --quick) quick=1 ;;
    -h | --help) usage; exit 0 ;;
    *)
      if [[ ! $argument =~ ^[1-9][0-9]*$ ]]; then
        echo "bench: runs wants a positive whole number, not '$argument'" >&2
        usage >&2
        exit 2
      fi
      runs=$argument ;;
  esac
done
limit=${BENCH_TIMEOUT:-300}
if [[ ! $limit =~ ^[1-9][0-9]*$ ]]; then
  echo "bench: BENCH_TIMEOUT wants a positive number of seconds, not '$limit'" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
work="$build/bench"

# Warnings are the business of the normal build; g++ 12 at -O3 also warns
# where there is nothing to fix (-Wrestrict on std::string assignment).
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEK_WERROR=OFF &&
       cmake --build "$build" -j8 --target vektops vek_export_module io_floor screen_bench; } > "$build/bench-build.log" 2>&1; then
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
# generate NAME ARGUMENT...: writes the book NAME.vek (and NAME.pic unless
# --no-pic) with bench/generate.py, unless the files of an earlier run are
# there with the same arguments and generator. NAME.params holds both; it is
# removed before and written after a successful generation, so that an
# interrupted one is not taken for a finished one.
generator_sum=$(sha1sum < "$root/bench/generate.py" | cut -d' ' -f1)
generate() {
  local name=$1
  shift
  local want="$* generator $generator_sum"
  local files=("$name.vek")
  [[ " $* " == *" --no-pic "* ]] || files+=("$name.pic")
  local cached=1 file
  for file in "${files[@]}"; do
    [[ -f $file ]] || cached=""
  done
  if [[ -n $cached && -f $name.params && $(< "$name.params") == "$want" ]]; then
    return 0
  fi
  rm -f "$name.params"
  python3 "$root/bench/generate.py" --out-dir . --name "$name" "$@" > /dev/null
  printf '%s\n' "$want" > "$name.params"
}
generate bench --diagrams 100 --commands 1000
generate book1000 --diagrams 1000 --commands 1000 --no-pic
generate onediagram --diagrams 1 --commands 1000000 --lines-only --no-pic
generate manydiagrams --diagrams 20000 --commands 10 --lines-only --no-pic
generate lines10k --diagrams 1 --commands 10000 --lines-only --no-pic
generate lines100k --diagrams 1 --commands 100000 --lines-only --no-pic
books=(bench book1000 onediagram manydiagrams lines10k lines100k)
if [[ -z $quick ]]; then
  generate book5000 --diagrams 5000 --commands 1000 --no-pic
  books+=(book5000)
fi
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
# export_pdf_of BOOK and the route it competes with: the PostScript
# conversion, then Ghostscript's ps2pdf of the document.
export_pdf_of() { "$vektops" "$1.vek" -o "$1.pdf" > "$1-pdf.log"; }
route_pdf() { convert "$1" && ps2pdf "$1.ps" "$1-route.pdf"; }
startup_baseline() { (cd baseline && "$baseline" oneline.vek > oneline.log) || true; }
export_pdf_baseline() { (cd baseline && "$baseline" bench.vek -o bench.pdf > pdf.log); }
export_png_baseline() { (cd baseline && "$baseline" bench.vek -o bench.png -dpi=150 > png.log); }

# The baseline reads its own name for each description: a hard link where
# the file system allows one (the 5,000-diagram book is large), else a copy.
link_to_baseline() {
  [[ "baseline/$1" -ef "$1" ]] || ln -f "$1" "baseline/$1" 2> /dev/null || cp "$1" baseline/
}

for book in "${books[@]}"; do
  # A fixed creation date, so that the documents can be compared.
  SOURCE_DATE_EPOCH=0 convert "$book"
  if grep -q "Error on line" "$book.log"; then
    echo "vektops reported errors on $book; see $work/$book.log" >&2
    exit 1
  fi
  if [[ -n "$baseline" ]]; then
    link_to_baseline "$book.vek"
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
t_route=""
command -v ps2pdf > /dev/null && t_route=$(best_of route_pdf bench)
t_png=$(best_of export_png)
# An older baseline may not export at all (a binary without -o writes its
# PostScript document and ends well): its figures count only when it wrote
# the files.
baseline_pdf=""
baseline_png=""
if [[ -n "$baseline" ]]; then
  rm -f baseline/bench.pdf baseline/bench-*.png
  t_pdf_baseline=$(best_of export_pdf_baseline)
  [[ -s baseline/bench.pdf ]] && baseline_pdf=1
  t_png_baseline=$(best_of export_png_baseline)
  compgen -G "baseline/bench-*.png" > /dev/null && baseline_png=1
fi
png_pages=$(ls bench-*.png 2> /dev/null | wc -l)
t_book=$(best_of convert book1000)
t_book_pdf=$(best_of export_pdf_of book1000)
t_book_route=""
command -v ps2pdf > /dev/null && t_book_route=$(best_of route_pdf book1000)
[[ -n "$baseline" ]] && t_book_baseline=$(best_of convert_baseline book1000)
t_startup=$(best_of startup)
t_cat=$(best_of cat_oneline)
if [[ -n "$baseline" ]]; then
  link_to_baseline oneline.vek
  t_startup_baseline=$(best_of startup_baseline)
fi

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
if [[ -n "$t_route" ]]; then
  printf "    vektops && ps2pdf  %8.3f s   (vektops -o .pdf / this route %s)\n" "$t_route" \
    "$(ratio "$t_pdf" "$t_route")"
fi
printf "    vektops -o .png    %8.3f s   (%s x PostScript; %s pages at 150 dpi)\n" "$t_png" \
  "$(ratio "$t_png" "$t_vektops")" "$png_pages"
if [[ -n "$baseline_pdf" ]]; then
  printf "    baseline -o .pdf   %8.3f s   (baseline / vektops %s)\n" "$t_pdf_baseline" \
    "$(ratio "$t_pdf_baseline" "$t_pdf")"
elif [[ -n "$baseline" ]]; then
  echo "    baseline -o .pdf   (wrote no bench.pdf: left out)"
fi
if [[ -n "$baseline_png" ]]; then
  printf "    baseline -o .png   %8.3f s   (baseline / vektops %s)\n" "$t_png_baseline" \
    "$(ratio "$t_png_baseline" "$t_png")"
elif [[ -n "$baseline" ]]; then
  echo "    baseline -o .png   (wrote no bench-N.png: left out)"
fi
echo "  1000 diagrams, 1000000 drawing commands ($(stat -c %s book1000.ps) bytes):"
printf "    vektops            %8.3f s   (%s x the 100-diagram book)\n" "$t_book" \
  "$(ratio "$t_book" "$t_vektops")"
if [[ -n "$baseline" ]]; then
  printf "    baseline           %8.3f s\n" "$t_book_baseline"
fi
printf "    vektops -o .pdf    %8.3f s   (%s x PostScript; %s bytes)\n" "$t_book_pdf" \
  "$(ratio "$t_book_pdf" "$t_book")" "$(stat -c %s book1000.pdf)"
if [[ -n "$t_book_route" ]]; then
  printf "    vektops && ps2pdf  %8.3f s   (vektops -o .pdf / this route %s)\n" "$t_book_route" \
    "$(ratio "$t_book_pdf" "$t_book_route")"
fi
echo "  start-up on a one-line description:"
printf "    vektops            %8.4f s\n" "$t_startup"
printf "    cat                %8.4f s   (vektops / cat %s)\n" "$t_cat" \
  "$(ratio "$t_startup" "$t_cat")"
if [[ -n "$baseline" ]]; then
  printf "    baseline           %8.4f s   (baseline / cat %s)\n" "$t_startup_baseline" \
    "$(ratio "$t_startup_baseline" "$t_cat")"
fi

# The routes: each export beside the way to the same files through the
# PostScript document and Debian's tools (Ghostscript, poppler), and the
# PostScript conversion beside the I/O floor of its own book; best of $runs,
# on all cores and on two (taskset -c 0,1). Every command of a route runs
# under ${pin[@]}, the taskset of the column.
pin=()
ps_of() { "${pin[@]}" "$vektops" "$1.vek" > "$1.log"; }
route_ps_ours() { ps_of "$1"; }
route_ps_floor() { "${pin[@]}" "$io_floor" "$1.vek" "routes/$1-floor.ps" "$(stat -c %s "$1.ps")"; }
route_png_ours() { "${pin[@]}" "$vektops" "$1.vek" -o "routes/$1.png" > routes/log; }
route_png_gs() {
  ps_of "$1" && "${pin[@]}" gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r150 \
    -sOutputFile="routes/$1-gs-%d.png" "$1.ps"
}
route_pdf_ours() { "${pin[@]}" "$vektops" "$1.vek" -o "routes/$1.pdf" > routes/log; }
route_pdf_ps2pdf() { ps_of "$1" && "${pin[@]}" ps2pdf "$1.ps" "routes/$1-ps2pdf.pdf"; }
route_svg_ours() { "${pin[@]}" "$vektops" "$1.vek" -o "routes/$1.svg" > routes/log; }
route_svg_poppler() {
  ps_of "$1" && "${pin[@]}" ps2pdf "$1.ps" "routes/$1-route.pdf" &&
    "${pin[@]}" pdftocairo -svg "routes/$1-route.pdf" "routes/$1-route.svg"
}
have_routes=1
for tool in gs ps2pdf pdftocairo; do
  command -v "$tool" > /dev/null || have_routes=""
done
two_cores=""
command -v taskset > /dev/null && taskset -c 0,1 true 2> /dev/null && two_cores=1
# route_line WHAT FORMAT ROUTE BOOK: vektops against the route, on all cores
# and on two; "ahead" when vektops is faster.
route_line() {
  local what=$1 format=$2 route=$3 book=$4 a b line
  rm -rf routes && mkdir routes
  pin=()
  a=$(best_of "route_${format}_ours" "$book")
  b=$(best_of "route_${format}_$route" "$book")
  line=$(printf "    %-35s %8.3f %8.3f %6s" "$what" "$a" "$b" "$(ratio "$b" "$a")")
  if [[ -n $two_cores ]]; then
    pin=(taskset -c 0,1)
    a=$(best_of "route_${format}_ours" "$book")
    b=$(best_of "route_${format}_$route" "$book")
    pin=()
    line+=$(printf "   %8.3f %8.3f %6s" "$a" "$b" "$(ratio "$b" "$a")")
  fi
  rm -rf routes
  echo "$line"
}
if [[ -n $have_routes ]]; then
  echo "  routes, best of $runs (route / vektops above 1: vektops ahead):"
  header=$(printf "    %-35s %8s %8s %6s" "" vektops route ratio)
  [[ -n $two_cores ]] && header+=$(printf "   %8s %8s %6s" "2 cores" route ratio)
  echo "$header"
  for book in bench book1000; do
    case $book in
      bench) size="100" ;;
      book1000) size="1000" ;;
    esac
    route_line "$size PS, I/O floor" ps floor "$book"
    route_line "$size PNG, PS + gs png16m" png gs "$book"
    route_line "$size PDF, PS + ps2pdf" pdf ps2pdf "$book"
    route_line "$size SVG, PS + ps2pdf + pdftocairo" svg poppler "$book"
  done
  # The PNG files beside Ghostscript's anti-aliased pictures of the pages.
  rm -rf routes && mkdir routes
  route_png_ours bench
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r150 -dTextAlphaBits=4 \
    -dGraphicsAlphaBits=4 -sOutputFile="routes/aa-%d.png" bench.ps
  ours=$(cat routes/bench-*.png | wc -c)
  theirs=$(cat routes/aa-*.png | wc -c)
  printf "    PNG bytes of the 100-diagram book: vektops %d, gs anti-aliased %d (%s)\n" \
    "$ours" "$theirs" "$(ratio "$ours" "$theirs")"
  rm -rf routes
else
  echo "  (routes left out: they need gs, ps2pdf and pdftocairo)"
fi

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

have_time=""
[[ -x /usr/bin/time ]] && have_time=1
is_number() { [[ $1 =~ ^[0-9]+(\.[0-9]+)?$ ]]; }

# measure SIDE BOOK FORMAT: one run of this build (SIDE new, in the work
# folder) or of the baseline (SIDE old, in baseline/) on BOOK.vek: the
# PostScript document for FORMAT ps, else an export to out/BOOK.FORMAT
# (emptied before and removed after: 5,000 PNG pages are large). The run is
# stopped after $limit seconds. Sets m_seconds (wall clock) and m_peak (the
# maximum resident set size in MB of 1024 kB, "-" without /usr/bin/time),
# both "timeout" when the time ran out and "failed" when the run failed.
failures=0
rm -f failed-*.log baseline/failed-*.log
measure() {
  local side=$1 book=$2 format=$3
  local dir=$work binary=$vektops
  if [[ $side == old ]]; then
    dir=$work/baseline
    binary=$baseline
  fi
  local arguments=("$book.vek")
  [[ $format == ps ]] || arguments+=(-o "out/$book.$format")
  local meter=()
  [[ -n $have_time ]] && meter=(/usr/bin/time -f %M -o "$work/measure.time")
  rm -rf "$dir/out"
  mkdir "$dir/out"
  local start end status=0
  start=$(now)
  # --foreground: vektops stays in this process group and gets a ^C too.
  (cd "$dir" && exec "${meter[@]}" timeout --foreground -k 10 "$limit" \
     "$binary" "${arguments[@]}") > "$work/measure.log" 2>&1 || status=$?
  end=$(now)
  rm -rf "$dir/out"
  if ((status == 124 || status == 137)); then
    m_seconds=timeout
    m_peak=timeout
  elif ((status != 0)) || grep -q "Error on line" "$work/measure.log"; then
    m_seconds=failed
    m_peak=failed
    local log="$work/failed-$side-$book-$format.log"
    cp "$work/measure.log" "$log"
    echo "bench: $binary on $book.vek ($format) failed with status $status; see $log" >&2
    failures=$((failures + 1))
  else
    m_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    m_peak=-
    if [[ -n $have_time ]]; then
      m_peak=$(tail -n 1 "$work/measure.time" | awk '{ printf "%.1f", $1 / 1024 }')
    fi
  fi
}

# Results by "BOOK FORMAT SIDE".
declare -A seconds peak
record() {
  measure "$1" "$2" "$3"
  seconds["$2 $3 $1"]=$m_seconds
  peak["$2 $3 $1"]=$m_peak
}

# best_measure SIDE BOOK FORMAT: best of $runs runs, counting a result that
# is already there as the first; no further run once one timed out or failed.
best_measure() {
  local key="$2 $3 $1"
  local s=${seconds[$key]:-} p=${peak[$key]:-} n=0
  [[ -n $s ]] && n=1
  while ((n < runs)); do
    [[ -n $s ]] && ! is_number "$s" && break
    measure "$1" "$2" "$3"
    n=$((n + 1))
    if [[ -z $s ]]; then
      s=$m_seconds
      p=$m_peak
    elif ! is_number "$m_seconds"; then
      break
    elif awk -v t="$m_seconds" -v b="$s" 'BEGIN { exit !(t < b) }'; then
      s=$m_seconds
      p=$m_peak
    fi
  done
  seconds[$key]=$s
  peak[$key]=$p
}

cell() { # VALUE WIDTH DECIMALS: a figure right-aligned, or a word such as timeout
  if is_number "$1"; then printf "%*.*f" "$2" "$3" "$1"; else printf "%*s" "$2" "$1"; fi
}

echo "  formats, one run each (stopped after $limit s; peak = maximum resident set size):"
header=$(printf "    %-26s %-10s %9s %9s" book format seconds "peak MB")
[[ -n "$baseline" ]] && header+=$(printf "   %11s %9s" "baseline s" "peak MB")
echo "$header"
[[ -z $have_time ]] &&
  echo "    (no /usr/bin/time: install the Debian package 'time' for the peak figures)"
table_books=(bench book5000 onediagram)
for book in "${table_books[@]}"; do
  case $book in
    bench) what="100 diagrams x 1000" ;;
    book5000) what="5000 diagrams x 1000" ;;
    onediagram) what="1 diagram x 1000000 lines" ;;
  esac
  if [[ $book == book5000 && -n $quick ]]; then
    printf "    %-26s (left out: quick run)\n" "$what"
    continue
  fi
  [[ -n "$baseline" ]] && link_to_baseline "$book.vek"
  for format in ps pdf png svg; do
    case $format in
      ps) name=PostScript ;;
      *) name=${format^^} ;;
    esac
    record new "$book" "$format"
    line=$(printf "    %-26s %-10s %s %s" "$what" "$name" \
      "$(cell "$m_seconds" 9 3)" "$(cell "$m_peak" 9 1)")
    if [[ -n "$baseline" ]]; then
      record old "$book" "$format"
      line+=$(printf "   %s %s" "$(cell "$m_seconds" 11 3)" "$(cell "$m_peak" 9 1)")
    fi
    echo "$line"
  done
done

# verdict T10K T100K T1M: "linear" when each tenfold step costs at most 15
# times as much; a step that ran out of time is too dear when even the
# timeout is over 15 times the step before.
verdict() {
  local t=("$@") sizes=(10000 100000 1000000) steps=() i step
  for i in 0 1 2; do
    if ! is_number "${t[i]}"; then
      if ((i > 0)) && [[ ${t[i]} == timeout ]]; then
        step=$(ratio "$limit" "${t[i - 1]}")
        if awk -v s="$step" 'BEGIN { exit !(s > 15) }'; then
          echo "not linear: ${sizes[i]} lines ran out of the $limit s, over $step x ${sizes[i - 1]} lines"
        else
          echo "undecided: ${sizes[i]} lines ran out of the $limit s (only $step x ${sizes[i - 1]} lines); raise BENCH_TIMEOUT"
        fi
      else
        echo "undecided: ${sizes[i]} lines ${t[i]}"
      fi
      return
    fi
    ((i == 0)) && continue
    step=$(ratio "${t[i]}" "${t[i - 1]}")
    if awk -v s="$step" 'BEGIN { exit !(s > 15) }'; then
      echo "not linear: ${sizes[i]} lines cost $step x ${sizes[i - 1]} lines (at most 15 x a tenfold step)"
      return
    fi
    steps+=("$step")
  done
  echo "linear (tenfold steps cost ${steps[0]} x and ${steps[1]} x)"
}

echo "  PNG export of one diagram of lines (-o x.png), best of $runs:"
header=$(printf "    %-10s %9s %8s" lines seconds "/ 10k")
[[ -n "$baseline" ]] && header+=$(printf "   %11s %8s" "baseline s" "/ 10k")
echo "$header"
linearity_books=(lines10k lines100k onediagram)
lines_of=(10000 100000 1000000)
for side in new old; do
  [[ $side == old && -z "$baseline" ]] && continue
  for book in "${linearity_books[@]}"; do
    [[ $side == old ]] && link_to_baseline "$book.vek"
    best_measure "$side" "$book" png
  done
done
over_10k() { # T BASE: T / BASE when both are figures
  if is_number "$1" && is_number "$2"; then ratio "$1" "$2"; else echo "-"; fi
}
for i in 0 1 2; do
  book=${linearity_books[i]}
  s=${seconds["$book png new"]}
  line=$(printf "    %-10s %s %8s" "${lines_of[i]}" "$(cell "$s" 9 3)" \
    "$(over_10k "$s" "${seconds["lines10k png new"]}")")
  if [[ -n "$baseline" ]]; then
    s=${seconds["$book png old"]}
    line+=$(printf "   %s %8s" "$(cell "$s" 11 3)" \
      "$(over_10k "$s" "${seconds["lines10k png old"]}")")
  fi
  echo "$line"
done
times_of() { # SIDE: the three linearity figures
  local book
  for book in "${linearity_books[@]}"; do printf '%s\n' "${seconds["$book png $1"]}"; done
}
mapfile -t figures < <(times_of new)
echo "    vektops:  $(verdict "${figures[@]}")"
if [[ -n "$baseline" ]]; then
  mapfile -t figures < <(times_of old)
  echo "    baseline: $(verdict "${figures[@]}")"
fi

if [[ -n "$baseline" ]]; then
  echo "  documents of all ${#books[@]} books byte-identical to the baseline's"
fi
if ((failures > 0)); then
  echo "bench: $failures export runs failed (see the messages above)" >&2
  exit 1
fi
exit
}
