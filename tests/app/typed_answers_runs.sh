#!/usr/bin/env bash
# The first pass's answers typed for the person (--preset, --coils) on the headless host: the dialog shows
# them exactly as if the script had typed them, the script's own keys follow them, and the second pass asks
# again.
#   typed_answers_runs.sh VORTIMAGNETIC
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME EXIT_CODE ARGUMENT...: the program on the headless host; stdout and stderr in NAME.out/.err.
run() {
  local name=$1 code=$2
  shift 2
  timeout 60 "$program" --host=headless "$@" >"$name.out" 2>"$name.err"
  local got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit code $got, expected $code ($(cat "$name.err"))"
}

# {text} at the animation's first key poll: the text screen as the dialog left it. Then a key stops the
# field and the second pass's dialog waits for its first answer.
after='{text first.txt}{steps 5}x{text second.txt}{ctrl-break}'
three_phase=$'3\n0\n10\n50\n0\n120\n10\n50\n-120\n240\n10\n50\n-240\n'

mkdir preset typed coils
(cd preset && run ../preset 255 --preset=three-phase --keys="$after")
(cd typed && run ../typed 255 --keys="$three_phase$after")
(cd coils && run ../coils 255 --coils '0,10,50,0;120,10,50,-120;240,10,50,-240' --keys="$after")
for dir in preset coils; do
  for f in first.txt second.txt; do
    cmp -s "$dir/$f" "typed/$f" || fail "$dir: $f differs from the typed answers' ($(diff "$dir/$f" "typed/$f" | head -5))"
  done
done
# The rows of the dialog, as typed: the count, and coil 3's four answers.
grep -qF ' Quante bobine ( 2 o 3 ) ? 3' preset/first.txt || fail "preset: no count on the first pass"
for row in "Orientamento [°] rispetto l'asse orizzontale della bobina 3 ? 240" \
           'Intensità massima del campo [A/m] nella bobina 3 ? 10' \
           'Frequenza [Hz] del campo nella bobina 3 ? 50' \
           'Argomento iniziale [°] del campo nella bobina 3 ? -240'; do
  grep -qF " $row " preset/first.txt || fail "preset: the first pass lacks '$row'"
done
# The second pass waits for the count, with nothing typed.
grep -qE '^ Quante bobine \( 2 o 3 \) \? +$' preset/second.txt || fail "preset: the second pass's count is not empty"
grep -q 'bobina 1' preset/second.txt && fail "preset: the second pass shows a coil's question"

# The script's first key comes after the answers: ESC at the first poll ends the first pass's animation.
run esc-after-preset 0 --preset=two-phase --keys='{esc}'
# The answers start the animation, which a recording at the script's start takes.
run gif-after-preset 0 --preset=two-phase --keys='{gif preset.gif 10}{csv preset.csv 10}{steps 10}{esc}'
[ "$(head -c 6 preset.gif 2>/dev/null)" = GIF89a ] || fail "gif-after-preset: no GIF"
[ "$(wc -l <preset.csv)" -eq 11 ] || fail "gif-after-preset: the table has not the 10 steps"
# Without the script, the headless host still refuses to start.
run no-script 2 --preset=two-phase
grep -q 'the headless host types a key script' no-script.err || fail "no-script: '$(cat no-script.err)'"

# Refused before the start, in one line, naming the coil and the value.
run bad-list 2 --coils='0,10,50,0;90,0,50,0' --keys='{esc}'
[ "$(cat bad-list.err)" = 'vortimagnetic: --coils: coil 2, field "0": must be greater than 0 (try --help)' ] ||
  fail "bad-list: '$(cat bad-list.err)'"
run both 2 --coils='0,10,50,0;90,10,50,0' --preset=two-phase --keys='{esc}'
[ "$(wc -l <both.err)" -eq 1 ] && grep -q 'not both' both.err || fail "both: '$(cat both.err)'"
run unknown-preset 2 --preset=four-phase --keys='{esc}'
grep -q 'no preset "four-phase"; the presets are three-phase, ' unknown-preset.err ||
  fail "unknown-preset: '$(cat unknown-preset.err)'"

if [ "$failures" -eq 0 ]; then echo "typed answers: all passed"; else exit 1; fi
