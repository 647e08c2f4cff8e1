#!/usr/bin/env bash
# The command line as a user runs it: what goes to standard output (the help, the version, the analysis) is
# written whole, or the failure is said in one line with exit code 9; a refusal is one line that shows no
# byte that a terminal would take for a command.
#   command_line_runs.sh VORTIMAGNETIC
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One line on standard error that holds $2, and exit code $3.
said() {
  local name=$1 message=$2 code=$3 got=$4
  [ "$got" -eq "$code" ] || fail "$name: exit code $got, expected $code ($(cat "$name.err"))"
  [ "$(wc -l <"$name.err")" -eq 1 ] && grep -qF -- "$message" "$name.err" || fail "$name: said '$(cat -v "$name.err")'"
}

cases=(
  "help|--help"
  "version|--version"
  "analyse|--analyse --preset=three-phase"
  "json|--analyse=json --preset=three-phase"
)
for case in "${cases[@]}"; do
  name=${case%%|*}
  read -ra args <<<"${case#*|}"
  "$program" "${args[@]}" >"$name.txt" 2>"$name.err" </dev/null
  got=$?
  [ "$got" -eq 0 ] && [ -s "$name.txt" ] && [ ! -s "$name.err" ] ||
    fail "$name: to a file: exit code $got, $(wc -c <"$name.txt") bytes, said '$(cat "$name.err")'"
  # A full disk, whether the text fills the buffer (the help) or waits in it for the end (the version).
  if [ -w /dev/full ]; then
    "$program" "${args[@]}" >/dev/full 2>"$name-full.err" </dev/null
    said "$name-full" "vortimagnetic: cannot write to standard output: No space left on device" 9 $?
  fi
  "$program" "${args[@]}" >&- 2>"$name-closed.err" </dev/null
  said "$name-closed" "vortimagnetic: cannot write to standard output: Bad file descriptor" 9 $?
done

# What was typed comes back quoted: no ESC, BEL or CR reaches the terminal, and a huge value stays short.
hostile=$'a\e[31mRED\a\rZ'
huge=$(head -c 130000 /dev/zero | tr '\0' x)
refusals=(
  "preset|no preset \"a\\x1B[31mRED\\x07\\x0DZ\"|--preset=$hostile"
  "host|no host \"a\\x1B[31mRED\\x07\\x0DZ\" in this build|--host=$hostile"
  "stray|unexpected argument \"a\\x1B[31mRED\\x07\\x0DZ\"|$hostile"
  "keys-file|cannot read the key script \"a\\x1B[31mRED\\x07\\x0DZ\"|--host=headless|--keys-file=$hostile"
  # A key script is refused before any host opens: not the window's failure to open (7), not a window that
  # waits for the person where there is a display.
  "keys-sdl|--keys needs --host=headless|--host=sdl|--keys={esc}"
  "keys-file-default|--keys-file needs --host=headless|--keys-file=demo.keys"
  "huge|no preset \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\"|--preset=$huge"
)
for case in "${refusals[@]}"; do
  IFS='|' read -ra parts <<<"$case"
  name=${parts[0]}
  DISPLAY= WAYLAND_DISPLAY= "$program" "${parts[@]:2}" >"$name.out" 2>"$name.err" </dev/null
  said "$name" "${parts[1]}" 2 $?
  LC_ALL=C grep -q '[^[:print:]]' "$name.err" && fail "$name: a byte that is not printable: '$(cat -v "$name.err")'"
  [ "$(wc -c <"$name.err")" -lt 300 ] || fail "$name: $(wc -c <"$name.err") bytes said"
done

if [ "$failures" -eq 0 ]; then echo "command line runs: all passed"; else exit 1; fi
