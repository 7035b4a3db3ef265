#!/usr/bin/env bash
# Keys sent to the running program's main window under the X display: v starts
# recording (full screen, movie frames in Frames/), v again stops it and leaves
# a 900 x 500 window, s writes the supersampled still test.tif, z on a record
# without sound only says so. Each key is echoed as "KeyBoard <key>".
#
# The program runs on an X server of its own (Xvfb): other tests show windows
# of the same title at the same time, and one that fills the screen would hide
# this one or be taken for it.
# Usage: keys.sh <tavrix3d> <build dir>
set -u
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
build="$(cd "$2" && pwd)"
. "$(dirname "${BASH_SOURCE[0]}")/lib/own_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
begin_window_test 1280x800x24

err=err.txt  # the program's standard error, shown by fail()

"$build/tagsim" --preset short --format bin --out . --name tiny >tagsim.log 2>&1 ||
  fail "tagsim could not write the record: $(cat tagsim.log)"
mkdir Frames

printf 'tiny_bin.txt\n' | timeout 120 "$prog" >out.txt 2>err.txt &
pid=$!

wait_main_window
wait_window_size 720x480

# Waits (at most about 30 s) for a file.
wait_file() {
  for _ in $(seq 1 300); do
    [ -s "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  fail "no file $1"
}

read -r screenW screenH < <(xdotool getdisplaygeometry)
xdotool key --window "$wid" v 2>/dev/null
wait_window_size "${screenW}x${screenH}"
grep -q '^RECORDING $' err.txt || fail "no RECORDING line"
# A frame drawn after the window filled the screen is a whole screen: an
# uncompressed picture of 4 bytes per pixel. (The writer must follow the
# window; the size read at the key press is the old one.)
sleep 0.5
last="$(ls Frames | sort | tail -n 1)"
n=$((10#${last//[!0-9]/}))
next="$(printf 'Frames/Slide%05d.tiff' $((n + 2)))"
wait_file "$next"
frame="$(printf 'Frames/Slide%05d.tiff' $((n + 1)))"
bytes="$(stat -c %s "$frame")"
[ "$bytes" -ge $((screenW * screenH * 4)) ] ||
  fail "$frame has $bytes bytes, less than a ${screenW}x${screenH} picture"

xdotool key --window "$wid" v 2>/dev/null
wait_window_size 900x500
sleep 0.5
wait_window_size 900x500  # and it stays so

xdotool key --window "$wid" s 2>/dev/null
wait_file test.tif

# Key z on a record without sound: the refusal comes at once, and the
# cursor does not move (no step of the pass, no speed file).
xdotool key --window "$wid" z 2>/dev/null
for _ in $(seq 1 100); do
  grep -q '^NO SOUND : the flow-noise procedures need a spectrogram with sound$' err.txt && break
  sleep 0.1
done
sleep 0.5
after_z="$(sed -n '/^KeyBoard z$/,$p' err.txt)"
printf '%s\n' "$after_z" | grep -q '^NO SOUND : the flow-noise procedures need a spectrogram with sound$' ||
  fail "key z without sound: no NO SOUND line"
! printf '%s\n' "$after_z" | grep -q -e '^Track Center' -e '^Test Sound' -e 'SpdFromSnd' ||
  fail "key z without sound moved the cursor or ran the pass"
[ ! -e SpdFromSnd.txt ] || fail "key z without sound wrote SpdFromSnd.txt"

[ "$(grep -c '^KeyBoard v$' err.txt)" = 2 ] || fail "key v not echoed twice"
grep -q '^KeyBoard s$' err.txt || fail "key s not echoed"
echo "PASS"
