#!/usr/bin/env bash
# Remakes docs/demo.png, the README's picture of the program on the demo data
# set (examples/demo) with its calibrated 3-D track.
#
# The program runs on an X server of its own (Xvfb) in a scratch copy of the
# demo folder and is driven as a user would: the tag frame is calibrated on
# the level start of the record (overlay "Set", the cursor key ], "Rec"), the
# tag is turned with the overlay arrows and "SetAz" until the track heads as
# the first two fixes do, the view is zoomed out and tilted, and the control
# panel's "Save Image" takes the program's own picture of the window (a TIFF
# file). netpbm turns it into the PNG.
#
# Usage: scripts/make-readme-picture.sh [build dir] (default build; the
# program and panel_layout must be built there)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$ROOT/build}" && pwd)"
prog="$build/tavrix3d"
out="$ROOT/docs/demo.png"
[ -x "$prog" ] || { echo "no program $prog: build it first" >&2; exit 1; }
for tool in Xvfb xdotool tifftopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

lib="$ROOT/tests/e2e/lib"
. "$lib/own_display.sh"
. "$lib/window.sh"
. "$lib/drive.sh"
set +e  # the waits report their own failures through fail()

fail() {
  echo "make-readme-picture: $*" >&2
  if [ -n "${err:-}" ] && [ -f "$err" ]; then grep -av '^KeyBoard' "$err" | tail -n 20 >&2; fi
  exit 1
}

begin_window_test 1600x1000x24
cp "$ROOT"/examples/demo/* .
err="$PWD/err.txt"
printf 'demo.txt\n' | timeout 600 "$prog" >out.txt 2>"$err" &
pid=$!
wait_main_window
wait_window_size 720x480
wait_line '^FIX FILE SUCCESS'

# The first two fixes (two minutes apart, on the level start) give the
# course the track must take.
want="$(awk 'NR == 3 { n0 = $2; e0 = $3 } NR == 4 { n1 = $2; e1 = $3 }
  END { printf "%.3f\n", atan2(e1 - e0, n1 - n0) * 45 / atan2(1, 1) }' demo_fix.txt)"
calibrate 100 15
turn_tag_to "$want"

# A view from the side and a little above, at the cursor 20 minutes in (the
# scene is centred on it): the dives of the first hour in perspective. Ctrl+]
# moves the cursor 200 samples (40 s), a comma zooms out, a drag in the scene
# turns the view (a pixel a degree).
keys $(printf 'ctrl+bracketright %.0s' $(seq 1 30)) $(printf 'comma %.0s' $(seq 1 6))
overlay_pixel 60 60
xdo mousemove --window "$wid" "$px" "$py" mousedown 1 sleep 0.2 \
  mousemove --window "$wid" $((px + 30)) $((py - 10)) sleep 0.2 \
  mousemove --window "$wid" $((px + 30)) $((py - 10)) mouseup 1 || fail "could not turn the view"

# "Save Image": the window as shown, named by the output name and the
# cursor's time in seconds.
find_panel --raw
skip_lines
panel_click button "Save Image"
wait_line '^take picture $'
wait_line '^demo_s_[0-9]+\.tiff$'
still="demo_${line#demo_s_}"
keys h  # its echo shows the picture is written
wait_line '^KeyBoard h$'
[ -s "$still" ] || fail "no $still"
mkdir -p "$(dirname "$out")"
tifftopnm "$still" 2>/dev/null | pnmtopng -compression 9 >"$out.tmp" && mv "$out.tmp" "$out" ||
  fail "could not convert $still"
echo "wrote $out"
