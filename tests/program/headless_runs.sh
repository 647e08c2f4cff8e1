#!/usr/bin/env bash
# The program as a user runs it without a display: the headless host types a key script.
#   headless_runs.sh VORTIMAGNETIC SOURCE_DIR
set -u
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME EXIT_CODE SCRIPT: runs the script, checks the exit code; stdout and stderr land in NAME.out/.err.
expect() {
  local name=$1 code=$2 script=$3
  "$program" --host=headless --keys="$script" >"$name.out" 2>"$name.err"
  local got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit code $got, expected $code ($(cat "$name.err"))"
}

dialog=$'2\n0\n10\n50\n0\n90\n10\n50\n90\n'

# The demonstration script: snapshots of the title screen, the dialog and the graphics of two passes.
"$program" --host=headless --keys-file="$source_dir/examples/demo.keys" >demo.out 2>demo.err ||
  fail "demo: exit code $? ($(cat demo.err))"
for f in demo-title.png demo-title.txt demo-dialog.png demo-dialog.txt demo-two-coils.png demo-three-coils.png; do
  [ -s "$f" ] || fail "demo: no $f"
done
grep -q 'VORTIMAGNETIC V.1.0  di Bortellanzi' demo-title.txt || fail "demo: the title is not on the title screen"
grep -q 'Intensità massima del campo \[A/m\] nella bobina 2 ? 10' demo-dialog.txt ||
  fail "demo: the dialog snapshot lacks coil 2's field maximum"
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $3 * 256 + $4, $7 * 256 + $8 }'; }
[ "$(png_size demo-two-coils.png)" = "640 x 480" ] || fail "demo: the graphics snapshot is $(png_size demo-two-coils.png)"
[ "$(png_size demo-title.png)" = "640 x 400" ] || fail "demo: the text snapshot is $(png_size demo-title.png)"

expect esc 0 "$dialog{steps 10}{esc}"
expect another-key-then-esc 0 "$dialog{steps 3}x$dialog{esc}"
expect ctrl-break 255 $'2\n0\n1{ctrl-break}'
expect ctrl-break-animation 255 "$dialog{steps 5}{ctrl-break}"
expect overflow 205 $'2\n0\n10\n3e-39\n0\n90\n10\n50\n90\n'
grep -qx 'Runtime error 205 at 0001:0030\.' overflow.out || fail "overflow: message was '$(cat overflow.out)'"
expect used-up 3 $'2\n0\n'
grep -q 'used up' used-up.err || fail "used-up: no message on standard error"
expect malformed 2 '{nonsense}'
grep -q 'line 1' malformed.err || fail "malformed: the message does not say where"

if [ "$failures" -eq 0 ]; then echo "headless runs: all passed"; else exit 1; fi
