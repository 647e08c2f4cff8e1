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
grep -q 'cannot write "dangling.txt": it is a symbolic link' snapshot-through-link.err ||
  fail "snapshot-through-link: '$(cat snapshot-through-link.err)'"
[ -L dangling.txt ] && [ ! -e nowhere.txt ] || fail "snapshot-through-link: the link was followed or removed"

# An animation and its numbers: 100 steps as a GIF and as a table, then the same steps as PNG snapshots. The
# GIF is checked by the tools that people open it with (gifsicle, ImageMagick: scripts/deps test).
three=$'3\n0\n10\n50\n0\n120\n10\n50\n-120\n240\n10\n50\n-240\n'
expect gif 0 "$three{steps 5}{gif anim.gif 100}{csv anim.csv 100}{steps 100}{esc}"
snaps="$three{steps 5}"
for i in $(seq -f %03g 1 100); do snaps+="{steps 1}{snap f$i.png}"; done
expect snaps 0 "$snaps{esc}"
for tool in gifsicle identify convert compare; do
  command -v "$tool" >/dev/null || fail "gif: no $tool to check the GIF with (scripts/deps test installs it)"
done
info=$(gifsicle --info anim.gif 2>&1)
grep -qx '\* anim.gif 100 images' <<<"$info" || fail "gif: gifsicle does not see 100 images: $(head -1 <<<"$info")"
grep -q 'logical screen 640x480' <<<"$info" || fail "gif: not 640 x 480"
grep -q 'global color table \[16\]' <<<"$info" || fail "gif: not the 16 colours"
grep -q 'loop forever' <<<"$info" || fail "gif: does not loop"
[ "$(grep -c 'disposal asis delay 0.02s' <<<"$info")" -eq 100 ] || fail "gif: not every frame 2/100 s at --rate 60"
[ "$(identify -format '%W x %H, %T\n' anim.gif | sort -u)" = "640 x 480, 2" ] ||
  fail "gif: ImageMagick sees $(identify -format '%W x %H, %T\n' anim.gif | sort -u | head -3)"
convert anim.gif -coalesce frame%03d.png || fail "gif: ImageMagick cannot take it apart"
for i in $(seq 1 100); do
  differ=$(compare -metric AE "$(printf f%03d.png "$i")" "$(printf frame%03d.png $((i - 1)))" null: 2>&1)
  [ "$differ" = 0 ] || { fail "gif: frame $i is not the snapshot of its step ($differ pixels differ)"; break; }
done
# The table: a header, then steps 6 to 105 (the {csv} met at the poll after step 5), t of each step, and the
# three-phase field's magnitude of 1.5 times a coil's.
[ "$(head -1 anim.csv)" = "step,t,h1,h2,h3,hr,arg,out-of-window" ] || fail "csv: header $(head -1 anim.csv)"
awk -F, 'NR > 1 && ($1 != NR + 4 || $2 - $1 * 0.0002 > 1e-12 || $1 * 0.0002 - $2 > 1e-12 ||
                    $6 - 15 > 1e-9 || 15 - $6 > 1e-9 || $8 != 0 || NF != 8) { bad++ }
         END { exit (NR != 101 || bad) }' anim.csv || fail "csv: the rows are not the steps 6 to 105 ($(sed -n 2p anim.csv))"
# A pass after others with other coils draws and counts as a fresh run of its coils alone: a three-coil pass,
# then the same two coils of the third pass with other frequencies, against fresh runs of the later passes.
odd=$'3\n33.3\n7.5\n47.3\n17.5\n-101.7\n12.25\n100\n-33.3\n200.9\n3.3e-2\n0.75\n1234.5\n'
second=$'2\n-45\n1e5\n60\n-7\n44.5\n2e4\n59.9\n370\n'
third=$'2\n-45\n1e5\n50\n-7\n44.5\n2e4\n60\n370\n'
expect passes 0 "$odd{steps 40}x$second{csv passes2.csv 300}{steps 300}{snap passes2.png}x$third{csv passes3.csv 300}{steps 300}{snap passes3.png}{esc}"
expect fresh2 0 "$second{csv fresh2.csv 300}{steps 300}{snap fresh2.png}{esc}"
expect fresh3 0 "$third{csv fresh3.csv 300}{steps 300}{snap fresh3.png}{esc}"
for pass in 2 3; do
  cmp -s "passes$pass.csv" "fresh$pass.csv" || fail "pass $pass: its numbers differ from a fresh run's"
  cmp -s "passes$pass.png" "fresh$pass.png" || fail "pass $pass: its picture differs from a fresh run's"
done
# --rate gives the delay: 30 steps a second are 3, 3 and 4 hundredths.
"$program" --host=headless --rate=30 --keys="$three{gif slow.gif 6}{steps 6}{esc}" >slow.out 2>slow.err ||
  fail "gif at --rate=30: exit code $? ($(cat slow.err))"
[ "$(identify -format '%T ' slow.gif)" = "3 4 3 3 4 3 " ] || fail "gif at --rate=30: delays $(identify -format '%T ' slow.gif)"
expect gif-before-any-key 2 "{gif early.gif 1}{steps 1}"
grep -q 'line 1, column 1: {gif} records the animation, and none runs before the first key' gif-before-any-key.err ||
  fail "gif-before-any-key: '$(cat gif-before-any-key.err)'"
expect gif-without-steps 2 "$three{gif short.gif 10}{steps 9}{esc}"
grep -q 'but only 9 follow it' gif-without-steps.err || fail "gif-without-steps: '$(cat gif-without-steps.err)'"
expect gif-in-the-dialog 4 $'2\n{gif dialog.gif 1}{steps 1}'
grep -q 'line 2, column 1: {gif "dialog.gif" 1} records the animation, but none runs here' gif-in-the-dialog.err ||
  fail "gif-in-the-dialog: '$(cat gif-in-the-dialog.err)'"
# Two recordings into one file at once: the one would replace the other.
expect same-file 2 "$three{gif x.gif 3}{csv ./x.gif 3}{steps 3}{esc}"
[ "$(cat same-file.err)" = 'vortimagnetic: key script --keys, line 14, column 14: {csv "./x.gif" 3} records into "./x.gif" while the {gif "x.gif" 3} at line 14, column 1 does: the one would replace the other' ] ||
  fail "same-file: '$(cat same-file.err)'"
ls -A | grep -q '^\.vortimagnetic-' && fail "a recording left its new file behind: $(ls -A | grep '^\.vortimagnetic-')"
[ ! -e early.gif ] && [ ! -e short.gif ] && [ ! -e dialog.gif ] && [ ! -e x.gif ] || fail "a refused recording wrote its file"

# A signal removes the new file of a recording under way and ends the program as the signal does; Ctrl-C
# (SIGINT) is the program's Ctrl-Break. The snapshot before the recording says that it had started.
ulimit -c 0
long="$dialog{steps 1}{text started.txt}{gif long.gif 1000000}{steps 1000000}{esc}"
for signal in INT TERM; do
  rm -f started.txt
  timeout --preserve-status -s "$signal" 1 "$program" --host=headless --keys="$long" >signal.out 2>signal.err
  got=$?
  want=$((128 + $(kill -l "$signal")))
  [ "$signal" != INT ] || want=255
  [ "$got" -eq "$want" ] || fail "SIG$signal: exit code $got, expected $want ($(cat signal.err))"
  [ -e started.txt ] || fail "SIG$signal: the recording had not started after a second"
  ls -A | grep -q '^\.vortimagnetic-' && fail "SIG$signal: the recording left $(ls -A | grep '^\.vortimagnetic-')"
  rm -f .vortimagnetic-*
done
# The file size limit of the shell: the kernel's SIGXFSZ once the new file reaches it.
# (The shell that waits for it says "File size limit exceeded": an outer one takes that word.)
got=$( ( (ulimit -f 1000 && exec "$program" --host=headless --keys="$long") >signal.out 2>signal.err
         echo $?) 2>/dev/null)
[ "$got" -eq $((128 + $(kill -l XFSZ))) ] || fail "file size limit: exit code $got ($(cat signal.err))"
ls -A | grep -q '^\.vortimagnetic-' && fail "file size limit: the recording left $(ls -A | grep '^\.vortimagnetic-')"
[ ! -e long.gif ] || fail "a recording cut short by a signal wrote its file"

if [ "$failures" -eq 0 ]; then echo "headless runs: all passed"; else exit 1; fi
