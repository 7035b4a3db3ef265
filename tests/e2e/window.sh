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
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
begin_window_test

err=err.txt  # the program's standard error, shown by fail()

"$build/tagsim" --preset short --format bin --out . --name tiny >tagsim.log 2>&1 ||
  fail "tagsim could not write the record: $(cat tagsim.log)"

printf 'tiny_bin.txt\n' | timeout 120 "$prog" >out.txt 2>err.txt &
pid=$!

wait_main_window
wait_window_size 720x480 50
check_still_running
echo "PASS"
