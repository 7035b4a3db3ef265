# Starts an X server (Xvfb) of the calling script's own and exports DISPLAY.
#
# Other tests show windows of the same title at the same time on the shared
# display; one that overlaps or fills the screen would hide ours, take our
# synthetic clicks, or be found in its place. Source this file after setting
# up a cleanup trap that calls stop_own_display.
#
# -noreset: without it the server resets whenever its last fully connected
# client leaves (each xdotool call is one), and a program still in its
# connection handshake at that moment is dropped ("failed to open display").
own_display_pid=""

start_own_display() {
  command -v Xvfb >/dev/null || { echo "FAIL: Xvfb is not installed"; exit 1; }
  local fdfile
  fdfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800x24}" -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
  own_display_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    rm -f "$fdfile"
    echo "FAIL: Xvfb did not start"
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$fdfile")"
  rm -f "$fdfile"
  export LIBGL_ALWAYS_SOFTWARE=1
}

stop_own_display() {
  if [ -n "$own_display_pid" ]; then
    kill "$own_display_pid" 2>/dev/null
    wait "$own_display_pid" 2>/dev/null
    own_display_pid=""
  fi
}
