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

# expect_file NAME EXIT_CODE FILE: the same with --keys-file=FILE; a refusal is one line on standard error.
# A FIFO or a device must not keep the start waiting: a hang is cut off (exit code 124) instead of the test's.
expect_file() {
  local name=$1 code=$2 file=$3
  timeout 30 "$program" --host=headless --keys-file="$file" >"$name.out" 2>"$name.err"
  local got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit code $got, expected $code ($(cat "$name.err"))"
  [ "$code" -ne 2 ] || [ "$(wc -l <"$name.err")" -eq 1 ] || fail "$name: the refusal is not one line: $(cat "$name.err")"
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

printf '\xef\xbb\xbf%s' "$dialog{steps 10}{esc}" >byte-order-mark.keys
expect_file byte-order-mark 0 byte-order-mark.keys
mkfifo no-writer.keys
expect_file fifo-without-writer 2 no-writer.keys
grep -q 'nothing came for a second' fifo-without-writer.err || fail "fifo-without-writer: '$(cat fifo-without-writer.err)'"
truncate -s 17M too-large.keys
expect_file too-large 2 too-large.keys
grep -q 'larger than 16 MiB' too-large.err || fail "too-large: '$(cat too-large.err)'"
# A snapshot does not follow a symbolic link, not even to a file that does not exist yet.
ln -s nowhere.txt dangling.txt
expect snapshot-through-link 5 "{text dangling.txt}"
grep -q 'cannot write dangling.txt: it is a symbolic link' snapshot-through-link.err ||
  fail "snapshot-through-link: '$(cat snapshot-through-link.err)'"
[ -L dangling.txt ] && [ ! -e nowhere.txt ] || fail "snapshot-through-link: the link was followed or removed"

if [ "$failures" -eq 0 ]; then echo "headless runs: all passed"; else exit 1; fi
