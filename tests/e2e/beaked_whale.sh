#!/usr/bin/env bash
# A real tag archive in the animal frame, opened as a new user would: the
# beaked whale's netCDF file (1 Hz, axes FRU, frame animal) named at the start
# prompt, calibrated with "Set", ] and "Rec" on its most level minute at the
# surface, with no rotation. The calibration prints the azimuth it computed
# and no complaint about the stretch; a key point in the first descent is
# nose-down (positive pitch) at the record's own pitch and heading.
#
# The record's values used below come from its own A and M (the mean of file
# samples j and j + 1 make track sample j at raw_smooth 1), in its FRU axes:
#   calibration stretch, track samples 40 ... 99: mean vectors heading -165.25
#     degrees magnetic, pitch 1.04, roll 0.87 (taken as level by the program);
#   track sample 250 (depth 77 m, descending 1.3 m/s): pitch 68.79 nose-down,
#     heading 142.43 magnetic, roll -3.72.
# The made configuration states no declination: the heading is magnetic.
# tests/track/ArchiveLoad_test.cpp checks every sample of the same track
# against the file.
#
# Skipped (status 77) when the real-data folder beside the checkout is absent.
#
# Usage: beaked_whale.sh <tavrix3d> <build dir>
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
record="$here/../../../shared/realdata/tags/beaked_whale.nc"
if [ ! -f "$record" ]; then
  echo "SKIP: $record is absent (the real-data folder lies beside the checkout, not in it)"
  exit 77
fi
record="$(cd "$(dirname "$record")" && pwd)/beaked_whale.nc"
. "$here/lib/program.sh" "$@"
begin_window_test 1600x1000x24
cp "$record" . || fail "could not copy $record"

start_program beaked_whale.nc err.txt --raw
wait_line '^CONFIG MADE FROM beaked_whale\.nc '
wait_line '^beaked_whale\.nc: 5519 samples at 1 Hz from A, M, P, in the animal frame$'
wait_line '^MAX DEPTH '

# The cursor starts on sample 100: back to 40, then 40 ... 99.
move_cursor 100 40
calibrate 40 3
az="$(sed -n "s/^TAG AZIMUTH \(.*\) deg (computed: the record's x axis forward)$/\1/p" err.txt | tail -n 1)"
[ "$az" = "-165.3" ] || fail "the calibration computed \"$az\", the stretch's mean vectors head -165.3"
! grep -q '^CALIBRATION STRETCH NOT LEVEL' err.txt || fail "the level stretch was called not level"
echo "computed azimuth $az"

# Key point at sample 250, in the first descent.
move_cursor 100 250
panel_open Statistics
panel_click radio "Save Sections"
wait_line '^FILE NAME beaked_whale[0-9]+\.txt$'
panel_click radio "Save Points "
wait_line '^FILE NAME beaked_whale[0-9]+\.txt$'
kp_file="${line#FILE NAME }"
keys r
wait_line '^Saving point <<'
read -r kp_roll kp_pitch kp_head < <(awk 'NR == 2 { print $8, $9, $10 }' "$kp_file")
[ -n "${kp_pitch:-}" ] || fail "no key point in $kp_file: $(cat "$kp_file")"
echo "key point at sample 250: pitch $kp_pitch, heading $kp_head, roll $kp_roll"
# Pitch and roll are the record's less the stretch's (1.04, 0.87).
awk -v p="$kp_pitch" -v h="$kp_head" -v r="$kp_roll" 'BEGIN {
    dp = p - (68.79 - 1.04); dr = r - (-3.72 - 0.87); dh = h - 142.43
    while (dh > 180) dh -= 360; while (dh <= -180) dh += 360
    exit !(dp < 0.5 && dp > -0.5 && dr < 1 && dr > -1 && dh < 2 && dh > -2) }' ||
  fail "key point at 250: pitch $kp_pitch heading $kp_head roll $kp_roll; the record: pitch 67.75, heading 142.43, roll -4.59"
quit_program
echo "PASS"
