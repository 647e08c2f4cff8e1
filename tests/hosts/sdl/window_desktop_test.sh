#!/usr/bin/env bash
# The window on a desktop of 1366 x 768 under Xvfb, as a teacher starts it from the menu: its size (85 % of the
# desktop at 4:3, then as it was left, a remembered size that no longer fits cut down, a broken state file
# passed over with one line), its icon and its window class against the desktop entry's StartupWMClass, and a
# close request ending the program with 0 in the text phase and in the graphics phase (Ctrl-C stays 255).
#
#   window_desktop_test.sh PROGRAM CLOSE_REQUEST DESKTOP_ENTRY
#
# The state folder is a temporary one (XDG_STATE_HOME), never the home's.
# Exits 77, which CTest counts as skipped, when a tool is missing or the program has no window host.
set -uo pipefail

source "$(dirname "$0")/window_test_lib.sh"

if [ "${1:-}" != "--inside" ]; then
  usage="usage: window_desktop_test.sh PROGRAM CLOSE_REQUEST DESKTOP_ENTRY"
  program=${1:?$usage}
  close_request=${2:?$usage}
  entry=${3:?$usage}
  require "$program" "xvfb-run Xvfb xauth xdotool xprop" sdl
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  run_in_xvfb 1366x768 "$program" "$close_request" "$entry" "$work"
  exit $?
fi

program=$2
close_request=$3
entry=$4
work=$5
export XDG_STATE_HOME=$work/state
state=$XDG_STATE_HOME/vortimagnetic/window
run=

trap stop_program EXIT

# Starts the program, the run named for the failures' messages.
start() {
  run=$1
  start_window
}

expect_size() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "${WIDTH}x$HEIGHT" = "$1" ] || fail "the window is ${WIDTH}x$HEIGHT, not $1"
}

expect_state() {
  local want
  want=$(printf '# vortimagnetic'"'"'s window as it was left\nwidth=%s\nheight=%s\npanel=shown' "${1%x*}" "${1#*x}")
  [ "$(cat "$state" 2>/dev/null)" = "$want" ] || fail "the state file holds \"$(cat "$state" 2>/dev/null)\", not $1"
}

expect_quiet() {
  [ ! -s "$work/program.log" ] || fail "the program wrote: $(cat "$work/program.log")"
}

type_dialog() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  for answer in 2 0 10 50 0 90 10 50 90; do
    xdotool type --delay 20 "$answer"
    xdotool key Return
  done
  for _ in $(seq 100); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "vortimagnetic - two-phase - 60 steps/s" ] && return 0
    sleep 0.1
  done
  fail "the graphics did not start"
}

# The first run: 85 % of 1366 x 768, the picture at 4:3 beside the panel, the desktop entry's class, the icon;
# closed in the text phase.
start "first run"
expect_size 1160x606
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] || fail "the desktop entry $entry has no StartupWMClass"
wm_class=$(xprop -id "$window" -notype WM_CLASS)
[ "$wm_class" = "WM_CLASS = \"$class\", \"$class\"" ] || fail "$wm_class, not the desktop entry's $class"
icon=$(xprop -id "$window" -len 8 _NET_WM_ICON | head -1)
[[ "$icon" == *"Icon (64 x 64)"* ]] || fail "no 64 x 64 icon: $icon"
"$close_request" "$window" || fail "the close request was not sent"
expect_end 0 "a close request in the text phase"
expect_quiet
expect_state 1160x606
[ "$(stat -c %a "$state")" = 600 ] || fail "the state file has mode $(stat -c %a "$state"), not 600"
[ "$(stat -c %a "${state%/*}")" = 700 ] || fail "the state folder has mode $(stat -c %a "${state%/*}"), not 700"

# The size as it was left; resized, then closed while the field turns.
start "second run"
expect_size 1160x606
xdotool windowsize --sync "$window" 800 600
type_dialog
"$close_request" "$window" || fail "the close request was not sent"
expect_end 0 "a close request in the graphics phase"
expect_quiet
expect_state 800x600

# Ctrl-C is still Ctrl-Break.
start "third run"
expect_size 800x600
xdotool windowfocus --sync "$window" key ctrl+c 2>/dev/null
expect_end 255 "Ctrl-C"

# A broken state file: one line, and the first run's size; written anew at the end.
printf 'width=wide\nheight=600\n' >"$state"
start "broken state"
expect_size 1160x606
"$close_request" "$window" || fail "the close request was not sent"
expect_end 0 "a close request"
expected="vortimagnetic: the window's state $state is ignored: line 1: width \"wide\" is not a whole number from 1 to 100000"
[ "$(cat "$work/program.log")" = "$expected" ] || fail "the output is not the one line \"$expected\""
expect_state 1160x606

# A size that no longer fits the desktop is cut down to it.
printf 'width=2560\nheight=1440\n' >"$state"
start "too large"
expect_size 1366x768
"$close_request" "$window" || fail "the close request was not sent"
expect_end 0 "a close request"
expect_quiet
expect_state 1366x768
echo "sizes, icon, window class, close requests and the state file as expected"
