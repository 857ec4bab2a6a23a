#!/usr/bin/env bash
# Runs vekdraw in a real SDL2 window on a virtual X server: shows the first
# diagram of the bundled crane, takes a screenshot of the window, checks that
# it shows a drawing (mostly white, some dark lines), then quits with "Q".
#
# Usage: scripts/xvfb-window-test.sh [build directory]   (default build/normal)
# The X server runs on display :99 (XVFB_DISPLAY overrides it, as 81 or :81).
# Debian packages: xvfb (Xvfb), xdotool (keys, window search), x11-apps
# (xwd), netpbm (xwdtopnm, ppmtopgm, pgmhist); vekdraw itself is built with
# libsdl2-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/normal}
vekdraw=$(realpath "$build/vekdraw")
for tool in Xvfb xdotool xwd xwdtopnm ppmtopgm pgmhist; do
  command -v "$tool" >/dev/null || { echo "xvfb-window-test: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
display=${XVFB_DISPLAY:-:99}
# "81" and ":81" name the same display.
[[ $display == :* ]] || display=":$display"
xvfb_pid=""
viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "display $display is already in use (set XVFB_DISPLAY)" >&2
  exit 1
fi
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null || { echo "Xvfb did not start" >&2; exit 1; }

cp examples/crane.vek "$work/"
# No sound card here: SDL's silent audio driver takes the beeps.
(cd "$work" && SDL_AUDIODRIVER=dummy exec "$vekdraw" crane -scale=1 >"$work/vekdraw.log" 2>&1) &
viewer_pid=$!

window=$(timeout 10 xdotool search --sync --name '^VekDraw$' | head -n 1 || true)
[ -n "$window" ] || { echo "no VekDraw window" >&2; cat "$work/vekdraw.log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT

# Grey levels of the window's area of the screen: total, white and dark pixels.
measure() {
  xwd -silent -root | xwdtopnm 2>/dev/null |
    pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" | ppmtopgm |
    pgmhist -machine |
    awk '{ total += $2; if ($1 >= 250) white += $2; if ($1 < 100) dark += $2 }
         END { print total + 0, white + 0, dark + 0 }'
}

# The window shows the first diagram once the viewer waits for a key.
total=0 white=0 dark=0
for _ in $(seq 50); do
  read -r total white dark < <(measure)
  [ "$dark" -ge 1000 ] && break
  sleep 0.2
done
echo "window $window at $X,$Y: $total pixels, $white white, $dark dark"
[ "$total" -eq $((640 * 480)) ] || { echo "the window is not 640 x 480" >&2; exit 1; }
[ $((white * 100)) -ge $((total * 70)) ] || { echo "the window is not mostly white" >&2; exit 1; }
[ "$dark" -ge 1000 ] || { echo "no diagram in the window" >&2; exit 1; }

xdotool windowfocus --sync "$window"
xdotool type --delay 50 Q
for _ in $(seq 50); do
  kill -0 "$viewer_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$viewer_pid" 2>/dev/null; then
  echo "vekdraw did not quit on Q" >&2
  exit 1
fi
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
grep -q "Finito Basta" "$work/vekdraw.log" || { echo "no closing line" >&2; cat "$work/vekdraw.log"; exit 1; }
[ "$status" -eq 0 ] || { echo "vekdraw ended with status $status" >&2; exit 1; }
echo "xvfb-window-test: ok"
