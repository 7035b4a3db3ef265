#!/usr/bin/env bash
# Runs without a window: tavrix3d --batch with no display and no sound
# device, its exit statuses and reasons, and scripts/run-batch.sh over four
# simulated records against four runs one after the other.
# Usage: batch.sh <tavrix3d> <build dir>
set -u
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
build="$(cd "$2" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

# No display, no sound device: the run must not reach for either.
batch() { env -u DISPLAY -u XAUTHORITY AUDIODEV=/nonexistent timeout 300 "$prog" --batch "$@"; }

# ---- the modes ---------------------------------------------------------------------
"$prog" --help >help.txt 2>&1 || fail "--help ended with status $?"
grep -q -- '--batch <config>' help.txt && grep -q 'exit status' help.txt ||
  fail "--help does not list the modes: $(cat help.txt)"

# ---- one record: the files, the console ----------------------------------------------
mkdir rec && cd rec
"$build/tagsim" --preset demo --hours 0.2 --format bin --name demo --out . >tagsim.log 2>&1 ||
  fail "tagsim: $(cat tagsim.log)"
sed '/^end$/d' demo_bin.txt >steps.txt
printf 'calibrate 100 400\ntag_azimuth 40\nsetaz\ngeoref_toggle\nexport demo_out.nc\nexport demo_out.csv\nend\n' >>steps.txt
cd .. && mkdir out1 && cd out1
batch ../rec/steps.txt >log.txt 2>&1 || fail "the batch run ended with status $?: $(tail -n 5 log.txt)"
for f in demo.vec wdemo.txt demo_session.txt demo_out.nc demo_out.csv allDives.txt AllDivesStats.csv DivePhases.csv \
  DepthHist.csv geoTimeLatLon.csv; do
  [ -s "$f" ] || fail "the batch run wrote no $f"
done
grep -q '^SESSION STEP 4 of 4 : georef_toggle$' log.txt && grep -q '^BATCH DONE : ' log.txt ||
  fail "the console lines do not show the steps and the end: $(grep -E '^(BATCH|SESSION)' log.txt)"
if command -v ncdump >/dev/null; then
  ncdump -h demo_out.nc >header.txt || fail "ncdump cannot read the export"
  for v in P pitch roll head speed; do
    grep -Eq "float $v\(samples\)" header.txt || fail "the export has no variable $v: $(cat header.txt)"
    grep -q "$v:sampling_rate = 5" header.txt || fail "$v has no sampling_rate of 5 Hz: $(cat header.txt)"
  done
else
  echo "ncdump is not installed (Debian package netcdf-bin): the export's header is not looked at"
fi
cd ..

# ---- the tag azimuth fitted to the fixes, and repeated --------------------------------
# The demo's calibration stretch heads 40 degrees true with declination -14.5:
# the true azimuth is 54.5 degrees.
mkdir fit && cd fit
# A fix every minute.
"$build/tagsim" --preset demo --hours 0.25 --fixes 60 --format bin --name demo --out . >tagsim.log 2>&1 ||
  fail "tagsim: $(cat tagsim.log)"
sed '/^end$/d' demo_bin.txt >fit.txt
printf 'calibrate 100 400\ntag_azimuth fit\nend\n' >>fit.txt
mkdir one two
(cd one && batch ../fit.txt >log.txt 2>&1) || fail "tag_azimuth fit: status $?: $(tail -n 5 one/log.txt)"
line="$(grep '^TAG AZIMUTH FIT [-0-9.]* deg : [0-9]* legs used' one/log.txt)" ||
  fail "no fit line: $(grep 'TAG AZIMUTH' one/log.txt)"
grep -q '^TAG AZIMUTH FIT speed scale ' one/log.txt && grep -q '^TAG AZIMUTH 5[45].[0-9] deg (fitted to the fixes)$' one/log.txt ||
  fail "the fit's lines are missing: $(grep 'TAG AZIMUTH' one/log.txt)"
awk -v l="$line" 'BEGIN { split(l, w, " "); d = w[4] - 54.5; exit !(d < 0.5 && d > -0.5) }' ||
  fail "the fitted azimuth is not within 0.5 degrees of 54.5: $line"
grep -q '^tag_azimuth fit$' one/demo_session.txt || fail "the session file does not keep tag_azimuth fit"
cp one/demo_session.txt again.txt
(cd two && batch ../again.txt >log.txt 2>&1) || fail "the session file's repeat: status $?: $(tail -n 5 two/log.txt)"
cmp -s one/demo.vec two/demo.vec || fail "the repeat of tag_azimuth fit gives another track"
cd ..

# ---- exit statuses and reasons --------------------------------------------------------
# Each case: a configuration's lines (or none: the file is missing), the
# status, and a piece of the reason on the BATCH FAILED line.
cp rec/demo.bin rec/DTAG7.txt rec/demo_fix.txt .
head -n 8 rec/demo_bin.txt >head.txt  # tagon ... name, without the data key
case_no=0
check_status() {
  local want="$1" reason="$2" lines="$3"
  case_no=$((case_no + 1))
  mkdir "case$case_no"
  [ "$lines" = MISSING ] || printf '%s\n' "$lines" >"case$case_no.txt"
  local status=0
  (cd "case$case_no" && batch "../case$case_no.txt" >log.txt 2>&1) || status=$?
  [ "$status" = "$want" ] || fail "case $case_no: status $status, expected $want: $(tail -n 3 "case$case_no/log.txt")"
  grep -q "^BATCH FAILED : .*$reason" "case$case_no/log.txt" ||
    fail "case $case_no: no reason \"$reason\": $(tail -n 3 "case$case_no/log.txt")"
}
base="$(cat head.txt)"
check_status 2 "cannot open it" MISSING
check_status 2 "3 problems in the configuration" "$base
bin_file demo.bin
calibrat 100 400
end"
check_status 2 "problem" "$base
bin_file demo.bin
calibrate 100 four
end"
check_status 3 "the record was not loaded" "$base
bin_file missing.bin
calibrate 100 400
end"
check_status 4 "1 step could not be done" "$base
bin_file demo.bin
calibrate 100 99999999
end"
check_status 4 "1 step could not be done" "$base
bin_file demo.bin
setaz
end"
# No dives in the first 12 minutes of the demo: the dive estimate is refused.
check_status 4 "1 step could not be done" "$base
bin_file demo.bin
calibrate 100 400
tag_azimuth dives
end"
check_status 4 "not calibrated" "$base
bin_file demo.bin
end"
mkdir -p "case$((case_no + 1))/demo.vec"  # a folder where the track goes
check_status 5 "could not be written" "$base
bin_file demo.bin
calibrate 100 400
end"

# ---- many records at once ---------------------------------------------------------------
mkdir many && cd many
: >list.txt
for k in 1 2 3 4; do
  "$build/tagsim" --preset demo --hours 0.3 --format bin --mount "$((k * 20)),0,0" --name "r$k" --out . \
    >"tagsim$k.log" 2>&1 || fail "tagsim: $(cat "tagsim$k.log")"
  { sed '/^end$/d' "r${k}_bin.txt"; printf 'calibrate 100 400\nsetaz\ngeoref_toggle\ngeoref_fit\nexport r%s.nc\nend\n' "$k"; } >"r$k.txt"
  echo "r$k.txt" >>list.txt
done
t0=$(date +%s.%N)
for k in 1 2 3 4; do
  mkdir -p "seq/r$k" && (cd "seq/r$k" && batch "../../r$k.txt" >batch.log 2>&1) || fail "record r$k alone failed"
done
t1=$(date +%s.%N)
TAVRIX3D="$prog" "$root/scripts/run-batch.sh" -j 4 -o par -l list.txt >summary.txt 2>&1 ||
  fail "run-batch.sh failed: $(cat summary.txt)"
t2=$(date +%s.%N)
[ "$(grep -c '^OK r[1-4].txt ' summary.txt)" = 4 ] || fail "the summary does not name four records done: $(cat summary.txt)"
for k in 1 2 3 4; do
  for f in seq/r$k/*; do
    [ "$(basename "$f")" = batch.log ] && continue
    cmp -s "$f" "par/r$k/$(basename "$f")" || fail "par/r$k/$(basename "$f") differs from the run alone"
  done
done
awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "four records: one after the other %.1f s, run-batch.sh -j 4 %.1f s\n", b - a, c - b }'
# A record that fails makes the whole run fail, and is named.
printf 'r1.txt\nnothere.txt\n' >list2.txt
status=0
TAVRIX3D="$prog" "$root/scripts/run-batch.sh" -j 2 -o par2 -l list2.txt >summary2.txt 2>&1 || status=$?
[ "$status" = 1 ] && grep -q '^FAILED nothere.txt status 2 ' summary2.txt && grep -q '^OK r1.txt ' summary2.txt ||
  fail "a failed record is not named, or the run did not fail: $(cat summary2.txt)"
echo "PASS"
