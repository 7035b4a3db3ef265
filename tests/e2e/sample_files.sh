#!/usr/bin/env bash
# The numbered sample file of the running program across a kill and a
# restart, with real key presses on an X server of its own:
# 1. On a saved track (trk, sample files trk<N>.txt) three presses of r each
#    print "Saving point << "; the program is then killed (SIGKILL, as in a
#    crash): trk1.txt holds the header and the three key points.
# 2. A second start in the same folder leaves trk1.txt byte for byte and opens
#    trk2.txt ("FILE NAME trk2.txt"); one more point, then "Quit": trk2.txt
#    holds its header, the point and END.
# 3. A third start whose main window is destroyed from outside (xdotool
#    windowclose, no window manager involved) ends with status 0 after
#    "WINDOW CLOSED" and "close FILE": trk3.txt holds its header and END.
# 4. The same once the program has drawn its first frames and its frame loop
#    rests (nothing moves, so nothing is drawn that would find the window
#    gone): it still ends, and trk4.txt holds its header and END.
# Usage: sample_files.sh <tavrix3d> <build dir>
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/program.sh" "$@"
begin_window_test

make_tracks
rm -f trk[0-9]*.txt  # maketrack's own start-up opened one

# Presses r and waits until the point is reported written.
key_point() {
  keys r
  wait_line '^SAVE POINTS DIVE '
  wait_line '^Saving point << $' 60
}

# ---- 1. three points, then a kill ----
# The program runs directly under this shell, so that the kill reaches it.
start_program --direct wtrk.txt err1.txt
wait_line '^FILE NAME trk1.txt$'
for _ in 1 2 3; do key_point; done
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=""
[ "$(head -n 1 trk1.txt | cut -c1-5)" = "dive " ] || fail "trk1.txt has no key-point header: $(cat trk1.txt)"
[ "$(wc -l <trk1.txt)" = 4 ] || fail "trk1.txt does not hold the three points after the kill: $(cat trk1.txt)"
cp trk1.txt first_run.txt

# ---- 2. a second start ----
start_program --direct wtrk.txt err2.txt
wait_line '^FILE NAME trk'
[ "$line" = "FILE NAME trk2.txt" ] || fail "the second start opened \"$line\", not trk2.txt"
cmp -s trk1.txt first_run.txt || fail "the second start changed trk1.txt"
key_point
find_panel --frame-data
skip_lines
quit_program '^close FILE$'
[ "$(wc -l <trk2.txt)" = 3 ] && [ "$(tail -n 1 trk2.txt)" = END ] ||
  fail "trk2.txt after Quit is not header, one point and END: $(cat trk2.txt)"
cmp -s trk1.txt first_run.txt || fail "trk1.txt changed during the second run"

# ---- 3. the window destroyed from outside ----
start_program --direct wtrk.txt err3.txt
wait_line '^FILE NAME trk3.txt$'
xdotool windowclose "$wid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the destroyed window ended the program with status $status"
grep -qx 'WINDOW CLOSED' err3.txt && grep -qx 'close FILE' err3.txt ||
  fail "no \"WINDOW CLOSED\" and \"close FILE\" after the window was destroyed"
[ "$(wc -l <trk3.txt)" = 2 ] && [ "$(tail -n 1 trk3.txt)" = END ] ||
  fail "trk3.txt after the window was destroyed is not header and END: $(cat trk3.txt)"

# ---- 4. the window destroyed while the frame loop rests ----
start_program --direct wtrk.txt err4.txt
wait_line '^FILE NAME trk4.txt$'
sleep 3  # the first frames and the settling ones are drawn; the loop then waits
xdotool windowclose "$wid"
status=0
wait_for_end=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$wait_for_end" ]; do sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program went on after its resting window was destroyed"
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "the destroyed resting window ended the program with status $status"
grep -qx 'WINDOW CLOSED' err4.txt && grep -qx 'close FILE' err4.txt ||
  fail "no \"WINDOW CLOSED\" and \"close FILE\" after the resting window was destroyed"
[ "$(wc -l <trk4.txt)" = 2 ] && [ "$(tail -n 1 trk4.txt)" = END ] ||
  fail "trk4.txt after the resting window was destroyed is not header and END: $(cat trk4.txt)"
echo "PASS"
