#!/usr/bin/env bash
# The program on the terminal host, driven in tmux as a person would use it: the title screen, the dialog, the
# animation, ESC; stopped in the animation and taken on again with fg; then ended by SIGTERM, and by a fatal
# runtime error. After each the terminal must be as it was found: the same stty settings, the main screen
# back, the cursor shown.
#   terminal_tmux_test.sh PROGRAM
# Exits 77 (skipped) where tmux is missing or the build has no terminal host.
set -euo pipefail

program=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
"$program" --help | grep -q "this build has:.*terminal" || { echo "no terminal host in this build: skipped"; exit 77; }

work=$(mktemp -d)
server="vorti-test-$$"  # a tmux server of its own, so that no session of the person running this is touched
tm() { tmux -L "$server" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  tm capture-pane -p -t main | sed 's/^/  | /'
  failures=$((failures + 1))
}
screen() { tm capture-pane -p -t main; }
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
program_pid() { pgrep -P "$(tm display -p -t main '#{pane_pid}')" -x "$(basename "$program")"; }

# start NAME: the program in the shell of the pane, the stty settings saved before and after it.
start() {
  rm -f "$work/$1".*
  local command="clear; stty -g > $work/$1.before; $program --host=terminal 2>$work/$1.err;"
  command+=" echo \$? > $work/$1.exit; stty -g > $work/$1.after"
  tm send-keys -t main "$command" Enter
}

# handed_back NAME EXIT_CODE: the program ended with the code, and left the terminal as it found it.
handed_back() {
  wait_for_file "$work/$1.exit" || return 0
  [ "$(cat "$work/$1.exit")" = "$2" ] || fail "$1: exit code $(cat "$work/$1.exit"), not $2"
  sleep 0.2
  cmp -s "$work/$1.before" "$work/$1.after" || fail "$1: stty settings changed"
  [ "$(tm display -p -t main '#{alternate_on}')" = 0 ] || fail "$1: still on the alternate screen"
  [ "$(tm display -p -t main '#{cursor_flag}')" = 1 ] || fail "$1: the cursor is hidden"
}

# answer TEXT...: each typed and sent with Enter, once the screen shows the prompt before it.
answer() {
  for a in "$@"; do
    tm send-keys -t main -l "$a"
    tm send-keys -t main Enter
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
  grep -q '[▀▄█▌▐▁▂▃▅▆▔▏▕─━│┃╴╶╵╷]' <<<"$second" || fail "no graphics symbols on the screen"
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
  grep -q '[▀▄█▌▐▁▂▃▅▆▔▏▕─━│┃╴╶╵╷]' <<<"$(screen)" || fail "after fg: no graphics symbols on the screen"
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

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
