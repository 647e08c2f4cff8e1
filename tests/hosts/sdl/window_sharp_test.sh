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
  # The steps that the window may show when it is paused: the same dialog.
  headless_steps 40 $'2\n0\n10\n50\n0\n90\n10\n50\n90\n'
  # The picture alone: the panel as hidden by F1 in an earlier run.
  mkdir -p "$work/state/vortimagnetic"
  printf 'panel=hidden\n' >"$work/state/vortimagnetic/window"
  run_in_xvfb 1366x768 "$program" "$checker" "$work" "$keep"
  exit $?
fi

program=$2
checker=$3
work=$4
keep=$5
screen=$work/Xvfb_screen0
export XDG_STATE_HOME=$work/state

trap stop_program EXIT

start_window --rate=2
maximize_window 1366 768
xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window" 2>/dev/null

# A click in the text phase is only the window's focus: the animation starts unpaused.
xdotool click 1
for answer in 2 0 10 50 0 90 10 50 90; do
  xdotool type --delay 20 "$answer"
  xdotool key Return
done
wait_for_title "vortimagnetic - two-phase - 2 steps/s"

xdotool mousemove --window "$window" 683 384 click 1
wait_for_title "vortimagnetic - two-phase - paused"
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
xdotool click 1
wait_for_title "vortimagnetic - two-phase - 5 steps/s"
changed=0
for _ in $(seq 20); do
  cmp -s "$screen" "$work/paused.xwd" || { changed=1 && break; }
  sleep 0.1
done
[ "$changed" = 1 ] || fail "the animation did not go on after the second click"

# Paused again, ESC ends the pause and reaches the program, which ends.
xdotool click 1
wait_for_title "vortimagnetic - two-phase - paused"
xdotool key Escape
expect_end 0 "ESC while paused"
