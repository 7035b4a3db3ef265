#!/usr/bin/env bash
# The program on a simulated tag record under the X display: the main window
# "Tavrix3D Ardan Velkor" appears at 720 x 480 and the program keeps running
# (drawing frames) until it is stopped.
# Usage: window.sh <tavrix3d> <build dir>
set -u
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
build="$(cd "$2" && pwd)"
# On an X server of its own: windows of other tests must not be found in its place.
. "$(dirname "${BASH_SOURCE[0]}")/lib/own_display.sh"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  stop_own_display
  rm -rf "$work"
}
trap cleanup EXIT
start_own_display
cd "$work"

fail() { echo "FAIL: $*"; echo "--- stderr (tail):"; tail -n 30 err.txt 2>/dev/null; exit 1; }

"$build/tagsim" --preset short --format bin --out . --name tiny >tagsim.log 2>&1 ||
  fail "tagsim could not write the record: $(cat tagsim.log)"

printf 'tiny_bin.txt\n' | timeout 120 "$prog" >out.txt 2>err.txt &
pid=$!

wid=""
for _ in $(seq 1 300); do
  wid="$(xdotool search --name '^Tavrix3D Ardan Velkor$' 2>/dev/null | head -n 1)"
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window named \"Tavrix3D Ardan Velkor\""

size=""
for _ in $(seq 1 50); do
  size="$(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: *//p')"
  [ "$size" = "720x480" ] && break
  sleep 0.1
done
[ "$size" = "720x480" ] || fail "window size $size, expected 720x480"

sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended while showing its window"
echo "PASS"
