#!/usr/bin/env bash
# Time from start to the first drawn frame of long records, and the peak
# memory at that moment, next to the streaming anchor of bench_streamload, in
# one run.
#
#   bench/first_frame.sh build/tavrix3d build/bench_streamload build/tagsim [BEFORE]
#
# BEFORE (optional) is a tavrix3d built from other sources (e.g. an older
# commit); it is then measured on the same records, interleaved.
# TAVRIX_BENCH_SCALE (e.g. 0.05) shortens the records; TAVRIX_BENCH_REPS (3)
# sets the repetitions (the medians are printed).
#
# Records (simulated humpback, binary DTAG, written by tagsim into a temporary
# folder, about 1.2 GB, removed at the end):
#   12h_400Hz: 12 hours at 400 Hz, raw_smooth 80 (5 Hz track)
#   7d_50Hz:   7 days at 50 Hz, raw_smooth 10 (5 Hz track)
#   base:      6 minutes at 50 Hz, raw_smooth 10 (the program's base)
# Per record and repetition, in this order:
#   anchor     bench_streamload --child anchor: read, convert and decimate the
#              record block by block (its own time from main, its peak)
#   start-up   bench_streamload --child startup: the start-up without a window
#              (time, peak, and "kept": the heap in use at its end, i.e. the
#              track's own arrays and the rest the program keeps)
#   first      the program under an X server of its own (Xvfb, Mesa's software
#              renderer) with bench/swapcount.c preloaded: time from the
#              process start to the return of the first buffer swap, the peak
#              resident memory (VmHWM) then; the program ends there
#   before     the same with BEFORE
# Goals: first frame <= 2.5 x anchor + 0.6 s; peak <= kept + base + 64 MB, where
# base is the first-frame peak of the 6-minute record (for the 12 h record also
# <= 0.35 x one full-rate float copy of its eight raw channels).
# Needs Xvfb and a C compiler. Not part of the test suite.
set -uo pipefail

[ $# -ge 3 ] || { sed -n '2,30p' "$0"; exit 2; }
abspath() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
prog="$(abspath "$1")"
stream="$(abspath "$2")"
tagsim="$(abspath "$3")"
before=""
[ $# -ge 4 ] && before="$(abspath "$4")"
scale="${TAVRIX_BENCH_SCALE:-1}"
reps="${TAVRIX_BENCH_REPS:-3}"

. "$root/tests/e2e/lib/own_display.sh"
work="$(mktemp -d /tmp/tavrix-first-frame-XXXXXX)"
cleanup() {
  stop_own_display
  rm -rf "$work"
}
trap cleanup EXIT
start_own_display 1600x1000x24

cc -shared -fPIC -O2 "$here/swapcount.c" -o "$work/swapcount.so" -ldl || exit 1

# name rate hours smooth
records=("base 50 0.1 10" "12h_400Hz 400 12 80" "7d_50Hz 50 168 10")
for r in "${records[@]}"; do
  set -- $r
  hours="$3"
  [ "$1" != base ] && hours=$(awk -v h="$3" -v s="$scale" 'BEGIN { print h * s }')
  dir="$work/$1"
  "$tagsim" --preset demo --rate "$2" --hours "$hours" --smooth "$4" --format bin --fixes 600 \
    --no-truth --name long --out "$dir" 2>"$work/tagsim.txt" || { cat "$work/tagsim.txt"; exit 1; }
  sed "s/^/$1: /" "$work/tagsim.txt"
  # One full-rate float copy of the eight raw channels, MB.
  awk -v r="$1" '/raw samples/ { printf "%s copy %.1f\n", r, $2 * 8 * 4 / 1e6 }' "$work/tagsim.txt" >>"$work/copies.txt"
  # The names bench_streamload's children read.
  ln -s long.bin "$dir/rec.bin"
  ln -s long_bin.txt "$dir/start.txt"
  echo "$4" >"$dir/smooth"
done

results="$work/results.txt"  # record what seconds peakMB keptMB
# stream MODE DIR: one bench_streamload child ("seconds kept result peakKB").
stream() {
  "$stream" --child "$1" "$2" | awk '{ printf "%.4f %.1f %.1f\n", $1, $4 * 1024 / 1e6, $2 / 1e6 }'
}
# first PROGRAM DIR: time to the first frame ("seconds peakMB heapMB").
first() {
  local out="$work/first.txt"
  rm -f "$out"
  (cd "$2" && printf 'long_bin.txt\n' | SWAPCOUNT_FIRST="$out" SWAPCOUNT_FIRST_EXIT=1 \
    LD_PRELOAD="$work/swapcount.so" timeout 300 "$1" >/dev/null 2>&1)
  if [ -s "$out" ]; then
    awk '{ printf "%.4f %.1f %.1f\n", $1, $3 * 1024 / 1e6, $5 / 1e6 }' "$out"
  else
    echo "nan nan nan"
  fi
}
for rep in $(seq 1 "$reps"); do
  for r in "${records[@]}"; do
    set -- $r
    dir="$work/$1"
    if [ "$1" != base ]; then
      echo "$1 anchor $(stream anchor "$dir")" | tee -a "$results"
      echo "$1 start-up $(stream startup "$dir")" | tee -a "$results"
    fi
    echo "$1 first $(first "$prog" "$dir")" | tee -a "$results"
    [ -n "$before" ] && echo "$1 before $(first "$before" "$dir")" | tee -a "$results"
    # Drop nothing from the page cache: every measurement reads a warm file.
  done
done

# Medians per record and measure, then the goals.
echo
[ "$scale" != 1 ] && echo "records shortened: TAVRIX_BENCH_SCALE=$scale (the names and the 0.35 x check are for 1)"
printf '%-10s %-9s %8s %9s %9s\n' record measure "time s" "peak MB" "heap MB"
awk '
  FILENAME ~ /copies/ { copy[$1] = $3; next }
  { key = $1 " " $2; n[key]++; t[key, n[key]] = $3; p[key, n[key]] = $4; k[key, n[key]] = $5
    if (!(key in seen)) { seen[key] = 1; order[++m] = key } }
  function med(a, key,   i, j, c, v, x) {
    c = n[key]
    for (i = 1; i <= c; i++) v[i] = a[key, i]
    for (i = 1; i <= c; i++) for (j = i + 1; j <= c; j++) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
    return v[int((c + 1) / 2)]
  }
  END {
    for (i = 1; i <= m; i++) {
      key = order[i]; split(key, w, " ")
      T[key] = med(t, key); P[key] = med(p, key); K[key] = med(k, key)
      printf "%-10s %-9s %8.2f %9.0f %9.0f\n", w[1], w[2], T[key], P[key], K[key]
    }
    base = P["base first"]
    for (i = 1; i <= m; i++) {
      key = order[i]; split(key, w, " ")
      if (w[2] != "first" || w[1] == "base") continue
      a = T[w[1] " anchor"]; kept = K[w[1] " start-up"]
      tg = 2.5 * a + 0.6; mg = kept + base + 64
      printf "%-10s first frame %.2f s vs goal %.2f s (2.5 x anchor + 0.6): %s; first / anchor %.2f\n",
        w[1], T[key], tg, T[key] <= tg ? "met" : "NOT met", T[key] / a
      printf "%-10s peak %.0f MB vs goal %.0f MB (kept %.0f + base %.0f + 64): %s\n",
        w[1], P[key], mg, kept, base, P[key] <= mg ? "met" : "NOT met"
      if (w[1] ~ /400Hz/)
        printf "%-10s peak %.0f MB vs 0.35 x one full-rate float copy (%.0f MB) = %.0f MB: %s\n",
          w[1], P[key], copy[w[1]], 0.35 * copy[w[1]], P[key] <= 0.35 * copy[w[1]] ? "met" : "NOT met"
      if ((w[1] " before") in T)
        printf "%-10s before: %.2f s, peak %.0f MB; now / before: time %.2f, peak %.2f\n",
          w[1], T[w[1] " before"], P[w[1] " before"], T[key] / T[w[1] " before"], P[key] / P[w[1] " before"]
    }
  }' "$work/copies.txt" "$results"
