#!/usr/bin/env bash
# The suggested level stretch and the angle strips, as a user meets them:
#  1. without a window, `calibrate auto` names the stretch it chose on one
#     "SUGGESTED LEVEL STRETCH <set> <rec>" line, and `calibrate <set> <rec>`
#     with those samples makes the very same track;
#  2. in the window on a 1280 x 1024 screen, at that size: key t shows the
#     strips, a click on them moves the cursor to the sample under the
#     pointer (tests/display/AngleStrips_test.cpp checks that they are drawn
#     inside such a window), key j chooses the
#     next suggestion and key i calibrates on it, which the session file keeps
#     as `calibrate <set> <rec>`; that file run with --batch makes the same track.
# Usage: level_stretch.sh <tavrix3d> <build dir>
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/program.sh" "$@"
begin_window_test 1280x1024x24

"$build/tagsim" --preset demo --hours 0.5 --format bin --out . --name ls >tagsim.log 2>&1 ||
  fail "tagsim could not write the record: $(cat tagsim.log)"
batch() { env -u DISPLAY AUDIODEV=/nonexistent timeout 300 "$prog" --batch "$@"; }

# ---- 1. calibrate auto, and the same by its samples ----------------------------------
sed 's/^end$/calibrate auto\nend/' ls_bin.txt >auto.txt
mkdir auto && (cd auto && batch ../auto.txt >log.txt 2>&1) ||
  fail "calibrate auto: status $?: $(tail -n 5 auto/log.txt)"
line="$(grep '^SUGGESTED LEVEL STRETCH ' auto/log.txt)"
[ "$(wc -l <<<"$line")" = 1 ] || fail "not one suggestion line: $line"
read -r set rec < <(sed -n 's/^SUGGESTED LEVEL STRETCH \([0-9]*\) \([0-9]*\) : 1 of 3, .*/\1 \2/p' <<<"$line")
[ -n "${rec:-}" ] || fail "the suggestion line names no samples: $line"
echo "calibrate auto chose samples $set ... $((rec - 1))"
sed "s/^end\$/calibrate $set $rec\nend/" ls_bin.txt >named.txt
mkdir named && (cd named && batch ../named.txt >log.txt 2>&1) ||
  fail "calibrate $set $rec: status $?: $(tail -n 5 named/log.txt)"
cmp -s auto/ls.vec named/ls.vec || fail "calibrate auto and calibrate $set $rec made different tracks"

# ---- 2. the window ------------------------------------------------------------------
start_program ls_bin.txt err.txt --raw
wait_line '^MAX DEPTH '
xdo windowsize --sync "$wid" 1280 1024 || fail "could not size the main window"
wait_window_size 1280x1024 300 ls_bin.txt

keys t

# A click at overlay x 90 on the strips: sample floor((90 - 24) / 132 n).
n="$(sed -n 's/^LEN \([0-9]*\)$/\1/p; s/^DONE with ACOU  len \([0-9]*\)$/\1/p' err.txt | tail -n 1)"
[ -n "$n" ] && [ "$n" -gt 0 ] || fail "no sample count on the console"
skip_lines
overlay_click 90 80
wait_line '^X Y '
keys braceright
wait_line '^Track Center '
at="${line#Track Center }"
want=$((n * 66 / 132))
[ $((at - want)) -le $((n / 500 + 2)) ] && [ $((want - at)) -le $((n / 500 + 2)) ] ||
  fail "the click on the strips put the cursor on $at, not near $want"
echo "the click moved the cursor to sample $at (expected about $want of $n)"

keys j
wait_line '^SUGGESTED LEVEL STRETCH [0-9]* [0-9]* : 2 of 3, '
read -r set2 rec2 < <(sed -n 's/^SUGGESTED LEVEL STRETCH \([0-9]*\) \([0-9]*\) .*/\1 \2/p' <<<"$line")
keys i
wait_line "^SUGGESTED LEVEL STRETCH $set2 $rec2 : 2 of 3, "
wait_line '^Track Made'
panel_open "Create New Track"
panel_click checkbox "Save Track"
wait_line '^WRITE TRACK $'
quit_program
grep -q "^calibrate $set2 $rec2\$" ls_session.txt ||
  fail "the session file does not hold calibrate $set2 $rec2: $(cat ls_session.txt)"
mkdir again && (cd again && batch ../ls_session.txt >log.txt 2>&1) ||
  fail "the session file did not run without a window: $(tail -n 5 again/log.txt)"
cmp -s ls.vec again/ls.vec || fail "the session file run without a window made another ls.vec"
echo "PASS"
