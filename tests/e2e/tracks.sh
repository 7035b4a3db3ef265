#!/usr/bin/env bash
# The program on the two kinds of track data set under the X display: a saved
# frame track (its reload configuration w<name>.txt naming <name>.vec) and a
# wtk track scene (a configuration with wtk_file and smooth). Each time the
# loader reports every sample of the file, the main window "Tavrix3D Ardan
# Velkor" appears at 720 x 480 and the program keeps running until stopped.
# The data sets come from maketrack: a simulated raw record loaded,
# calibrated, turned and rebuilt by the program's own code, then saved.
# Usage: tracks.sh <tavrix3d> <build dir>
set -u
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
build="$(cd "$2" && pwd)"
# On an X server of its own: windows of other tests must not be found in its place.
. "$(dirname "${BASH_SOURCE[0]}")/lib/own_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
err=""
begin_window_test

make_tracks

# What maketrack wrote, and what the files themselves hold.
vec_file="" vec_config="" vec_samples="" wtk_file="" wtk_config="" wtk_records=""
read -r _ vec_file vec_config vec_samples < <(grep '^vec ' maketrack.out)
read -r _ wtk_file wtk_config wtk_records _ < <(grep '^wtk ' maketrack.out)
[ "$vec_file" = trk.vec ] && [ "$vec_config" = wtrk.txt ] || fail "unexpected names: $(cat maketrack.out)"
[ "$wtk_file" = trk.wtk ] && [ "$wtk_config" = trk_wtk.txt ] || fail "unexpected names: $(cat maketrack.out)"
grep -qx "vec_file $vec_file" "$vec_config" || fail "$vec_config does not name $vec_file"
grep -qx "wtk_file $wtk_file" "$wtk_config" || fail "$wtk_config does not name $wtk_file"
file_samples="$(sed -n 's/^NRecords //p' "$vec_file")"
file_records="$(grep -c '^<r ' "$wtk_file")"
[ "$file_samples" = "$vec_samples" ] || fail "$vec_file holds $file_samples records, maketrack said $vec_samples"
[ "$file_records" = "$wtk_records" ] || fail "$wtk_file holds $file_records records, maketrack said $wtk_records"
# The start-up refuses fewer than 120 samples (the wtk set is decimated by 2).
[ "$vec_samples" -ge 120 ] && [ "$((wtk_records / 2 - 1))" -ge 120 ] || fail "data sets too small"

# Runs the program on configuration $1 (stderr into $2), waits for its main
# window at 720 x 480 and checks it still runs a second later; then stops it.
show() {
  local config="$1" wid=""
  err="$2"
  printf '%s\n' "$config" | timeout 120 "$prog" >"${err%.txt}.out" 2>"$err" &
  pid=$!
  wait_main_window "$config"
  wait_window_size 720x480 50 "$config"
  check_still_running "$config"
  stop_program
}

# 1. The saved frame track through its reload configuration.
show "$vec_config" err_vec.txt
grep -qx "VEC 1 $vec_file" err_vec.txt || fail "reload configuration: no \"VEC 1 $vec_file\""
grep -qx "Frame Data Loaded $vec_samples" err_vec.txt ||
  fail "reload configuration: no \"Frame Data Loaded $vec_samples\""
grep -q '^FAILURE\|^NO SAMPLES\|^TOO FEW' err_vec.txt && fail "reload configuration: a loader failure was reported"

# 2. The wtk track scene.
show "$wtk_config" err_wtk.txt
grep -qx "Nrecords   $wtk_records" err_wtk.txt || fail "wtk configuration: no \"Nrecords   $wtk_records\""
grep -qx 'MAKE TRACK EULER' err_wtk.txt || fail "wtk configuration: the body axes were not made"
grep -q '^FAILURE\|^NO SAMPLES\|^TOO FEW' err_wtk.txt && fail "wtk configuration: a loader failure was reported"

echo "PASS"
