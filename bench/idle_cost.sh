#!/usr/bin/env bash
# What the program costs while the window is still, and how fast it draws while
# something moves: the demo data set (examples/demo) under an X server of its
# own, frames counted by bench/swapcount.c (loaded with LD_PRELOAD, it counts
# the buffer swaps of each window) and processor time read from /proc.
#
#   bench/idle_cost.sh build/tavrix3d [seconds]
#
# Phases (each `seconds` long, default 10; the moving ones half of it):
#   idle       nothing touched
#   playing    the overlay "Play" on
#   speed bar  the overlay speed bar held (playback off: the cursor steps)
#   view drag  the scene dragged with the left button, the pointer moving
# For each: frames per second of the main window and of the control panel,
# and cores used (user + system time / wall time, every thread of the process).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
secs="${2:-10}"
half=$(awk -v s="$secs" 'BEGIN { print s / 2 }')

. "$root/tests/e2e/lib/own_display.sh"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  stop_own_display
  rm -rf "$work"
}
trap cleanup EXIT
start_own_display 1600x1000x24

cc -shared -fPIC -O2 "$here/swapcount.c" -o "$work/swapcount.so" -ldl || exit 1
cp "$root"/examples/demo/* "$work/"
cd "$work" || exit 1
export SWAPCOUNT_FILE="$work/swaps.txt"
printf 'demo.txt\n' | LD_PRELOAD="$work/swapcount.so" "$prog" >prog.out 2>prog.err &
pid=$!

wid="" pwid=""
for _ in $(seq 1 300); do
  wid="$(xdotool search --pid "$pid" --name '^Tavrix3D Ardan Velkor$' 2>/dev/null | head -n 1)"
  pwid="$(xdotool search --pid "$pid" --name '^Control Panel$' 2>/dev/null | head -n 1)"
  [ -n "$wid" ] && [ -n "$pwid" ] && break
  sleep 0.1
done
[ -n "$wid" ] && [ -n "$pwid" ] || { echo "no windows"; exit 1; }
sleep 3  # start-up frames, the panel taking its size

# Swaps of window $1 as last written.
swaps_of() {
  awk -v w="$1" '$1 == w { print $2; found = 1 } END { if (!found) print 0 }' "$SWAPCOUNT_FILE" 2>/dev/null || echo 0
}
snapshot() {
  rm -f "$SWAPCOUNT_FILE"
  kill -USR1 "$pid"
  for _ in $(seq 1 50); do [ -s "$SWAPCOUNT_FILE" ] && break; sleep 0.02; done
  main_swaps=$(swaps_of "$wid")
  panel_swaps=$(swaps_of "$pwid")
  # utime + stime, clock ticks, of the whole process.
  ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  when=$(date +%s.%N)
}
# measure LABEL SECONDS: one phase.
measure() {
  snapshot
  local m0=$main_swaps p0=$panel_swaps t0=$ticks w0=$when
  sleep "$2"
  snapshot
  awk -v l="$1" -v m="$((main_swaps - m0))" -v p="$((panel_swaps - p0))" -v t="$((ticks - t0))" \
    -v w0="$w0" -v w1="$when" -v hz="$(getconf CLK_TCK)" 'BEGIN {
      d = w1 - w0
      printf "%-10s %6.1f s  main %8.1f fps  panel %8.1f fps  %6.3f cores\n", l, d, m / d, p / d, t / hz / d }'
}

# Overlay point ($1, $2) (x 0 ... 160 from the left, y 0 ... 120 from the
# bottom) of the 720 x 480 main window, in pixels.
px() { awk -v x="$1" 'BEGIN { printf "%d", x / 160 * 720 + 0.5 }'; }
py() { awk -v y="$2" 'BEGIN { printf "%d", (120 - y) / 120 * 480 + 0.5 }'; }

measure idle "$secs"

xdotool mousemove --window "$wid" "$(px 154 4.5)" "$(py 0 4.5)" click 1
sleep 1
measure playing "$half"
xdotool mousemove --window "$wid" "$(px 154 4.5)" "$(py 0 4.5)" click 1
sleep 1

# Speed bar held a little right of its centre (x 109): the cursor creeps on.
xdotool mousemove --window "$wid" "$(px 112 3)" "$(py 0 3)" mousedown 1
sleep 1
measure "speed bar" "$half"
xdotool mouseup 1
sleep 1

# View drag: the pointer goes back and forth every 20 ms.
moves=()
n=$(awk -v s="$half" 'BEGIN { printf "%d", (s + 2) / 0.04 }')
for _ in $(seq 1 "$n"); do moves+=(mousemove_relative -- 3 0 sleep 0.02 mousemove_relative -- -3 0 sleep 0.02); done
xdotool mousemove --window "$wid" 360 240 mousedown 1 "${moves[@]}" mouseup 1 &
drag=$!
sleep 1
measure "view drag" "$half"
wait "$drag"
sleep 1

measure "idle again" "$secs"
