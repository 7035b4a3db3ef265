#!/usr/bin/env bash
# The researcher's workflow through the real program, with real X input on an
# X server of its own, checked against the tag simulator's truth.
#
# 1. A simulated 42-minute humpback record (binary DTAG, 5 Hz track, two
#    dives, a fix every two minutes at the surface) is loaded. The tag frame is
#    calibrated on the level start (overlay "Set", the cursor key ], "Rec");
#    "Fit Azimuth" aims the tag at the fixes, and the overlay arrows and
#    "SetAz" check (and would turn it) until the track heads as the animal did; "Toggle Georef" shifts the track onto the first
#    fix, "Fit Fixes" fits the speed model, the keys a (and u once) tie the
#    track to every fix; "Save Track" writes wf.vec and its reload
#    configuration wwf.txt, and the session file wf_session.txt.
#    Run without a window in a fresh folder, the session file makes the same
#    wf.vec byte for byte.
#    The saved track passes through every fix, its heading, pitch, roll and
#    depth follow the truth, and the reload configuration names the track, the
#    tag-on time and the first fix.
# 2. The program is started again on wwf.txt. The keys y and n step the
#    cursor to the dives' starts, ] moves it into the dive, r records a key
#    point; "Save File" closes the key-point file wf2.txt (wf1.txt, which the
#    first run ended with END at "Quit", is passed over). Its rows carry the
#    dive number, start, length and depth and the point's time, depth and
#    angles, as worked out from the truth.
#
# Every step waits for the program's own line on standard error.
# Usage: workflow.sh <tavrix3d> <build dir>
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/program.sh" "$@"
begin_window_test 1600x1000x24

"$build/tagsim" --preset demo --rate 10 --smooth 2 --hours 0.7 --fixes 120 --format bin \
  --name wf --out . >tagsim.log 2>&1 || fail "tagsim could not write the record: $(cat tagsim.log)"
samples=$(($(wc -l <wf_truth.txt) - 1))
fixes="$(sed -n 's/^HMS //p' wf_fix.txt)"
[ "$samples" = 12599 ] && [ "$fixes" -ge 10 ] || fail "unexpected record: $samples samples, $fixes fixes"

# Truth course over the stretch the tag is turned on: samples 400 to 1000 of
# the level start (the first leg lasts 420 s, 2100 samples).
want_course="$(awk '$1 == 400 { e0 = $3; n0 = $4 } $1 == 1000 { e1 = $3; n1 = $4 }
  END { printf "%.3f\n", atan2(e1 - e0, n1 - n0) * 45 / atan2(1, 1) }' wf_truth.txt)"

# ---- 1. calibrate, turn, georeference, fit, save --------------------------------
start_program wf_bin.txt err1.txt --raw
wait_line '^FIX FILE SUCCESS'
calibrate 100 15                 # samples 100 ... 399; the cursor ends on 400
# "Fit Azimuth" aims the tag at the fixes; the turn below then only checks the
# course (it turns no further when the course is within 1.5 degrees).
skip_lines
panel_click button "Fit Azimuth"
wait_line '^TAG AZIMUTH FIT [-0-9.]+ deg : [0-9]+ legs used'
wait_line '^TAG AZIMUTH [-0-9.]+ deg \(fitted to the fixes\)$'
fitted="${line#TAG AZIMUTH }"
fitted="${fitted% deg (fitted to the fixes)}"
awk -v a="$fitted" 'BEGIN { exit !(a > 54.0 && a < 55.0) }' ||
  fail "Fit Azimuth set $fitted degrees; the record's azimuth is 54.5"
turn_tag_to "$want_course"

panel_open "Create New Track"
panel_click button "Toggle Georef"
wait_line '^toggle geo $'
panel_click button "Fit Fixes"
wait_line '^fit to fixes $'
for _ in $(seq 1 15); do wait_line '^PARMS '; done

# a ties the track to the next fix, once per fix; u takes the last step back
# (and the fix index with it), and a a does it again.
keys $(printf 'a %.0s' $(seq 1 "$fixes")) u a a
for i in $(seq 1 "$((fixes + 3))"); do
  [ "$i" = "$((fixes + 1))" ] || wait_line '^DX  DY '  # u makes no step of its own
  wait_line '^MAKE TRACK EULER$'
done

panel_click checkbox "Save Track"
wait_line '^Save Track wf$'
wait_line '^WRITE TRACK $'
quit_program

[ -s wf.vec ] && [ -s wwf.txt ] || fail "\"Save Track\" wrote no wf.vec and wwf.txt"

# The reload configuration: the track, the tag-on time, the first fix as the
# origin (northing, easting, decimal hours of its clock time), and the keys of
# the configuration that still apply to the saved track.
read -r fix_n fix_e fix_h < <(awk 'NR == 3 { split($1, c, ":"); printf "%s %s %.9f\n", $2, $3, c[1] + c[2] / 60 + c[3] / 3600 }' wf_fix.txt)
awk -v n="$fix_n" -v e="$fix_e" -v h="$fix_h" '
  NR == 1 && $0 != "smooth 1" { bad = 1 }
  NR == 2 && $0 != "vec_file wf.vec" { bad = 1 }
  NR == 3 && $0 != "tagon_hms 10 30 0" { bad = 1 }
  NR == 4 && $0 != "name wf" { bad = 1 }
  NR == 5 && ($1 != "lat_lon_t" || (($2 - n)^2 > 1e-6) || (($3 - e)^2 > 1e-6) || (($4 - h)^2 > 1e-10)) { bad = 1 }
  NR == 6 && $0 != "animal HUMPBACK" { bad = 1 }
  NR == 7 && $0 != "declination -14.5" { bad = 1 }
  NR == 8 && $0 != "fix_file wf_fix.txt" { bad = 1 }
  NR == 9 && $0 != "end" { bad = 1 }
  END { exit bad || NR != 9 }' wwf.txt || fail "wwf.txt is not the reload configuration: $(cat wwf.txt)"

# The session file repeats the window's session without hands: run with
# --batch from a fresh folder, it writes the same track byte for byte.
[ -s wf_session.txt ] || fail "\"Save Track\" wrote no wf_session.txt"
grep -q '^calibrate 100 400$' wf_session.txt && grep -q '^setaz$' wf_session.txt &&
  grep -q '^georef_toggle$' wf_session.txt && grep -q '^speed_fit$' wf_session.txt &&
  [ "$(grep -c '^georef_step$' wf_session.txt)" = "$((fixes + 2))" ] &&
  grep -q '^georef_undo$' wf_session.txt ||
  fail "wf_session.txt does not hold the session's steps: $(cat wf_session.txt)"
mkdir again
(cd again && timeout 300 "$prog" --batch ../wf_session.txt >batch.log 2>&1) ||
  fail "the session file did not run without a window: $(tail -n 5 again/batch.log)"
cmp -s wf.vec again/wf.vec || fail "the session file run without a window made another wf.vec"
cmp -s wf_session.txt again/wf_session.txt || fail "the batch run's session file differs from the window's"

# The saved track against the truth. Rows of wf.vec from line 4: x y z, forward
# x y z, dorsal x y z (world x east, y north, z up), dynamic acceleration.
# Heading = atan2(Fx, Fy), pitch = -asin(Fz) (nose-down positive), roll =
# atan2(Lz, Dz) with the port axis L = -(F x D): the frame the program derives
# its angles from. Positions are local metres from the first fix.
[ "$(sed -n 's/^NRecords //p' wf.vec)" = "$samples" ] || fail "wf.vec does not hold $samples samples"
report="$(awk -v tagon=37800 '
  function deg(r) { return r * 45 / atan2(1, 1) }
  function wrap(d) { while (d > 180) d -= 360; while (d <= -180) d += 360; return d }
  function clock(s, p) { split(s, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
  FILENAME == "wf_truth.txt" && FNR > 1 { tx[$1] = $3; ty[$1] = $4; tz[$1] = $5; th[$1] = $6; tp[$1] = $7; tr[$1] = $8; next }
  FILENAME == "wf_fix.txt" && FNR > 2 { fs[++nf] = (clock($1) - tagon) * 5; fe[nf] = $3; fn[nf] = $2; next }
  FILENAME == "wf.vec" && FNR > 3 && $1 != "End" {
    j = FNR - 4; x[j] = $1; y[j] = $2; z[j] = $3
    fx = $4; fy = $5; fz = $6; dx = $7; dy = $8; dz = $9
    lz = -(fx * dy - fy * dx); ln = sqrt((fy * dz - fz * dy)^2 + (fz * dx - fx * dz)^2 + (fx * dy - fy * dx)^2)
    h = deg(atan2(fx, fy)); p = -deg(atan2(fz, sqrt(1 - fz * fz))); r = deg(atan2(lz / ln, dz))
    if (tp[j] < 60 && tp[j] > -60) { eh = wrap(h - th[j]); sh += eh * eh; nh++ }
    ep = p - tp[j]; er = wrap(r - tr[j]); sp += ep * ep; sr += er * er; n++
    ez = z[j] - tz[j]; if (ez * ez > mz) mz = ez * ez
  }
  END {
    for (i = 1; i <= nf; i++) {
      s = fs[i]; de = x[s] - (fe[i] - fe[1]); dn = y[s] - (fn[i] - fn[1])
      if (de * de + dn * dn > mf) { mf = de * de + dn * dn; wf = i }
    }
    # Between consecutive fixes two minutes apart; a dive leaves a longer gap
    # to dead reckoning alone.
    for (i = 1; i < nf; i++) {
      if (fs[i + 1] - fs[i] > 600) continue
      for (j = fs[i]; j <= fs[i + 1]; j++) {
        de = x[j] - (tx[j] - tx[fs[1]]); dn = y[j] - (ty[j] - ty[fs[1]])
        if (de * de + dn * dn > mpos) mpos = de * de + dn * dn
      }
    }
    printf "samples %d fixes %d fixerr %.3f poserr %.1f zerr %.3f heading %.2f pitch %.2f roll %.2f\n",
      n, nf, sqrt(mf), sqrt(mpos), sqrt(mz), sqrt(sh / nh), sqrt(sp / n), sqrt(sr / n)
  }' wf_truth.txt wf_fix.txt wf.vec)"
echo "saved track: $report"
read -r _ n _ nf _ fixerr _ poserr _ zerr _ eh _ ep _ er <<<"$report"
[ "$n" = "$samples" ] && [ "$nf" = "$fixes" ] || fail "wf.vec or wf_fix.txt not read whole: $report"
awk -v f="$fixerr" -v p="$poserr" -v z="$zerr" -v h="$eh" -v pi="$ep" -v r="$er" 'BEGIN {
  exit !(f < 0.01 && p < 25 && z < 0.2 && h < 3 && pi < 2 && r < 2) }' ||
  fail "the saved track does not follow the truth: $report"

# ---- 2. reload, dives and key points ---------------------------------------------
# The dives as the truth has them: a dive starts on the sample before the first
# one deeper than 3 m and ends on the first one that is not (samples from 2 on).
read -r s1 e1 d1 s2 e2 d2 < <(awk 'FNR > 1 && $1 >= 2 {
    if ($5 < -3) { if (!in_dive) { k++; start[k] = $1 - 1; deep[k] = 0 } in_dive = 1; if ($5 < deep[k]) deep[k] = $5 }
    else if (in_dive) { end[k] = $1; in_dive = 0 } }
  END { if (k != 2) exit 1; print start[1], end[1], deep[1], start[2], end[2], deep[2] }' wf_truth.txt) ||
  fail "the simulated record does not have two dives"

start_program wwf.txt err2.txt --frame-data
wait_line "^Frame Data Loaded $samples\$"
wait_line '^FILE NAME wf2.txt$'

# y flags the current dive and moves on to the next one's start, the second
# dive (from position 0 of the two); ] moves 20 samples into it ("Track
# Center" names the sample it starts from); r records a key point there. n
# moves on, wrapping to the first dive.
keys y
wait_line '^TAB Y$'
keys bracketright
wait_line '^Track Center '
c2="${line#Track Center }"
keys r
wait_line '^SAVE POINTS DIVE 1$'
keys n
wait_line '^TAB N$'
keys bracketright
wait_line '^Track Center '
c1="${line#Track Center }"
keys r
wait_line '^SAVE POINTS DIVE 0$'
for c in "$c1:$s1" "$c2:$s2"; do
  d=$((${c%:*} - ${c#*:}))
  [ "${d#-}" -le 1 ] || fail "a dive stepped to starts at sample ${c%:*}, the truth at ${c#*:}"
done
panel_click button "Save File"
wait_line '^saveFile close only$'
wait_line '^FILE NAME wf3.txt$'
quit_program

# wf2.txt: the header, the two key points and END. Each row: dive number,
# clock time of the dive start, its length (s) and deepest z (m), clock time of
# the point, its time since tag-on (s), z, roll, pitch and heading (degrees).
[ "$(wc -l <wf2.txt)" = 4 ] && head -n 1 wf2.txt | grep -q '^dive ' && [ "$(tail -n 1 wf2.txt)" = END ] ||
  fail "wf2.txt is not a key-point file with two points: $(cat wf2.txt)"
rows="$(sed -n '2,3p' wf2.txt)"
expected="2 $s2 $e2 $d2 $((c2 + 20))
1 $s1 $e1 $d1 $((c1 + 20))"
awk -v tagon=37800 '
  function clock(s, p) { split(s, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
  function off(a, b, tol) { return (a - b) > tol || (b - a) > tol }
  function wrap(d) { while (d > 180) d -= 360; while (d <= -180) d += 360; return d }
  FILENAME == "wf_truth.txt" { tz[$1] = $5; th[$1] = $6; tp[$1] = $7; tr[$1] = $8; next }
  FILENAME == "-" { want[++n] = $0; next }
  {
    split(want[FNR], w, " "); j = w[5]
    bad = $1 != w[1] || off(clock($2), tagon + w[2] * 0.2, 1.01) || off($3, (w[3] - w[2]) * 0.2, 0.41) ||
          off($4, w[4], 0.1) || $6 != sprintf("%5.3f", j * 0.2) || off(clock($5), tagon + j * 0.2, 1.01) ||
          off($7, tz[j], 0.1) || off($8, tr[j], 2) || off($9, tp[j], 2) || off(wrap($10 - th[j]), 0, 3)
    if (bad) { print "row " FNR ": " $0 "; truth: dive " w[1] " samples " w[2] " to " w[3] ", deepest " w[4] \
      ", point " j ": z " tz[j] " roll " tr[j] " pitch " tp[j] " heading " th[j]; status = 1 }
  }
  END { exit status }' wf_truth.txt - <(printf '%s\n' "$rows") <<<"$expected" >rows.log ||
  fail "key points off the truth: $(cat rows.log)"

echo "PASS"
