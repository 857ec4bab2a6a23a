#!/usr/bin/env bash
# Runs vekdraw in real SDL2 windows on a virtual X server with a laptop's
# 1366 x 768 screen.
#
# The step view: the window opens as high as the screen allows at 4 : 3
# (no whole factor fills most of this screen), wholly on the screen, titled
# in UTF-8 (_NET_WM_NAME) with the file and the diagram from its first frame,
# shows the first diagram of the bundled crane, resized shows the whole
# screen scaled with bars at the sides, goes to the page preview and back on
# P, beeps at an error without a word on stderr (no sound card here), and
# quits on Q. -scale=1 opens at 640 x 480; -scale=2 does not fit and is
# refused with a message.
#
# The page preview: it opens titled with the file, the page and the zoom,
# shows the page where the fitted layout puts it and as Ghostscript renders
# the same page of the converted document, follows a resize of the window,
# does not wake while nothing happens, shows the zoom in its title, starts
# the editor on E without waiting for it, and, while both keep running,
# redraws by itself after the editor saved the description with an error
# (the banner) and again after it is saved fixed (the same page as before).
#
# Source and picture linked: -line=214 opens page 2 with diagram 11
# outlined, a click on it starts $VISUAL at its line, D shows it alone and
# steps, D goes back.
#
# Usage: scripts/xvfb-window-test.sh [build directory]   (default build/normal)
# The X server runs on display :99; XVFB_DISPLAY (":101" or "101") overrides
# it. Debian packages: xvfb (Xvfb), xdotool (keys, window search), x11-apps
# (xwd), x11-utils (xprop), netpbm (xwdtopnm, pamcut, pamdepth, ppmtopgm, pgmhist), ghostscript, python3;
# vekdraw itself is built with libsdl2-dev and libcairo2-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/normal}
vekdraw=$(realpath "$build/vekdraw")
vektops=$(realpath "$build/vektops")
picture="python3 $(realpath scripts/page-picture.py)"
for tool in Xvfb xdotool xprop xwd xwdtopnm pamcut pamdepth ppmtopgm pgmhist gs python3; do
  command -v "$tool" >/dev/null || { echo "xvfb-window-test: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
display=${XVFB_DISPLAY:-:99}
display=:${display#:}
xvfb_pid=""
viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] && echo "work folder kept: $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "xvfb-window-test: $*" >&2
  for log in "$work"/*.out "$work"/*.err; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

if DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "display $display is already in use (set XVFB_DISPLAY)" >&2
  exit 1
fi
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null || fail "Xvfb did not start"
unset SDL_AUDIODRIVER SDL_VIDEODRIVER WAYLAND_DISPLAY

cp -r examples/crane.vek "$work/"
printf 'VekFile\nLevel=3\nModel=* Error\nAuthor=T\nDate=20261231\nEndOfHeader\n%s\n' \
  'N 1' 'LX 0 0 1 1' 'R 0 0 2 2' >"$work/error.vek"

# Starts vekdraw in the work folder with the arguments; its output goes to
# NAME.out and NAME.err. Sets viewer_pid.
start_viewer() {
  local name=$1
  shift
  (cd "$work" && exec "$vekdraw" "$@" >"$work/$name.out" 2>"$work/$name.err") &
  viewer_pid=$!
}

# Waits for the viewer to end after key $1; checks its closing line and status.
quit_viewer() {
  local window=$1 key=$2 name=$3
  xdotool windowfocus --sync "$window"
  xdotool key "$key"
  for _ in $(seq 50); do
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$viewer_pid" 2>/dev/null && fail "$name: vekdraw did not quit on $key"
  local status=0
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  grep -q "Finito Basta" "$work/$name.out" || fail "$name: no closing line"
  [ "$status" -eq 0 ] || fail "$name: vekdraw ended with status $status"
  # Only the description's error lines may stand on standard error.
  ! grep -v ': error: ' "$work/$name.err" >/dev/null || fail "$name: vekdraw wrote to stderr"
}

# The viewer's window (its class is the program's name), once its title
# matches $1. Titles are UTF-8 (the dash): xdotool reads them in such a
# locale, and its search by name does not take them.
export LC_ALL=C.UTF-8
find_window() {
  local found
  found=$(timeout 10 xdotool search --sync --onlyvisible --classname '^vekdraw$' | head -n 1 || true)
  [ -n "$found" ] || return 0
  for _ in $(seq 50); do
    [[ "$(xdotool getwindowname "$found")" =~ $1 ]] && { echo "$found"; return 0; }
    sleep 0.1
  done
}

# The window's area of the screen as a binary PPM of 8-bit samples (a dump
# of the window itself comes in the window's own visual, not true colour).
# With $3 only that many rows from the top.
shoot() {
  local window=$1 file=$2
  eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
  xwd -silent -root | xwdtopnm 2>/dev/null |
    pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "${3:-$HEIGHT}" | pamdepth 255 >"$file"
}

# Grey levels of a PPM: total, white and dark pixels.
grey_counts() {
  ppmtopgm "$1" | pgmhist -machine |
    awk '{ total += $2; if ($1 >= 250) white += $2; if ($1 < 100) dark += $2 }
         END { print total + 0, white + 0, dark + 0 }'
}

# The window's title as the window manager reads it: _NET_WM_NAME in UTF-8.
net_wm_name() {
  xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# The voluntary context switches of all the viewer's threads so far.
wake_ups() {
  cat /proc/"$viewer_pid"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum + 0 }'
}

echo "--- the step view"
start_viewer step crane
window=$(timeout 10 xdotool search --sync --onlyvisible --classname '^vekdraw$' | head -n 1 || true)
[ -n "$window" ] || fail "no window"
# The title of the window's first frame, before any redraw could set it again.
first_title=$(net_wm_name "$window")
echo "first title: $first_title"
[ "$first_title" = "crane.vek — diagram 1" ] || fail "the first title is not 'crane.vek — diagram 1' in UTF-8"
window=$(find_window '^crane\.vek — diagram 1$')
[ -n "$window" ] || fail "no window titled 'crane.vek — diagram 1'"
total=0 white=0 dark=0
for _ in $(seq 50); do
  shoot "$window" "$work/step.ppm"
  read -r total white dark < <(grey_counts "$work/step.ppm")
  [ "$dark" -ge 1000 ] && break
  sleep 0.2
done
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window at $X,$Y, $WIDTH x $HEIGHT: $white white, $dark dark"
# The usable height less the allowance for a frame, at 4 : 3.
[ "$WIDTH" -eq 970 ] && [ "$HEIGHT" -eq 728 ] || fail "the window is not 970 x 728 on 1366 x 768"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] && [ $((Y + HEIGHT)) -le 768 ] ||
  fail "the window is not wholly on the screen"
[ $((white * 100)) -ge $((total * 70)) ] || fail "the window is not mostly white"
[ "$dark" -ge 1000 ] || fail "no diagram in the window"
# Resized, the window shows the whole screen scaled to fit, bars at the sides.
xdotool windowmove "$window" 0 0
xdotool windowsize --sync "$window" 1000 600
sleep 0.3
shoot "$window" "$work/step-resized.ppm"
read -r total white dark < <(grey_counts "$work/step-resized.ppm")
echo "resized to $WIDTH x $HEIGHT: $white white, $dark dark"
[ "$WIDTH" -eq 1000 ] && [ "$HEIGHT" -eq 600 ] || fail "the window was not resized"
# The screen scaled to 800 x 600 leaves bars of 100 pixels on either side.
[ $((dark - 2 * 100 * 600)) -ge 1000 ] || fail "no bars or no diagram in the resized window"
[ $((white * 100)) -ge $((800 * 600 * 70)) ] || fail "the resized window does not show the screen"
# P shows the page preview in the same window, P again the same diagram.
xdotool windowfocus --sync "$window"
xdotool key p
[ -n "$(find_window '^crane\.vek — page 1 of [0-9]+ — 100%$')" ] || fail "P did not show the preview"
xdotool key p
[ -n "$(find_window '^crane\.vek — diagram 1$')" ] || fail "P did not come back to diagram 1"
quit_viewer "$window" q step

echo "--- the window's size asked for"
start_viewer scale1 -scale=1 crane
window=$(find_window '^crane\.vek — diagram 1$')
[ -n "$window" ] || fail "-scale=1: no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "-scale=1: the window is not 640 x 480"
quit_viewer "$window" q scale1
status=0
(cd "$work" && "$vekdraw" -scale=2 crane >"$work/scale2.out" 2>"$work/scale2.err") || status=$?
[ "$status" -eq 1 ] || fail "-scale=2 on 1366 x 768 ended with status $status"
grep -q '^vekdraw: -scale=2: a window of 1280 x 960 does not fit the usable 1366 x 768 of the screen (at most -scale=1)$' \
  "$work/scale2.err" || fail "-scale=2: no refusal on stderr"
echo "-scale=2 refused: $(cat "$work/scale2.err")"

echo "--- a beep without a sound card"
start_viewer beep error
window=$(find_window '^error\.vek')
[ -n "$window" ] || fail "no window for error.vek"
sleep 0.5  # the error is shown and the beep queued
quit_viewer "$window" q beep

echo "--- the page preview"
(cd "$work" && "$vektops" crane >/dev/null) || fail "vektops did not convert crane"
cp "$work/crane.vek" "$work/good.vek"
sed '1s/.*/VekFiel/' "$work/good.vek" >"$work/bad.vek"
# The editor of the preview: it records its arguments and its process,
# saves the description with an error a moment later, as editors save, and
# stays open.
cat >"$work/editor" <<EDITOR
#!/bin/sh
echo "\$@" >"$work/editor.args"
echo \$\$ >"$work/editor.pid"
sleep 0.5
cp "$work/bad.vek" "$work/.crane.vek.edit"
mv "$work/.crane.vek.edit" "$work/crane.vek"
exec sleep 20 >/dev/null 2>&1
EDITOR
chmod +x "$work/editor"
VISUAL="$work/editor" start_viewer preview -preview crane
window=$(find_window '^crane\.vek — page 1 of [0-9]+ — 100%$')
[ -n "$window" ] || fail "no window titled 'crane.vek — page 1 of N — 100%'"
echo "title: $(xdotool getwindowname "$window")"
[[ "$(net_wm_name "$window")" =~ ^crane\.vek\ —\ page\ 1\ of ]] || fail "no UTF-8 title"

# Shows the page at the window's present size: where the layout puts it,
# and as Ghostscript renders it at the same size.
check_page() {
  local what=$1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  read -r left top width height < <($picture where "$WIDTH" "$HEIGHT" 595.276 841.89)
  local ok=""
  for _ in $(seq 25); do
    shoot "$window" "$work/preview.ppm"
    if $picture page "$work/preview.ppm" "$left" "$top" "$width" "$height" >/dev/null 2>&1; then
      ok=1
      break
    fi
    sleep 0.2
  done
  [ -n "$ok" ] || $picture page "$work/preview.ppm" "$left" "$top" "$width" "$height" ||
    fail "$what: the page is not where the fitted layout puts it"
  echo "$what: window $WIDTH x $HEIGHT, page at $left,$top, $width x $height"
  # The A4 page at the resolution that makes it as large as in the window.
  local resolution
  resolution=$(awk -v w="$width" -v h="$height" \
    'BEGIN { a = 72 * w / 595.276; b = 72 * h / 841.89; printf "%.4f", (a > b ? a : b) }')
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
    -dFirstPage=1 -dLastPage=1 -sPAPERSIZE=a4 -dFIXEDMEDIA -r"$resolution" \
    -sOutputFile="$work/gs-page.ppm" "$work/crane.ps" || fail "$what: Ghostscript failed"
  pamcut -width "$width" -height "$height" "$work/gs-page.ppm" >"$work/gs.ppm"
  $picture compare "$work/preview.ppm" "$left" "$top" "$work/gs.ppm" ||
    fail "$what: the preview differs from Ghostscript's page"
}
check_page "at start"

# Idle, the viewer sleeps: its threads wake a few times at most in two
# seconds (a poll of 20 ms would be a hundred).
sleep 2  # the beep of the start has sounded and the sound is closed
before=$(wake_ups)
sleep 2
idle=$(( $(wake_ups) - before ))
echo "idle: $idle wake-ups in 2 s"
[ "$idle" -le 10 ] || fail "the idle preview woke $idle times in 2 s"
# The zoom stands in the title.
xdotool windowfocus --sync "$window"
xdotool key plus
[ -n "$(find_window '^crane\.vek — page 1 of [0-9]+ — 125%$')" ] || fail "no zoom in the title"
xdotool key 0
[ -n "$(find_window '^crane\.vek — page 1 of [0-9]+ — 100%$')" ] || fail "0 did not fit again"

xdotool windowmove "$window" 0 0
xdotool windowsize --sync "$window" 1000 740
check_page "resized"
cp "$work/preview.ppm" "$work/before-save.ppm"

# "banner" when the error banner (red) stands at the top of the window,
# else "clear"; one pixel of the screen, read quickly.
banner_state() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xwd -silent -root | xwdtopnm 2>/dev/null |
    pamcut -left $((X + WIDTH / 2)) -top $((Y + 4)) -width 1 -height 1 | pamdepth 255 |
    pnmtoplainpnm | awk 'NR > 3 || NF == 3 { r = $1; g = $2; b = $3 }
      END { print (r > 120 && g < 60 && b < 60) ? "banner" : "clear" }'
}

# Waits until the banner check gives $1; prints the seconds it took.
wait_banner() {
  local want=$1 start now
  start=$(date +%s.%N)
  for _ in $(seq 50); do
    if [ "$(banner_state)" = "$want" ]; then
      now=$(date +%s.%N)
      awk -v a="$start" -v b="$now" 'BEGIN { printf "%.2f s\n", b - a }'
      return 0
    fi
    sleep 0.02
  done
  return 1
}

# Saves as editors do: a new file renamed over the old one.
save() {
  cp "$1" "$work/.crane.vek.new"
  mv "$work/.crane.vek.new" "$work/crane.vek"
}
# E starts the editor and the preview goes on: the editor's save with an
# error shows its banner while the editor still runs.
xdotool windowfocus --sync "$window"
xdotool key e
for _ in $(seq 50); do [ -s "$work/editor.pid" ] && break; sleep 0.1; done
[ -s "$work/editor.pid" ] || fail "E did not start the editor"
[ "$(cat "$work/editor.args")" = "+1 crane.vek" ] || fail "the editor's arguments: $(cat "$work/editor.args")"
took=$(wait_banner banner) || fail "no error banner after the editor saved with an error"
kill -0 "$(cat "$work/editor.pid")" 2>/dev/null || fail "the editor ended before its save was shown"
echo "the editor saved with an error: the banner seen $took later, the editor still running"
kill "$(cat "$work/editor.pid")"
save "$work/good.vek"
took=$(wait_banner clear) || fail "the banner stayed after the fix"
echo "saved fixed: the banner gone $took after the save"
shoot "$window" "$work/saved.ppm"
cmp -s "$work/before-save.ppm" "$work/saved.ppm" || fail "the fixed file is not shown on the same page and zoom"
check_page "after the fix"
kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended"
quit_viewer "$window" Escape preview

echo "--- source and picture linked"
# The outline's pixels (its exact orange) in a PPM: "count left top right bottom".
outline_box() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    if data[at:at + 1] == b'#':
        at = data.index(b'\n', at)
        continue
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
width, height = int(fields[1]), int(fields[2])
pixels = data[at + 1:]
count, box = 0, [width, height, -1, -1]
for i in range(width * height):
    if pixels[3 * i:3 * i + 3] == b'\xff\x80\x00':
        x, y = i % width, i // width
        count += 1
        box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
print(count, *box)
PY
}
printf '#!/bin/sh\necho "$@" >>"%s"\n' "$work/edits.txt" >"$work/myeditor"
chmod +x "$work/myeditor"
printf '\n\n\n' >"$work/enters"
# Line 214 is diagram 11's N command, on page 2.
(cd "$work" && VISUAL="$work/myeditor" exec "$vekdraw" -preview -line=214 crane \
  <"$work/enters" >"$work/link.out" 2>"$work/link.err") &
viewer_pid=$!
window=$(find_window '^crane\.vek — page 2 of 2 — 100%$')
[ -n "$window" ] || fail "-line=214 did not open page 2"
read -r count left top right bottom < <(echo 0 0 0 0 0)
for _ in $(seq 25); do
  shoot "$window" "$work/outlined.ppm"
  read -r count left top right bottom < <(outline_box "$work/outlined.ppm")
  [ "$count" -ge 200 ] && break
  sleep 0.2
done
echo "diagram 11 outlined: $count pixels from $left,$top to $right,$bottom"
[ "$count" -ge 200 ] || fail "no outline around the diagram of line 214"
# A click on the outlined diagram's drawing opens the editor at its lines.
xdotool mousemove --window "$window" $(((left + right) / 2)) $((top + (bottom - top) / 3))
xdotool click 1
for _ in $(seq 50); do
  [ -s "$work/edits.txt" ] && break
  sleep 0.1
done
edit=$(cat "$work/edits.txt" 2>/dev/null || true)
echo "the click started: myeditor $edit"
[[ "$edit" =~ ^\+([0-9]+)\ crane\.vek$ ]] || fail "the click did not start the editor on crane.vek"
line=${BASH_REMATCH[1]}
[ "$line" -ge 214 ] && [ "$line" -lt 242 ] || fail "the click opened line $line, not diagram 11's"
# D: diagram 11 alone, fitted, mostly paper; Space the next; D back to its page.
window=$(find_window '^crane\.vek — page 2 of 2 — 100%$')
xdotool windowfocus --sync "$window"
xdotool key d
[ -n "$(find_window '^crane\.vek — diagram 11 \(11 of 13\)$')" ] || fail "D did not show diagram 11"
sleep 0.3
shoot "$window" "$work/diagram.ppm"
read -r total white dark < <(grey_counts "$work/diagram.ppm")
echo "the diagram view: $white white, $dark dark of $total"
[ $((white * 100)) -ge $((total * 50)) ] || fail "the diagram view is not mostly paper"
[ "$dark" -ge 2000 ] || fail "no large diagram in the diagram view"
xdotool key space
[ -n "$(find_window '^crane\.vek — diagram 12 \(12 of 13\)$')" ] || fail "Space did not step"
xdotool key d
[ -n "$(find_window '^crane\.vek — page 2 of 2 — 100%$')" ] || fail "D did not go back to the page"
quit_viewer "$window" q link
echo "xvfb-window-test: ok"
