# Driving the running program with real X input, and waiting on what it
# writes to standard error.
#
# Source after lib/window.sh (which gives fail()). The functions use $pid (the
# program), $wid (its main window, see wait_main_window), $err (the file that
# receives its standard error) and $build (the build folder, for panel_layout).
# Every wait polls the program's own lines with a generous limit, so that a
# busy machine or a sanitizer build only makes it slower: DRIVE_WAIT seconds
# (default 180) for one line.

DRIVE_WAIT="${DRIVE_WAIT:-180}"
mark=0          # lines of $err already consumed by wait_line
line=""         # the line wait_line found last
panel_wid=""    # the "Control Panel" window
panel_kind=""   # panel_layout's data-set option (--raw or --frame-data)
panel_opened=() # rollouts opened so far, in order
layout=""       # panel_layout's output for the panel as it is now

# Runs xdotool with a time limit (a stuck X server must not hang the test).
xdo() {
  timeout 30 xdotool "$@" 2>/dev/null
}

# Forgets every line written so far: the next wait_line looks at later lines.
skip_lines() {
  mark="$(wc -l <"$err")"
}

# Waits for the next whole line after the consumed ones that matches the
# extended regular expression $1 (within $2 seconds, default DRIVE_WAIT);
# sets line and consumes everything up to it.
wait_line() {
  local re="$1" secs="${2:-$DRIVE_WAIT}" total found ended=""
  local deadline=$((SECONDS + secs))
  while :; do
    total="$(wc -l <"$err")"  # whole lines only: a line being written has no end yet
    if [ "$total" -gt "$mark" ]; then
      found="$(sed -n "$((mark + 1)),${total}p" "$err" | grep -a -n -E -m 1 -- "$re")"
      if [ -n "$found" ]; then
        line="${found#*:}"
        mark=$((mark + ${found%%:*}))
        return 0
      fi
    fi
    # A program that wrote the line and then ended at once: the file is read
    # once more after the end is seen, before the wait is given up.
    if ! kill -0 "$pid" 2>/dev/null; then
      [ -z "$ended" ] || fail "the program ended while waiting for a line /$re/"
      ended=1
      continue
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "no line /$re/ within $secs s"
    sleep 0.1
  done
}

# Sends keys (xdotool key names) to the main window.
keys() {
  xdo key --window "$wid" "$@" || fail "could not send keys $*"
}

# Moves the cursor from sample $1 to sample $2 with the keys Ctrl+] / Escape
# (200), ] / [ (20) and } / { (1).
move_cursor() {
  local d=$(($2 - $1)) k=() big=ctrl+bracketright mid=bracketright one=braceright
  if [ "$d" -lt 0 ]; then d=$((-d)); big=Escape; mid=bracketleft; one=braceleft; fi
  while [ "$d" -ge 200 ]; do k+=("$big"); d=$((d - 200)); done
  while [ "$d" -ge 20 ]; do k+=("$mid"); d=$((d - 20)); done
  while [ "$d" -ge 1 ]; do k+=("$one"); d=$((d - 1)); done
  [ "${#k[@]}" = 0 ] || keys "${k[@]}"
}

# Pixel of overlay point ($1, $2) (x 0 to 160 from the left edge, y 0 to 120
# from the bottom edge of the main window); sets px and py.
overlay_pixel() {
  local size w h
  size="$(xdo getwindowgeometry "$wid" | sed -n 's/.*Geometry: *//p')"
  w="${size%x*}" h="${size#*x}"
  read -r px py < <(awk -v x="$1" -v y="$2" -v w="$w" -v h="$h" \
    'BEGIN { printf "%d %d\n", x / 160 * w + 0.5, (120 - y) / 120 * h + 0.5 }')
}

# A left click at overlay point ($1, $2) of the main window.
overlay_click() {
  overlay_pixel "$1" "$2"
  xdo mousemove --window "$wid" "$px" "$py" click 1 || fail "could not click the main window"
}

# Overlay buttons (centres of their boxes).
click_set() { overlay_click 135 4.5; }
click_rec() { overlay_click 144 4.5; }
click_setaz() { overlay_click 154 4.5; }

# Finds the "Control Panel" window and lays out its controls, rollouts closed,
# for the data set: $1 is --raw for a raw record, --frame-data for a saved
# frame track.
find_panel() {
  panel_wid=""
  for _ in $(seq 1 300); do
    panel_wid="$(xdo search --pid "$pid" --name '^Control Panel$' | head -n 1)"
    [ -n "$panel_wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its control panel appeared"
    sleep 0.1
  done
  [ -n "$panel_wid" ] || fail "no window named \"Control Panel\""
  panel_kind="$1"
  panel_opened=()
  panel_layout
}

# Computes the panel's layout for the rollouts opened so far and waits until
# the window has taken its size: from then on a click lands where the layout
# says.
panel_layout() {
  local args=("$panel_kind") r size
  for r in "${panel_opened[@]}"; do args+=(--open "$r"); done
  layout="$("$build/panel_layout" "${args[@]}")" || fail "panel_layout failed"
  size="$(sed -n 's/^size //p' <<<"$layout")"
  for _ in $(seq 1 300); do
    [ "$(xdo getwindowgeometry "$panel_wid" | sed -n 's/.*Geometry: *//p')" = "$size" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  fail "the control panel did not reach its size $size"
}

# Clicks the panel control of kind $1 with label $2 (on its left part: a
# checkbox or radio button reacts on its box).
panel_click() {
  local x y
  read -r x y < <(awk -v k="$1" -v l="$2" '$1 == k {
      label = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", label)
      if (label == l) { printf "%d %d\n", $2 + 0.25 * ($4 - $2), ($3 + $5) / 2; exit }
    }' <<<"$layout")
  [ -n "$x" ] || fail "no $1 \"$2\" in the control panel"
  xdo mousemove --window "$panel_wid" "$x" "$y" click 1 || fail "could not click \"$2\""
}

# Opens rollout $1 of the panel.
panel_open() {
  panel_click rollout "$1"
  panel_opened+=("$1")
  panel_layout
}

# Calibrates the tag frame on the stretch from the cursor ($1, the sample it
# stands on) over $2 steps of 20 samples: "Set", the cursor key ] and "Rec".
calibrate() {
  local from="$1" steps="$2"
  skip_lines
  click_set
  wait_line '^Track Location '
  [ "$line" = "Track Location $from" ] || fail "set-point: \"$line\", expected sample $from"
  keys $(printf 'bracketright %.0s' $(seq 1 "$steps"))
  click_rec
  wait_line '^DBG 0$'
  wait_line '^Track Made'
}

# Sets course: the course over ground of the track (degrees, 0 north, 90
# east) from the cursor (sample c) to sample c + 600. The cursor goes forward
# three times by 200 samples (Ctrl+]) and back (Escape); each step writes the
# position at the new cursor ("X Y east north", m). The cursor ends where it
# began.
track_course() {
  local i e0 n0 e1 n1
  skip_lines
  keys ctrl+bracketright ctrl+bracketright ctrl+bracketright Escape Escape Escape
  for i in 1 2 3 4 5 6; do
    wait_line '^X Y '
    # shellcheck disable=SC2086
    set -- $line
    [ "$i" = 3 ] && { e1="$3"; n1="$4"; }
    [ "$i" = 6 ] && { e0="$3"; n0="$4"; }
  done
  course="$(awk -v e0="$e0" -v n0="$n0" -v e1="$e1" -v n1="$n1" \
    'BEGIN { printf "%.3f\n", atan2(e1 - e0, n1 - n0) * 45 / atan2(1, 1) }')"
}

# Turns the tag on the animal (overlay rotate arrows held, then "SetAz" to
# rebuild the track) until the track's course from the cursor over 600
# samples is within 1.5 degrees of $1. A held arrow turns the tag by its value
# at every drawn frame, and how many frames a press lasts depends on the
# machine: each press is measured by the course it changed, the next one is
# sized from that, and the value shrinks as the course comes close.
turn_tag_to() {
  local want="$1" err_deg rot hold rate="" before ox
  click_setaz
  track_course
  for _ in $(seq 1 40); do
    err_deg="$(awk -v w="$want" -v c="$course" 'BEGIN {
        d = w - c; while (d > 180) d -= 360; while (d <= -180) d += 360; printf "%.3f\n", d }')"
    if awk -v d="$err_deg" 'BEGIN { exit !(d < 1.5 && d > -1.5) }'; then
      echo "tag turned: course $course, wanted $want"
      return 0
    fi
    # A positive value turns the course clockwise; the arrows left of the
    # bar's centre (overlay x 109) give the value (109 - x) / 2 per frame.
    ox="$(awk -v d="$err_deg" 'BEGIN { a = (d < 0 ? -d : d); s = (d < 0 ? -1 : 1)
        printf "%.3f\n", 109 - 2 * s * (a > 10 ? 1 : (a > 3 ? 0.25 : 0.03)) }')"
    hold="$(awk -v d="$err_deg" -v ox="$ox" -v rate="$rate" 'BEGIN {
        if (rate == "") { print 0.2; exit }
        r = (109 - ox) / 2; h = 0.7 * (d < 0 ? -d : d) / (rate * (r < 0 ? -r : r))
        printf "%.3f\n", (h < 0.02 ? 0.02 : (h > 3 ? 3 : h)) }')"
    overlay_pixel "$ox" 9
    skip_lines
    # Press, hold and release in one go: the length of the press is the input;
    # what it did is measured below.
    xdo mousemove --window "$wid" "$px" "$py" mousedown 1 sleep "$hold" mouseup 1 ||
      fail "could not press the rotate arrows"
    wait_line '^ROTATE '
    rot="${line#ROTATE }"
    click_setaz
    before="$course"
    track_course
    echo "turning the tag: course $before, $rot per frame for $hold s: $course"
    # Frames per second of press, from what the press did.
    rate="$(awk -v a="$before" -v b="$course" -v r="$rot" -v h="$hold" -v old="$rate" 'BEGIN {
        d = b - a; while (d > 180) d -= 360; while (d <= -180) d += 360
        f = d / (r * h); if (f <= 0.5) { print (old == "" ? 5 : old); exit }
        printf "%.3f\n", f }')"
  done
  fail "the tag could not be turned to course $want (last $course)"
}
