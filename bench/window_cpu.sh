#!/usr/bin/env bash
# The window host's CPU time while the field turns: the program's share of a core over SECONDS of the
# animation (three coils, 60 steps per second unless OPTIONs say otherwise), in a window of WIDTH x HEIGHT
# that fills an Xvfb screen of that size, as a window made full screen does (Xvfb has no window manager to do
# it). Prints the share in percent, to two places.
#
#   bench/window_cpu.sh PROGRAM WIDTH HEIGHT SECONDS [OPTION...]
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  [ $# -ge 4 ] || { echo "usage: bench/window_cpu.sh PROGRAM WIDTH HEIGHT SECONDS [OPTION...]" >&2; exit 2; }
  for tool in xvfb-run Xvfb xauth xdotool; do
    command -v "$tool" >/dev/null || { echo "bench/window_cpu.sh: $tool is missing" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 ${2}x${3}x24 -nolisten tcp" bash "$0" --inside "$@"
fi
shift
program=$1 width=$2 height=$3 seconds=$4
shift 4

# The window's state is kept in a folder of the run's own: the home's remembered size is neither read nor
# replaced.
state=$(mktemp -d)
export XDG_STATE_HOME=$state
"$program" --host=sdl --rate=60 --preset=three-phase "$@" >/dev/null 2>&1 &
pid=$!
# SIGTERM ends the program as a Ctrl-Break does (exit code 255).
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$state"' EXIT
window=$(timeout 20 xdotool search --sync --name '^vortimagnetic' 2>/dev/null | head -1)
[ -n "$window" ] || { echo "bench/window_cpu.sh: no window appeared" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
sleep 3  # the window at its size, the animation under way
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
start=$(ticks)
sleep "$seconds"
end=$(ticks)
awk -v a="$start" -v b="$end" -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f\n", (b - a) * 100 / (s * hz) }'
