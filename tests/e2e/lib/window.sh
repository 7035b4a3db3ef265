# Waiting for the program's main window "Tavrix3D Ardan Velkor" on the X
# display, and checking its size.
#
# Source this file (after lib/own_display.sh); the functions read the
# program's process id from $pid and set / read the window id in $wid, and end
# the test through fail() (the one below, or the script's own defined after).
# An optional last argument of the waits is put before every failure message
# (e.g. the configuration run).

# Ends the test: the message, then the tail of the program's standard error
# (the file named by $err, when set), without the lines that match the
# extended regular expression $err_noise when that is set (e.g. '^KeyBoard',
# the echo of every key a driven test sends).
fail() {
  echo "FAIL: $*"
  if [ -n "${err:-}" ]; then
    echo "--- stderr of the program (tail):"
    if [ -n "${err_noise:-}" ]; then
      grep -av -E -- "$err_noise" "$err" 2>/dev/null | tail -n 30
    else
      tail -n 30 "$err" 2>/dev/null
    fi
  fi
  exit 1
}

# Starts a test on an X server of its own (screen $1, see start_own_display) in
# a fresh working folder $work, entered; at exit the program $pid is stopped,
# the X server too, and the folder removed.
begin_window_test() {
  work="$(mktemp -d)"
  pid=""
  trap end_window_test EXIT
  start_own_display "$@"
  cd "$work" || exit 1
}

end_window_test() {
  stop_program
  stop_own_display
  rm -rf "$work"
}

# Writes maketrack's saved tracks into the working folder (name trk: trk.vec
# with its reload configuration wtrk.txt, trk.wtk with trk_wtk.txt); what it
# printed goes to maketrack.out. Needs $build.
make_tracks() {
  "$build/maketrack" --out . --name trk >maketrack.out 2>maketrack.log ||
    { tail -n 20 maketrack.log; fail "maketrack could not write the data sets"; }
}

# Waits (at most about 30 s) for the main window of the program $pid; sets wid.
wait_main_window() {
  local what="${1:+$1: }"
  wid=""
  for _ in $(seq 1 300); do
    wid="$(xdotool search --pid "$pid" --name '^Tavrix3D Ardan Velkor$' 2>/dev/null | head -n 1)"
    [ -n "$wid" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "${what}the program ended before its window appeared"
    sleep 0.1
  done
  fail "${what}no window named \"Tavrix3D Ardan Velkor\""
}

# Waits until the window $wid has the size WxH ($1), at most $2 tenths of a
# second (default 300); fails when the program ends first.
wait_window_size() {
  local want="$1" tries="${2:-300}" what="${3:+$3: }" size=""
  for _ in $(seq 1 "$tries"); do
    size="$(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: *//p')"
    [ "$size" = "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "${what}the program ended"
    sleep 0.1
  done
  fail "${what}window size $size, expected $want"
}

# Checks a second later that the program $pid still runs with its window shown.
check_still_running() {
  local what="${1:+$1: }"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "${what}the program ended while showing its window"
}

# Stops the program $pid (if any) and waits for it.
stop_program() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
  fi
}
