# What the window host's shell tests share; sourced, not run.

readonly kSkip=77

# Skips the test (exit 77, the reason on one line) unless every tool is on PATH and PROGRAM has each host.
#   require PROGRAM "tool..." "host..."
require() {
  local program=$1 tool host
  for tool in $2; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is missing (scripts/deps test installs it)"
      exit $kSkip
    fi
  done
  # The help is read whole first: grep -q would stop reading at its match, and the program's write of the
  # rest would fail (exit 9, or SIGPIPE), which pipefail takes for the pipeline's status.
  local help
  help=$("$program" --help 2>/dev/null)
  for host in $3; do
    if ! grep -Eq "this build has:.*\<$host\>" <<<"$help"; then
      echo "skipped: $program has no --host=$host in this build"
      exit $kSkip
    fi
  done
}

# Ends the program of $pid. SIGTERM only asks the window host to end at the program's next key poll; a program
# that hangs never gets there, so it is killed after two seconds.
pid=
stop_program() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}

# What follows is for a test's part inside Xvfb, which sets program, work (the run's folder, holding
# program.log), and where it has them keep (the folder kept after the run) and screen (Xvfb's -fbdir copy of
# its screen, an XWD file).

# Runs this script again inside a fresh Xvfb of the given size ("1366x768"), its screen kept in $work, with
# --inside and the arguments given; returns its exit code.
run_in_xvfb() {
  local size=$1
  shift
  xvfb-run -a -s "-screen 0 ${size}x24 -fbdir $work" bash "$0" --inside "$@"
}

# The headless host's snapshots of steps 0 to LAST into $work/step-N.png, after the keys of PREFIX, with the
# other options given (a preset): the pictures that a window may show of the same steps.
#   headless_steps LAST PREFIX OPTION...
headless_steps() {
  local last=$1 script=$2 step
  shift 2
  for step in $(seq 0 "$last"); do script+="{snap $work/step-$step.png}{steps 1}"; done
  script+='{esc}'
  if ! (cd "$work" && "$program" --host=headless "$@" --keys="$script"); then
    echo "FAILED: the headless host could not take the snapshots"
    exit 1
  fi
}

# Says why the test failed (with the run's name, when $run has one), keeps the screen as it was in
# $keep/NAME_failed.xwd (NAME the test's: window_panel for window_panel_test.sh), ends the program and shows
# what it wrote; exits 1.
fail() {
  echo "FAILED${run:+ ($run)}: $*"
  if [ -n "${screen:-}" ] && [ -n "${keep:-}" ]; then
    local shot
    shot=$keep/$(basename "$0" _test.sh)_failed.xwd
    cp "$screen" "$shot" 2>/dev/null && echo "the screen as it was: $shot (XWD; convert $shot shot.png)"
  fi
  stop_program
  echo "the program's output:"
  cat "$work/program.log"
  exit 1
}

# Starts the program in a window with the options given, its output in $work/program.log; pid is the
# program's, window its window once the window is there.
start_window() {
  # In a sanitizer build: SDL's system libraries leak at the end (D-Bus, and one that SDL_Quit unloads, which
  # no suppression can name). The host's own leaks are checked by sdl_host_test on SDL's dummy driver.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$program" --host=sdl "$@" >"$work/program.log" 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name '^vortimagnetic$' 2>/dev/null | head -1)
  [ -n "$window" ] || fail "no window titled vortimagnetic appeared"
}

# What a window manager does when the window is maximized to a desktop of WIDTH x HEIGHT; X, Y, WIDTH and
# HEIGHT are then the window's.
maximize_window() {
  local want_width=$1 want_height=$2
  xdotool windowmove "$window" 0 0 windowsize "$window" "$want_width" "$want_height"
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
    [ "$WIDTH" = "$want_width" ] && [ "$HEIGHT" = "$want_height" ] && return 0
    sleep 0.1
  done
  fail "the window is ${WIDTH}x$HEIGHT, not ${want_width}x$want_height"
}

# Waits up to 10 s for the window's title to be WANT.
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

# Waits up to 10 s for the program to end after WHAT, and compares its exit code with CODE.
#   expect_end CODE WHAT
expect_end() {
  local code
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program still runs 10 s after $2"
  wait "$pid"
  code=$?
  pid=
  [ "$code" = "$1" ] || fail "exit code $code after $2, not $1"
}

# The CPU time that the program has taken, user and system, in clock ticks (getconf CLK_TCK a second).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
