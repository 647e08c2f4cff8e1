#!/usr/bin/env bash
# The window at 1366 x 768 under Xvfb, a laptop's or a projector's size and no whole multiple of 640 x 480: the
# picture as large as fits and sharp, compared with the headless host's snapshots of the same steps
# (window_picture_check); a click's pause (the title, the picture held, no CPU spent), the wheel's rate, and a
# key that ends the pause and reaches the program.
#
#   window_sharp_test.sh PROGRAM CHECKER FOLDER
#
# FOLDER keeps the screenshot, window-1366x768.png, and what a failed run leaves.
# Exits 77, which CTest counts as skipped, when a tool is missing or the program has no window host.
set -uo pipefail

source "$(dirname "$0")/window_test_lib.sh"

if [ "${1:-}" != "--inside" ]; then
  program=${1:?usage: window_sharp_test.sh PROGRAM CHECKER FOLDER}
  checker=${2:?usage: window_sharp_test.sh PROGRAM CHECKER FOLDER}
  keep=${3:?usage: window_sharp_test.sh PROGRAM CHECKER FOLDER}
  require "$program" "xvfb-run Xvfb xauth xdotool" "sdl headless"
  mkdir -p "$keep"
  rm -f "$keep"/window-1366x768.png "$keep"/*.xwd
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The steps that the window may show when it is paused, from the headless host: the same dialog.
  script=$'2\n0\n10\n50\n0\n90\n10\n50\n90\n'
  for step in $(seq -w 0 40); do script+="{snap $work/step-$step.png}{steps 1}"; done
  script+='{esc}'
  if ! (cd "$work" && "$program" --host=headless --keys="$script"); then
    echo "FAILED: the headless host could not take the snapshots"
    exit 1
  fi
  xvfb-run -a -s "-screen 0 1366x768x24 -fbdir $work" bash "$0" --inside "$program" "$checker" "$work" "$keep"
  exit $?
fi

program=$2
checker=$3
work=$4
keep=$5
screen=$work/Xvfb_screen0
export XDG_STATE_HOME=$work/state

trap stop_program EXIT

fail() {
  echo "FAILED: $*"
  cp "$screen" "$keep/window_sharp_failed.xwd" 2>/dev/null &&
    echo "the screen as it was: $keep/window_sharp_failed.xwd (XWD)"
  stop_program
  echo "the program's output:"
  cat "$work/program.log"
  exit 1
}

wait_for_title() {
  local want=$1 name=
  for _ in $(seq 100); do
    name=$(xdotool getwindowname "$window" 2>/dev/null)
    [ "$name" = "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for the title \"$want\""
    sleep 0.1
  done
  fail "the title is \"$name\", not \"$want\""
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$program" --host=sdl --rate=2 >"$work/program.log" 2>&1 &
pid=$!

window=$(timeout 20 xdotool search --sync --name '^vortimagnetic$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "no window titled vortimagnetic appeared"
# What a window manager does when the window is maximized.
xdotool windowmove "$window" 0 0 windowsize "$window" 1366 768
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
  [ "$WIDTH" = 1366 ] && [ "$HEIGHT" = 768 ] && break
  sleep 0.1
done
[ "$WIDTH" = 1366 ] && [ "$HEIGHT" = 768 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1366x768"
xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window" 2>/dev/null

# A click in the text phase is only the window's focus: the animation starts unpaused.
xdotool click 1
for answer in 2 0 10 50 0 90 10 50 90; do
  xdotool type --delay 20 "$answer"
  xdotool key Return
done
wait_for_title "vortimagnetic - 2 steps/s"

xdotool mousemove --window "$window" 683 384 click 1
wait_for_title "vortimagnetic - paused (2 steps/s)"
sleep 0.3
cp "$screen" "$work/paused.xwd"
ticks=$(getconf CLK_TCK)
cpu_start=$(cpu_ticks)
sleep 2
cpu_end=$(cpu_ticks)
cmp -s "$screen" "$work/paused.xwd" || fail "the picture changed while paused"
cpu=$(((cpu_end - cpu_start) * 100 / (2 * ticks)))
echo "paused, the program took $cpu % of a core"
[ "$cpu" -le 10 ] || fail "paused, the program took $cpu % of a core"

shot=$keep/window-1366x768.png
"$checker" "$work/paused.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$shot" "$work"/step-*.png ||
  fail "the paused window is not the sharp picture of a step (the window as a PNG: $shot)"
echo "the screenshot: $shot"

# The wheel while paused, then a click goes on at the new rate.
xdotool click 4
wait_for_title "vortimagnetic - paused (5 steps/s)"
xdotool click 1
wait_for_title "vortimagnetic - 5 steps/s"
changed=0
for _ in $(seq 20); do
  cmp -s "$screen" "$work/paused.xwd" || { changed=1 && break; }
  sleep 0.1
done
[ "$changed" = 1 ] || fail "the animation did not go on after the second click"

# Paused again, ESC ends the pause and reaches the program, which ends.
xdotool click 1
wait_for_title "vortimagnetic - paused (5 steps/s)"
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs 10 s after ESC while paused"
wait "$pid"
code=$?
pid=
[ "$code" = 0 ] || fail "exit code $code after ESC, not 0"
