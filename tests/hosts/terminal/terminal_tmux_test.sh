#!/usr/bin/env bash
# The program on the terminal host, driven in tmux as a person would use it: the title screen, the dialog, the
# animation, ESC; stopped in the animation and taken on again with fg; then ended by SIGTERM, and by a fatal
# runtime error. After each the terminal must be as it was found: the same stty settings, the main screen
# back, the cursor shown. Then at 100 x 30 and at 80 x 25, in symbols, the readouts and the captions read
# back as text, and in 16 colours each coil's curve shows in its colour; and TERM=dumb refused.
#   terminal_tmux_test.sh PROGRAM
# Exits 77 (skipped) where tmux is missing or the build has no terminal host.
set -euo pipefail

program=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
grep -q "this build has:.*terminal" <<<"$("$program" --help)" || { echo "no terminal host in this build: skipped"; exit 77; }

work=$(mktemp -d)
server="vorti-test-$$"  # a tmux server of its own, so that no session of the person running this is touched
tm() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

failures=0
pane=main  # the session that the steps below drive
fail() {
  echo "FAIL: $*"
  tm capture-pane -p -t "$pane" | sed 's/^/  | /'
  failures=$((failures + 1))
}
screen() { tm capture-pane -p -t "$pane"; }
# wait_for TEXT: until the screen shows TEXT, at most 10 s.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed \"$1\""
  return 1
}
wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "the program did not end"
  return 1
}
# braille: whether the input holds a braille cell (U+2800 to U+28FF, in UTF-8 E2 A0 80 to E2 A3 BF).
braille() { LC_ALL=C grep -q $'\xe2[\xa0-\xa3]'; }
program_pid() { pgrep -P "$(tm display -p -t main '#{pane_pid}')" -x "$(basename "$program")"; }

# start NAME [OPTION...]: the program in the shell of the pane, the stty settings saved before and after it.
start() {
  local name=$1
  shift
  rm -f "$work/$name".*
  local command="clear; stty -g > $work/$name.before; $program --host=terminal $* 2>$work/$name.err;"
  command+=" echo \$? > $work/$name.exit; stty -g > $work/$name.after"
  tm send-keys -t "$pane" "$command" Enter
}

# handed_back NAME EXIT_CODE: the program ended with the code, and left the terminal as it found it.
handed_back() {
  wait_for_file "$work/$1.exit" || return 0
  [ "$(cat "$work/$1.exit")" = "$2" ] || fail "$1: exit code $(cat "$work/$1.exit"), not $2"
  sleep 0.2
  cmp -s "$work/$1.before" "$work/$1.after" || fail "$1: stty settings changed"
  [ "$(tm display -p -t "$pane" '#{alternate_on}')" = 0 ] || fail "$1: still on the alternate screen"
  [ "$(tm display -p -t "$pane" '#{cursor_flag}')" = 1 ] || fail "$1: the cursor is hidden"
}

# answer TEXT...: each typed and sent with Enter, once the screen shows the prompt before it.
answer() {
  for a in "$@"; do
    tm send-keys -t "$pane" -l "$a"
    tm send-keys -t "$pane" Enter
    sleep 0.1
  done
}

# 80 x 24, as tmux and many terminals open: rows 1 to 24 of the screen are shown.
tm new-session -d -s main -x 80 -y 24 "env -u COLORTERM TERM=tmux-256color bash --norc --noprofile"
sleep 0.3

echo "title screen, dialog, animation, ESC"
start regular
if wait_for "Quante bobine ( 2 o 3 ) ?"; then
  header=$(screen | sed -n 1p)
  [ "$header" = " SCUOLAVERDEMONTEBELLOSUPERNA                               Ind. ELETTROTECNICO" ] ||
    fail "header row: \"$header\""
  screen | grep -qF "VORTIMAGNETIC V.1.0  di Bortellanzi" || fail "no title"
  tm capture-pane -p -e -t main | sed -n 1p | grep -q $'\e\\[[0-9;]*41m' || fail "the header row is not on red"
  answer 2
  wait_for "Orientamento [°] rispetto l'asse orizzontale della bobina 1 ?" &&
    answer 0 10 50 0 90 10 50 90
  sleep 1
  first=$(screen)
  sleep 0.5
  second=$(screen)
  braille <<<"$second" || fail "no graphics symbols on the screen"
  [ "$first" != "$second" ] || fail "the picture does not move"
  tm send-keys -t main Escape
fi
handed_back regular 0

echo "stopped during the animation (SIGTSTP), then fg"
rm -f "$work"/stop.*
# Alone on its command line: bash would go on with the rest of it when the program stops.
tm send-keys -t main "clear; stty -g > $work/stop.before; $program --host=terminal 2>$work/stop.err" Enter
if wait_for "Quante bobine"; then
  answer 2 0 10 50 0 90 10 50 90
  sleep 0.5
  pid=$(program_pid) && kill -TSTP "$pid"
  wait_for "Stopped"
  [ "$(tm display -p -t main '#{alternate_on}')" = 0 ] || fail "stopped: still on the alternate screen"
  [ "$(tm display -p -t main '#{cursor_flag}')" = 1 ] || fail "stopped: the cursor is hidden"
  tm send-keys -t main "stty -g > $work/stop.stopped; fg; echo \$? > $work/stop.exit; stty -g > $work/stop.after" Enter
  if wait_for_file "$work/stop.stopped"; then
    cmp -s "$work/stop.before" "$work/stop.stopped" || fail "stopped: stty settings changed"
  fi
  sleep 1
  [ "$(tm display -p -t main '#{alternate_on}')" = 1 ] || fail "after fg: not on the alternate screen"
  braille <<<"$(screen)" || fail "after fg: no graphics symbols on the screen"
  # In raw mode only: a line-buffered terminal would keep ESC until an Enter.
  tm send-keys -t main Escape
fi
handed_back stop 0

echo "SIGTERM during the animation"
start sigterm
if wait_for "Quante bobine"; then
  answer 2 0 10 50 0 90 10 50 90
  sleep 0.5
  pid=$(program_pid) && kill -TERM "$pid"
fi
handed_back sigterm 143

echo "a fatal runtime error: its message after the hand-back"
start fatal
if wait_for "Quante bobine"; then
  answer 2 0 1.7e38 50 0 90 1.7e38 50 90
fi
handed_back fatal 205
screen | grep -q "^Runtime error 205 at [0-9A-F]\{4\}:[0-9A-F]\{4\}\.$" || fail "no fatal-error message on the main screen"

# 100 x 30 and 80 x 25: the picture is 80 cells across, 8 pixels of the framebuffer to a cell, and the texts
# that the program drew show as characters. Two steps a second: step 1 shows for half a second, and its
# readouts are known (two coils of 10 A/m at 50 Hz, a quarter period apart: the resultant turns 3.6 degrees a
# step, clockwise). Each readout is on the row of cells that covers most of it, in the program's order from
# the top: argument, magnitude, time (at 100 x 30 the rows of 16 pixels 25, 27, 28 from 0; at 80 x 25, of
# 19.2 pixels, 20, 22, 24).
for legible in "100 30 26 28 29" "80 25 21 23 25"; do
  read -r columns rows readout_rows <<<"$legible"
  for mode in symbols16 symbols; do
    echo "$columns x $rows in $mode: the readouts and the captions read as text"
    pane=legible-$columns-$mode
    tm new-session -d -s "$pane" -x "$columns" -y "$rows" "env -u COLORTERM TERM=tmux-256color bash --norc --noprofile"
    sleep 0.3
    start "$pane" --terminal-graphics=$mode --rate=2
    if wait_for "Quante bobine"; then
      answer 2 0 10 50 0 90 10 50 90
      step1=""
      for _ in $(seq 100); do
        step1=$(screen)
        grep -q 't = 2\.00E-04 \[s\]$' <<<"$step1" && break
        step1=""
        sleep 0.1
      done
      if [ -z "$step1" ]; then
        fail "$columns x $rows $mode: the time of step 1 never read \"t = 2.00E-04 [s]\""
      else
        for text in "hr = 1.00E+01 [A/m]" "arg= 8.64E+01 [°]"; do
          grep -qF -- "$text" <<<"$step1" || fail "$columns x $rows $mode: no \"$text\" beside \"t = 2.00E-04 [s]\""
        done
        for text in "h1(t)=10.0*(2*3.14*50.0*t+  0.0°)." "h2(t)=10.0*(2*3.14*50.0*t+ 90.0°)." \
          "Campo risultante hr, nel grafico in" "Assi cartesiani di riferimento."; do
          grep -qF -- "$text" <<<"$step1" || fail "$columns x $rows $mode: no caption \"$text\""
        done
        found=$(grep -n -e 'arg= ' -e 'hr = ' -e ' t = ' <<<"$step1" | cut -d: -f1 | tr '\n' ' ')
        [ "$found" = "$readout_rows " ] || fail "$columns x $rows $mode: the readouts on the rows $found, not $readout_rows"
      fi
      tm send-keys -t "$pane" Escape
    fi
    handed_back "$pane" 0
  done
done

# In 16 colours (what auto takes in tmux without COLORTERM) the time graph's curves are points of coil 1's
# yellow and coil 2's red on the frame's dark grey: each shows in its colour in at least 3 cells for each half
# wave drawn, inside the frame (rows 2 to 10 from 1 at 80 x 25; the frame's outline is red too).
echo "80 x 25 in symbols16: each coil's colour in the time graph"
pane=curves
tm new-session -d -s "$pane" -x 80 -y 25 "env -u COLORTERM TERM=tmux-256color bash --norc --noprofile"
sleep 0.3
start "$pane" --terminal-graphics=symbols16 --preset=two-phase
# Until the time reads 0.04 s or more: 4 half waves at 50 Hz.
for _ in $(seq 200); do
  grep -q ' t = [4-9]\.[0-9]*E-02 \[s\]$' <<<"$(screen)" && break
  sleep 0.1
done
graph=$(tm capture-pane -p -e -t "$pane")
tm send-keys -t "$pane" Escape
# The time read, the half waves drawn, and the cells of each colour inside the frame.
counts=$(python3 -c '
import re, sys
yellow = red = 0
time = 0.0
foreground = None  # the SGR code of the pen, which goes on from row to row
for row, line in enumerate(sys.stdin.read().split("\n"), 1):
    found = re.search(r" t = ([0-9.]+E[-+][0-9]+) \[s\]$", re.sub(r"\x1b\[[0-9;]*m", "", line))
    if found:
        time = float(found.group(1))
    if not 2 <= row <= 10:
        continue
    column = 0
    for sgr, text in re.findall(r"\x1b\[([0-9;]*)m|([^\x1b])", line):
        if not text:
            parameters = [int(p or 0) for p in sgr.split(";")]
            if 38 in parameters or 48 in parameters:  # not one of the 16 colours
                foreground = None
                continue
            for p in parameters:
                if p in (0, 39) or 30 <= p <= 37 or 90 <= p <= 97:
                    foreground = p
            continue
        column += 1
        if 2 <= column <= 79 and text != " ":
            yellow += foreground == 93
            red += foreground == 31
print(time, int(time / 0.01 + 1e-9), yellow, red)
' <<<"$graph")
read -r time half_waves yellow red <<<"$counts"
if [ "$half_waves" -lt 4 ]; then
  fail "the animation never reached 0.04 s (the time read $time)"
else
  [ "$yellow" -ge $((3 * half_waves)) ] || fail "coil 1's yellow in $yellow cells over $half_waves half waves"
  [ "$red" -ge $((3 * half_waves)) ] || fail "coil 2's red in $red cells over $half_waves half waves"
fi
echo "  $yellow cells of yellow and $red of red over $half_waves half waves"
handed_back "$pane" 0

echo "TERM=dumb: refused, with what to do instead"
pane=main
rm -f "$work"/dumb.*
tm send-keys -t main "clear; TERM=dumb $program --host=terminal 2>$work/dumb.err; echo \$? > $work/dumb.exit" Enter
if wait_for_file "$work/dumb.exit"; then
  [ "$(cat "$work/dumb.exit")" = 7 ] || fail "TERM=dumb: exit code $(cat "$work/dumb.exit"), not 7"
  grep -q -- "--host=headless" "$work/dumb.err" || fail "TERM=dumb: \"$(cat "$work/dumb.err")\""
  [ "$(wc -l <"$work/dumb.err")" = 1 ] || fail "TERM=dumb: more than one line"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
