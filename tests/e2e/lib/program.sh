# The set-up of a test that drives the running program through its windows.
#
# Source it with the test's own arguments, "<tavrix3d> <build dir>":
#   . "$here/lib/program.sh" "$@"
# It sets prog and build (absolute paths: the test works in a folder of its
# own), sources own_display.sh, window.sh and drive.sh, and gives
# start_program and quit_program. The test then calls begin_window_test.
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
build="$(cd "$2" && pwd)"
_program_lib="$(dirname "${BASH_SOURCE[0]}")"
. "$_program_lib/own_display.sh"
. "$_program_lib/window.sh"
. "$_program_lib/drive.sh"
err=""
err_noise='^KeyBoard'  # every key sent is echoed; fail() leaves those lines out

# Starts the program with the answer $1 to its first prompt (the
# configuration file), standard error into $2 (standard output into the same
# name ending .out), and waits for its main window at 720x480; with $3 (--raw
# for a raw record, --frame-data for a saved track) for its control panel too.
# The program runs under a limit of 300 s; with --direct before the arguments
# it runs directly under this shell instead, so that $pid is the program itself
# and a kill reaches it (the test's own time limit and the exit trap stop it).
start_program() {
  local direct=""
  if [ "$1" = --direct ]; then direct=1; shift; fi
  err="$2"
  if [ -n "$direct" ]; then
    printf '%s\n' "$1" | "$prog" >"${2%.txt}.out" 2>"$2" &
  else
    printf '%s\n' "$1" | timeout 300 "$prog" >"${2%.txt}.out" 2>"$2" &
  fi
  pid=$!
  mark=0
  wait_main_window "$1"
  wait_window_size 720x480 300 "$1"
  [ -z "${3:-}" ] || find_panel "$3"
}

# Ends the program with the panel's "Quit" and checks its exit status 0; with
# $1, first waits (at most 60 s) for a line that matches it.
quit_program() {
  local status=0
  panel_click button Quit
  [ -z "${1:-}" ] || wait_line "$1" 60
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 0 ] || fail "\"Quit\" ended the program with status $status"
}
