#!/usr/bin/env bash
# The window's panel under Xvfb on a desktop of 1366 x 768, the window maximized to it: a click on a preset at
# the first question and another while the field turns, each taken (the title names it); the panel's pause
# and the picture beside the panel still the sharp picture of a step; the saved PNG in the pictures folder
# equal to the headless host's snapshot of the same step, and the recorded GIF to its {gif} of the same
# steps; ESC at the end, exit code 0. Then the coil editor on a field that turns: a value that the dialog
# refuses, typed with Enter, marked and its reason shown below the editor, nothing taken; a slider let go of
# applies at once, the field restarting with the editor's coils, and the keys stay with the panel: one ESC
# gives them back, the next ends the program. The panel's controls are found where
# panel_places says the panel draws them.
#
#   window_panel_test.sh PROGRAM PANEL_PLACES CHECKER FOLDER
#
# FOLDER keeps the screenshot of the panel's layout, window-panel-1366x768.png, the screen with the editor's
# refusal, window-editor-1366x768.xwd, and what a failed run leaves.
# Exits 77, which CTest counts as skipped, when a tool is missing or the program has no window or headless
# host.
set -uo pipefail

source "$(dirname "$0")/window_test_lib.sh"

if [ "${1:-}" != "--inside" ]; then
  usage="usage: window_panel_test.sh PROGRAM PANEL_PLACES CHECKER FOLDER"
  program=${1:?$usage}
  places=${2:?$usage}
  checker=${3:?$usage}
  keep=${4:?$usage}
  require "$program" "xvfb-run Xvfb xauth xdotool" "sdl headless"
  mkdir -p "$keep"
  rm -f "$keep"/window-panel-1366x768.png "$keep"/*.xwd
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The steps of two-phase that the paused window may show.
  headless_steps 60 "" --preset=two-phase
  run_in_xvfb 1366x768 "$program" "$places" "$checker" "$work" "$keep"
  exit $?
fi

program=$2
places=$3
checker=$4
work=$5
keep=$6
screen=$work/Xvfb_screen0

# The state, the settings and the pictures folder are the run's own: user-dirs.dirs names the folder.
export XDG_STATE_HOME=$work/state HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
printf '# the desktop'"'"'s folders\nXDG_PICTURES_DIR="$HOME/Immagini"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
pictures=$HOME/Immagini

trap stop_program EXIT

# The middle of the control NAME, in the window's coordinates, as "X Y".
declare -A place
middle() {
  local rect=${place[$1]:-}
  [ -n "$rect" ] || fail "panel_places did not say where $1 is"
  read -r x y w h <<<"$rect"
  echo "$((x + w / 2)) $((y + h / 2))"
}
press() {
  local at
  at=$(middle "$1")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$window" $at click 1
}

# A file that the panel writes: it appears, whole, in the pictures folder.
wait_for_file() {
  local pattern=$1 found=
  for _ in $(seq 100); do
    found=$(find "$pictures" -maxdepth 1 -name "$pattern" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

start_window --rate=2
maximize_window 1366 768
while read -r name x y w h; do place[$name]="$x $y $w $h"; done < <(
  "$places" 1366 768 768 picture preset:three-phase preset:two-phase pause step save gif ||
    fail "panel_places failed")

# A preset at the first question, then another while the field of the first turns.
sleep 0.5
press preset:three-phase
wait_for_title "vortimagnetic - three-phase - 2 steps/s"
press preset:two-phase
wait_for_title "vortimagnetic - two-phase - 2 steps/s"

# Paused by the panel, a few steps on: the picture beside it is the sharp picture of a step.
sleep 1.5
press pause
wait_for_title "vortimagnetic - two-phase - paused"
sleep 0.5
cp "$screen" "$work/paused.xwd"
read -r px py pw ph <<<"${place[picture]}"
shot=$keep/window-panel-1366x768.png
"$checker" --place="$px,$py,$pw,$ph" "$work/paused.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "$shot" "$work"/step-*.png ||
  fail "the paused picture beside the panel is not the sharp picture of a step (the window: $shot)"
echo "the screenshot of the panel's layout: $shot"

# The picture saved: the headless host's snapshot of the same step, byte for byte.
press save
saved=$(wait_for_file 'vortimagnetic-two-phase-step-*.png') || fail "no picture appeared in $pictures"
step=${saved##*-step-}
step=${step%.png}
cmp -s "$saved" "$work/step-$step.png" || fail "$saved is not the headless host's snapshot of step $step"
echo "saved $saved, the snapshot of step $step"

# A GIF of the next 100 steps, taken from a step by the panel's single step and then at the wheel's pace; it
# keeps the delays of the rate at its start. The headless host's {gif} of the same steps is the same file.
press gif
press step
press pause
wait_for_title "vortimagnetic - two-phase - 2 steps/s"
read -r cx cy <<<"$(middle picture)"
xdotool mousemove --window "$window" "$cx" "$cy"
for _ in 1 2 3 4 5 6 7 8; do xdotool click 4; done
wait_for_title "vortimagnetic - two-phase - 240 steps/s"
gif=$(wait_for_file "vortimagnetic-two-phase-step-$step-100-steps.gif") || fail "no GIF appeared in $pictures"
(cd "$work" && "$program" --host=headless --rate=2 --preset=two-phase \
  --keys="{steps $step}{gif $work/reference.gif 100}{steps 100}{esc}") || fail "the headless host made no GIF"
cmp -s "$gif" "$work/reference.gif" || fail "$gif is not the headless host's {gif} of steps $((step + 1)) to $((step + 100))"
echo "recorded $gif, the {gif} of steps $((step + 1)) to $((step + 100))"

# The program's own keys are still its own: ESC ends it.
xdotool mousemove --window "$window" "$cx" "$cy" click 1
wait_for_title "vortimagnetic - two-phase - paused"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Escape
expect_end 0 ESC

# The coil editor, its section unfolded with the animation's and the field's folded, as panel_places folds
# them.
start_window --rate=2
maximize_window 1366 768
sleep 0.5
press preset:two-phase
wait_for_title "vortimagnetic - two-phase - 2 steps/s"
folded=
for section in animation field coils; do
  # shellcheck disable=SC2086
  while read -r name x y w h; do place[$name]="$x $y $w $h"; done < <(
    "$places" 1366 768 768 $folded "section:$section" || fail "panel_places failed")
  press "section:$section"
  folded+=" click:section:$section"
  sleep 0.2
done
# shellcheck disable=SC2086
while read -r name x y w h; do place[$name]="$x $y $w $h"; done < <(
  "$places" 1366 768 768 $folded coil:2:1 coil:1:1:slider apply || fail "panel_places failed")
# Below the editor's buttons, where its reason is written; in the light red of the panel's errors.
read -r ax ay _ ah <<<"${place[apply]}"
below="--place=$ax,$((ay + ah)),$((1366 - ax)),$((768 - ay - ah))"
read -r fx fy fw fh <<<"${place[coil:2:1]}"
field="--place=$fx,$fy,$fw,$fh"
reason() { "$checker" --find=FF7373 "$below" "$screen" "$X" "$Y" "$WIDTH" "$HEIGHT" >/dev/null; }
reason && fail "a reason is shown below the editor before any value is refused"
# Coil 2 with coil 1's orientation: refused with Enter, the field marked, the field of two-phase turning on.
# Each key held for a frame of the panel's, which reads the keys down at its frame.
tap() {
  local key
  for key; do
    xdotool keydown "$key"
    sleep 0.1
    xdotool keyup "$key"
  done
}
press coil:2:1
sleep 0.3
tap End BackSpace BackSpace BackSpace 0 Return
sleep 0.5
reason || fail "no reason shown below the editor for coil 2's orientation refused"
"$checker" --find=8C1F1F "$field" "$screen" "$X" "$Y" "$WIDTH" "$HEIGHT" >/dev/null ||
  fail "coil 2's refused orientation is not marked"
cp "$screen" "$keep/window-editor-1366x768.xwd"
echo "the screen with the editor's refusal: $keep/window-editor-1366x768.xwd (XWD)"
wait_for_title "vortimagnetic - two-phase - 2 steps/s"
# Coil 1's orientation by its slider, let go of at its middle, about 180 degrees: taken with coil 2's 0, the
# field restarting with the coils (the title names them).
press coil:1:1:slider
taken=
for _ in $(seq 100); do
  taken=$(xdotool getwindowname "$window" 2>/dev/null)
  [[ $taken =~ ^"vortimagnetic - coils "([0-9]+)",10,50,0;0,10,50,90 - 2 steps/s"$ ]] && break
  sleep 0.1
done
orientation=${BASH_REMATCH[1]:-}
[ -n "$orientation" ] && [ "$orientation" -ge 170 ] && [ "$orientation" -le 190 ] ||
  fail "the slider let go of at its middle did not take coil 1 at about 180 degrees: the title is \"$taken\""
sleep 0.3
reason && fail "the reason is still shown after the slider has applied"
echo "the editor: a refused orientation's reason shown; a slider let go of applied $orientation degrees"
# After the editor's apply the keys stay with the panel: the first ESC gives them back, the second ends the
# program.
xdotool windowfocus --sync "$window" 2>/dev/null
tap Escape
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "ESC after the editor's apply ended the program"
tap Escape
expect_end 0 "the second ESC after the editor's apply"
