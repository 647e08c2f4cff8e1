#!/usr/bin/env bash
# The X server goes away under the running program (Xvfb killed), once while a line is read and once while the
# field turns: the program must say so in one line and end with its own exit code, not with Xlib's messages
# and the 1 that means "the graphics could not start".
#
#   display_lost_test.sh PROGRAM
#
# Exits 77, which CTest counts as skipped, when a tool is missing or the program has no window host.
set -uo pipefail

source "$(dirname "$0")/window_test_lib.sh"
readonly kExitDisplayGone=8

program=${1:?usage: display_lost_test.sh PROGRAM}
require "$program" "Xvfb xdotool" sdl

work=$(mktemp -d)
export XDG_STATE_HOME=$work/state
server=
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$server" ] && kill -KILL "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED ($phase): $*"
  echo "the program's output:"
  cat "$work/program.log"
  exit 1
}

for phase in dialog animation; do
  # Xvfb picks a free display itself and writes its number to the descriptor given.
  : >"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  display=:$(head -1 "$work/display")

  # In a sanitizer build: SDL's system libraries leak at the end (see window_session_test.sh).
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 DISPLAY=$display \
    "$program" --host=sdl >"$work/program.log" 2>&1 &
  pid=$!
  window=$(DISPLAY=$display timeout 20 xdotool search --sync --name '^vortimagnetic$' 2>/dev/null | head -1)
  [ -n "$window" ] || fail "no window titled vortimagnetic appeared"
  if [ "$phase" = animation ]; then
    DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
    for answer in 2 0 10 50 0 90 10 50 90; do
      DISPLAY=$display xdotool type --delay 20 "$answer"
      DISPLAY=$display xdotool key Return
    done
  fi
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its display went away"

  kill "$server"
  wait "$server" 2>/dev/null
  server=
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program still runs 10 s after its display went away"
  wait "$pid"
  code=$?
  pid=
  [ "$code" = $kExitDisplayGone ] || fail "exit code $code, not $kExitDisplayGone"
  expected="vortimagnetic: the display $display went away"
  [ "$(cat "$work/program.log")" = "$expected" ] || fail "the output is not the one line \"$expected\""
  echo "$phase: exit code $code, \"$expected\""
done
