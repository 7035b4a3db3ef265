#!/usr/bin/env bash
# On a common 1280 x 1024 screen the control panel stands wholly on the
# screen: it asks for x 1000 and moves left by as much as its width needs,
# with its rollouts closed and with the widest one ("Create New Track",
# which holds the "Output File:" field) open.
# Usage: small_screen.sh <tavrix3d> <build dir>
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/program.sh" "$@"
begin_window_test 1280x1024x24

"$build/tagsim" --preset short --format bin --out . --name tiny >tagsim.log 2>&1 ||
  fail "tagsim could not write the record: $(cat tagsim.log)"
start_program tiny_bin.txt err.txt --raw

on_screen() {
  local geo x w
  for _ in $(seq 1 100); do
    geo="$(xdo getwindowgeometry "$panel_wid")"
    x="$(sed -n 's/.*Position: *\([0-9-]*\),.*/\1/p' <<<"$geo")"
    w="$(sed -n 's/.*Geometry: *\([0-9]*\)x.*/\1/p' <<<"$geo")"
    [ -n "$x" ] && [ -n "$w" ] && [ "$x" -ge 0 ] && [ $((x + w)) -le 1280 ] && return 0
    sleep 0.1
  done
  fail "$1: the control panel reaches past the 1280-pixel screen: $geo"
}
on_screen "rollouts closed"
panel_open "Create New Track"
on_screen "\"Create New Track\" open"
quit_program
echo "PASS"
