#!/usr/bin/env bash
# The program in a real window under Xvfb, as a person would use it: the title screen, a dialog typed with
# xdotool, the animation, then ESC and exit code 0. The pixels are read from Xvfb's own copy of its screen
# (-fbdir, an XWD file), so nothing beyond xvfb, xauth and xdotool is needed.
#
#   window_session_test.sh PROGRAM [FOLDER]
#
# FOLDER keeps the screenshots and the program's output of a failed run (default: a temporary folder).
# Exits 77, which CTest counts as skipped, when a tool is missing or the program has no window host.
set -uo pipefail

source "$(dirname "$0")/window_test_lib.sh"

if [ "${1:-}" != "--inside" ]; then
  program=${1:?usage: window_session_test.sh PROGRAM [FOLDER]}
  require "$program" "xvfb-run Xvfb xauth xdotool od" sdl
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  keep=${2:-$work}
  mkdir -p "$keep"
  # The window opens as it was left, at 1x: 640 x 480, the panel hidden.
  mkdir -p "$work/state/vortimagnetic"
  printf 'width=640\nheight=480\npanel=hidden\n' >"$work/state/vortimagnetic/window"
  run_in_xvfb 1024x768 "$program" "$work" "$keep"
  exit $?
fi

program=$2
work=$3
keep=$4
screen=$work/Xvfb_screen0

export XDG_STATE_HOME=$work/state

trap stop_program EXIT

# One 32-bit big-endian field of the XWD header.
header_field() { od -An -tu4 --endian=big -j $(($1 * 4)) -N 4 "$screen" | tr -d ' '; }

start_window
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window" 2>/dev/null

[ "$(header_field 11)" = 32 ] || fail "the screen is not 32 bits per pixel"
pixels_at=$(($(header_field 0) + $(header_field 19) * 12))
line_bytes=$(header_field 12)
lsb_first=$([ "$(header_field 7)" = 0 ] && echo 1 || echo 0)

# Where the window puts the 640 x 480 picture: the largest whole factor that fits, centred.
factor=$((WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480))
[ "$factor" -ge 1 ] || fail "the window is smaller than 640 x 480: ${WIDTH}x$HEIGHT"
left=$((X + (WIDTH - 640 * factor) / 2))
top=$((Y + (HEIGHT - 480 * factor) / 2))

# The colour at picture pixel (x, y) as RRGGBB.
colour_at() {
  local sx=$((left + $1 * factor)) sy=$((top + $2 * factor))
  local -a b
  read -r -a b < <(od -An -tx1 -j $((pixels_at + sy * line_bytes + sx * 4)) -N 4 "$screen")
  if [ "$lsb_first" = 1 ]; then echo "${b[2]}${b[1]}${b[0]}"; else echo "${b[1]}${b[2]}${b[3]}"; fi
}

# Whether picture row y holds the colour anywhere from x0 to x1.
row_has() {
  local colour=$1 y=$2 x0=$3 x1=$4
  local sy=$((top + y * factor)) sx0=$((left + x0 * factor)) count=$(((x1 - x0 + 1) * factor))
  od -An -v -tx1 -w4 -j $((pixels_at + sy * line_bytes + sx0 * 4)) -N $((count * 4)) "$screen" |
    awk -v want="$colour" -v lsb="$lsb_first" \
      '{ c = lsb ? $3 $2 $1 : $2 $3 $4; if (c == want) found = 1 } END { exit !found }'
}

wait_for_colour() {
  local x=$1 y=$2 colour=$3 what=$4
  for _ in $(seq 100); do
    [ "$(colour_at "$x" "$y")" = "$colour" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for $what"
    sleep 0.1
  done
  fail "$what: ($x, $y) is $(colour_at "$x" "$y"), not $colour"
}

expect_colour() {
  local got
  got=$(colour_at "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: ($1, $2) is $got, not $3"
}

# The title screen. Text rows are 16 pixels on the PC and 19.2 in the 4:3 picture.
wait_for_colour 636 9 aa0000 "the red header row (column 80)"
expect_colour 320 393 0000aa "the blue main window (row 21)"
title=0
for y in $(seq 39 56); do row_has ffffff "$y" 176 280 && title=1 && break; done
[ "$title" = 1 ] || fail "no white title text in row 3 from column 23"

# The dialog: two coils, at 0 and 90 degrees, 10 A/m, 50 Hz, initial arguments 0 and 90.
for answer in 2 0 10 50 0 90 10 50 90; do
  xdotool type --delay 20 "$answer"
  xdotool key Return
done

# The graphics screen: the vector diagram's dark grey face, and coil 1's equation in yellow.
wait_for_colour 40 240 555555 "the vector diagram's face"
yellow=0
for y in $(seq 216 223); do row_has ffff55 "$y" 320 620 && yellow=1 && break; done
[ "$yellow" = 1 ] || fail "no yellow equation of coil 1 right of the vector diagram"

# The animation turns the vectors and counts the time.
cp "$screen" "$work/first.xwd"
ticks=$(getconf CLK_TCK)
cpu_start=$(cpu_ticks)
sleep 2
cpu_end=$(cpu_ticks)
cmp -s "$screen" "$work/first.xwd" && fail "the picture did not change in 2 s of animation"
echo "the animation took $(((cpu_end - cpu_start) * 100 / (2 * ticks))) % of a core"

xdotool key Escape
expect_end 0 ESC
