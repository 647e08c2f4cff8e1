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
