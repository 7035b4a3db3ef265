#!/usr/bin/env bash
# The guide's worked example of a record already in the animal frame (x
# forward, y right, z up) without fixes, carried out on the real program with
# real X input, and the guide's console table checked against what the
# program prints.
#
# 1. The simulator writes a 42-minute ascii_dma record whose sensors are in the
#    animal frame (tag mount 0, 0, 0), 5 Hz, no fixes. The guide's heading
#    script (taken from docs/GUIDE.md as it stands) gives the animal's magnetic
#    heading over the calibration stretch from the file; it must be the
#    simulated one.
# 2. The configuration gets `frame animal`, as the guide says; the program
#    loads the record; "Set", ] and "Rec" calibrate on the level start, and the
#    calibration itself sets the tag azimuth to that heading (its console line,
#    no rotation): the course read from the "X Y" lines is that heading plus
#    the declination. The statistics
#    entry "Save Points " and the key r in the first descent give
#    a key point whose pitch is positive (nose-down) and within 2 degrees of
#    the truth, roll within 2 degrees, heading within 3 degrees. "Save Track" writes bw.vec and wbw.txt
#    (which keeps the animal and the declination, not the speed nor the frame).
# 3. The program is started again on wbw.txt with the lines the guide says to
#    add back (animal, fix_file): the beaked-whale model file is asked for, the
#    fixes are read; the saved track heads as the truth along the stretch, its
#    pitch follows the truth.
# 4. Every line of the guide's console table (between the markers
#    "console-lines" in docs/GUIDE.md) is found in the standard error of these
#    runs or among the message formats of the program's sources.
#
# Usage: animal_frame.sh <tavrix3d> <build dir>
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/../.." && pwd)"
guide="$src/docs/GUIDE.md"
. "$here/lib/program.sh" "$@"
begin_window_test 1600x1000x24

# ---- 1. the record and the guide's heading script ------------------------------
"$build/tagsim" --preset demo --rate 5 --smooth 1 --hours 0.7 --fixes 0 --format dma \
  --axes fru --mount 0,0,0 --name bw --out . >tagsim.log 2>&1 ||
  fail "tagsim could not write the record: $(cat tagsim.log)"
[ ! -e bw_fix.txt ] && grep -q '^declination -14.5$' bw_dma.txt || fail "unexpected configuration: $(cat bw_dma.txt)"
sed -i 's/^end$/frame animal\nend/' bw_dma.txt

# The script is the guide's block that follows the line "<!-- heading-script -->".
# The block may be indented as a list item's part: the block's own indentation goes.
awk '/<!-- heading-script -->/ { on = 1; next }
  on && /^ *```/ { if (inside) exit; inside = 1; ind = index($0, "`") - 1; next }
  on && inside { print substr($0, ind + 1) }' "$guide" >heading.sh
[ -s heading.sh ] || fail "no heading script in the guide"
# Calibration stretch: track samples 100 to 400 (raw_smooth 1: the same raw rows).
az="$(bash heading.sh 100 400 bw.dma)" || fail "the guide's heading script failed"
# The truth: true heading on the stretch minus the declination (-14.5 degrees).
want_az="$(awk '$1 == 200 { printf "%.1f\n", $6 + 14.5 }' bw_truth.txt)"
awk -v a="$az" -v w="$want_az" 'BEGIN { exit !((a - w) < 0.5 && (w - a) < 0.5) }' ||
  fail "the guide's heading script gives $az, the record's magnetic heading is $want_az"
echo "heading script: $az (truth $want_az)"

# ---- 2. calibrate, turn, read the angles, save ------------------------------------
start_program bw_dma.txt err1.txt --raw
wait_line '^MAX DEPTH '
grep -q '^FRAME animal$' err1.txt || fail "the key frame was not read"
calibrate 100 15                 # samples 100 ... 399; the cursor ends on 400
# The calibration set the azimuth itself (its line comes before "DBG 0"): the
# script's value, and the stretch heads that plus the declination.
computed="$(sed -n "s/^TAG AZIMUTH \(.*\) deg (computed: the record's x axis forward)$/\1/p" err1.txt | tail -n 1)"
[ "$computed" = "$az" ] || fail "the calibration computed \"$computed\", the guide's script $az"
! grep -q '^CALIBRATION STRETCH NOT LEVEL' err1.txt || fail "the level stretch was called not level"
track_course
awk -v c="$course" -v a="$az" 'BEGIN { d = c - (a - 14.5); exit !(d < 1.5 && d > -1.5) }' ||
  fail "after the calibration the stretch heads $course, not $az - 14.5"
echo "computed azimuth $computed: course $course"

# Key point in the first descent: the first sample pitched more than 20
# degrees nose-down, 30 samples on.
point="$(awk 'NR > 1 && $7 > 20 { print $1 + 30; exit }' bw_truth.txt)"
move_cursor 400 "$point"
panel_open Statistics
# Each choice opens the next numbered sample file; the key point goes to the
# one "Save Points " opens.
panel_click radio "Save Sections"
wait_line '^FILE NAME bw[0-9]+\.txt$'
panel_click radio "Save Points "
wait_line '^FILE NAME bw[0-9]+\.txt$'
kp_file="${line#FILE NAME }"
keys r
wait_line '^Saving point <<'
# The point is in the file at the press: the file is read while still open.
read -r kp_z kp_roll kp_pitch kp_head < <(awk 'NR == 2 { print $7, $8, $9, $10 }' "$kp_file")
[ -n "${kp_pitch:-}" ] || fail "no key point in $kp_file: $(cat "$kp_file")"
awk -v j="$point" -v p="$kp_pitch" -v h="$kp_head" -v r="$kp_roll" 'NR > 1 && $1 == j {
    dh = h - $6; while (dh > 180) dh -= 360; while (dh <= -180) dh += 360
    exit !(p > 0 && (p - $7) < 2 && ($7 - p) < 2 && dh < 3 && dh > -3 && (r - $8) < 2 && ($8 - r) < 2) }' bw_truth.txt ||
  fail "key point at $point: pitch $kp_pitch heading $kp_head roll $kp_roll; truth: $(awk -v j="$point" '$1 == j' bw_truth.txt)"
echo "key point at sample $point: pitch $kp_pitch, heading $kp_head, roll $kp_roll"

# The statistics choice ended the calibration mode but not the turning: a
# press on the arrows turns the tag off the course (one line with the value
# reached when the hold ends); back on the stretch, the arrows and "SetAz"
# bring it back.
overlay_pixel 106 9
skip_lines
xdo mousemove --window "$wid" "$px" "$py" mousedown 1 sleep 0.3 mouseup 1 || fail "could not press the arrows"
wait_line '^ROTATE '
wait_line '^TAG AZIMUTH .* deg \(rotate\)$'
move_cursor "$point" 400
turn_tag_to "$(awk -v a="$az" 'BEGIN { printf "%.1f\n", a - 14.5 }')"

panel_open "Create New Track"
panel_click checkbox "Save Track"
wait_line '^Save Track bw$'
quit_program
[ -s bw.vec ] && [ -s wbw.txt ] || fail "\"Save Track\" wrote no bw.vec and wbw.txt"
printf 'smooth 1\nvec_file bw.vec\ntagon_hms 10 30 0\nname bw\nanimal HUMPBACK\ndeclination -14.5\nend\n' |
  cmp -s - wbw.txt ||
  fail "wbw.txt is not the reload configuration the guide shows: $(cat wbw.txt)"

# ---- 3. reload ----------------------------------------------------------------------
# The lines the guide says to add back by hand: the animal (its model, none in
# the working folder, comes from the program's data folder) and a fix file (the
# same simulated animal's fixes).
"$build/tagsim" --preset demo --rate 5 --smooth 1 --hours 0.7 --fixes 120 --format dma \
  --axes fru --mount 0,0,0 --name bw --out fixes --no-truth >tagsim2.log 2>&1 ||
  fail "tagsim could not write the fixes: $(cat tagsim2.log)"
cp fixes/bw_fix.txt . || fail "no fixes written"
sed -i 's/^end$/animal BEAKED\nfix_file bw_fix.txt\nend/' wbw.txt
start_program wbw.txt err2.txt --frame-data
wait_line '^ANIMAL BEAKED$'
wait_line '^Frame Data Loaded '
wait_line ' fixes read from bw_fix.txt$'
wait_line '^BODY MODEL .*/share/tavrix3d/models/BeakedWhale\.dxf$'
wait_line '^FILE NAME bw[0-9]+\.txt$'
quit_program
report="$(awk '
  function deg(r) { return r * 45 / atan2(1, 1) }
  FILENAME == "bw_truth.txt" && FNR > 1 { tp[$1] = $7; next }
  FNR > 3 && $1 != "End" {
    j = FNR - 4; x[j] = $1; y[j] = $2; fz = $6
    ep = -deg(atan2(fz, sqrt(1 - fz * fz))) - tp[j]; sp += ep * ep; n++
  }
  END { printf "%.2f %.2f\n", deg(atan2(x[400] - x[100], y[400] - y[100])), sqrt(sp / n) }' bw_truth.txt bw.vec)"
read -r saved_course pitch_rms <<<"$report"
echo "saved track: course on the stretch $saved_course, pitch rms error $pitch_rms"
awk -v c="$saved_course" -v p="$pitch_rms" -v w="$want_az" 'BEGIN {
  d = c - (w - 14.5); exit !(d < 2 && d > -2 && p < 2) }' || fail "the saved track is off the truth: $report"

# ---- 4. the guide's console table -------------------------------------------------
# Each row's first cell holds the line in backquotes; <...> stands for a value.
awk '/<!-- console-lines -->/ { on = !on; next }
  on && /^\| `/ { s = $0; sub(/^\| `/, "", s); sub(/` \|.*/, "", s); print s }' "$guide" >quotes.txt
[ "$(wc -l <quotes.txt)" -ge 20 ] || fail "the guide's console table has $(wc -l <quotes.txt) lines"
# The sources' message formats, one string literal a line with its escapes read.
grep -rhoE '"([^"\\]|\\.)*"' "$src"/base "$src"/formats "$src"/bodymodel "$src"/reconstruction \
  "$src"/analysis "$src"/sound "$src"/session "$src"/scene "$src"/window |
  sed 's/^"//; s/"$//; s/\\n//g; s/\\t/\t/g' >formats.txt
missing=""
while IFS= read -r q; do
  q="${q//\\t/	}"
  # As a pattern for the runs: <...> is any text, the rest literal.
  re="$(printf '%s' "$q" | sed -E 's/[][\.*^$+?(){}|/]/\\&/g; s/<[^>]*>/.*/g')"
  grep -aqE "^$re *\$" err1.txt err2.txt && continue
  # As a format: <...> for any conversion.
  fre="$(printf '%s' "$q" | sed -E 's/[][\.*^$+?(){}|/]/\\&/g; s/<[^>]*>/%[-0-9.l]*[a-z]/g')"
  grep -qE "^$fre *\$" formats.txt && continue
  missing+="  $q"$'\n'
done <quotes.txt
[ -z "$missing" ] || fail "console lines the guide quotes that the program does not print:"$'\n'"$missing"

echo "PASS"
