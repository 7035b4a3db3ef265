#!/usr/bin/env bash
# The program started on a saved track while no file can grow (a file-size
# limit of 0, as on a full disk): the start-up tables "DepthHist.csv",
# "allDives.txt", "AllDivesStats.csv" and "DivePhases.csv" of an earlier run stay byte for byte,
# each failure is named on standard error with its reason ("SAVE DIVES" still
# comes first), no temporary file is left behind, and the program goes on
# showing its window.
# Usage: write_failure.sh <tavrix3d> <build dir>
set -u
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
build="$(cd "$2" && pwd)"
# On an X server of its own: windows of other tests must not be found in its place.
. "$(dirname "${BASH_SOURCE[0]}")/lib/own_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
err=""
begin_window_test

tables="DepthHist.csv allDives.txt AllDivesStats.csv DivePhases.csv"

make_tracks
grep -q '^vec trk.vec wtrk.txt ' maketrack.out || fail "unexpected names: $(cat maketrack.out)"
rm -f $tables  # maketrack's own start-up wrote some of them

# 1. A normal run writes the tables: these are the earlier results.
err=err_good.txt
printf 'wtrk.txt\n' | timeout 120 "$prog" >out_good.txt 2>"$err" &
pid=$!
wait_main_window "normal run"
check_still_running "normal run"
stop_program
for f in $tables; do
  [ -s "$f" ] || fail "normal run: no $f"
  cp "$f" "earlier_$f"
done
grep -q '^FAILURE to write' "$err" && fail "normal run: a write failure was reported"

# 2. The same start-up with a file-size limit of 0. Standard error goes
# through a pipe, which the limit does not touch.
err=err_full.txt
mkfifo errpipe
cat errpipe >"$err" &
catpid=$!
(
  ulimit -f 0
  exec timeout 120 "$prog"
) <<<"wtrk.txt" >/dev/null 2>errpipe &
pid=$!
wait_main_window "run without room"
check_still_running "run without room"
stop_program
wait "$catpid"

for f in $tables; do
  cmp -s "$f" "earlier_$f" || fail "$f changed although it could not be written"
  grep -qx "FAILURE to write $f : File too large" "$err" || fail "no failure line for $f"
done
saved="$(grep -nx 'SAVE DIVES' "$err" | cut -d: -f1)"
failed="$(grep -nx 'FAILURE to write allDives.txt : File too large' "$err" | cut -d: -f1)"
[ -n "$saved" ] && [ "$saved" -lt "$failed" ] || fail "\"SAVE DIVES\" does not come before the failure line"
leftover="$(ls -A | grep '^\..*\.tmp$')"
[ -z "$leftover" ] || fail "temporary files left behind: $leftover"

echo "PASS"
