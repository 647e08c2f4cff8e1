#!/usr/bin/env bash
# --analyse as a user runs it: the report on standard output and exit code 0, no host opened; the JSON form
# parses (Python's json module) and has the documented keys in their order.
# The outputs of --analyse in docs/analysis.md are the program's own.
#   analyse_runs.sh VORTIMAGNETIC SOURCE_DIR
set -u
program=$(realpath "$1")
readme=$(realpath "$2")/docs/analysis.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

keys='format coils one_frequency kind rotation frequency_hz h_plus_a_m h_minus_a_m largest_a_m smallest_a_m
axial_ratio major_axis_deg revolutions_per_second rpm_one_pole_pair repeat_period_s runtime_error
runtime_error_step pole_pairs slip synchronous_rpm rotor_rpm rotor_frequency_hz angular_speed_rpm_min
angular_speed_rpm_max positive_sequence_a_m negative_sequence_a_m zero_sequence_a_m unbalance aliased_coils'
coil_keys='orientation_deg field_max_a_m frequency_hz phase_deg axis_as_computed adds_no_field phase_departure'
# Prints the top-level keys, then each coil's, one line each; fails when the text is not one JSON object.
json_keys='import json, sys
report = json.load(sys.stdin)
print(" ".join(report))
for coil in report["coils"]: print(" ".join(coil))'

# No display and no terminal: the analysis must not need a host.
presets=$(DISPLAY= WAYLAND_DISPLAY= "$program" --help </dev/null | sed -n '/^Presets/,/^$/s/^  \([a-z-]*\) .*/\1/p')
[ "$(echo "$presets" | wc -l)" -ge 8 ] || fail "--help lists the presets: '$presets'"
for preset in $presets; do
  DISPLAY= WAYLAND_DISPLAY= "$program" --analyse=json --preset="$preset" </dev/null >"$preset.json" 2>"$preset.err" ||
    fail "$preset: json: exit code $? ($(cat "$preset.err"))"
  [ -s "$preset.err" ] && fail "$preset: json: said '$(cat "$preset.err")'"
  python3 -m json.tool "$preset.json" >/dev/null || fail "$preset: the JSON does not parse: $(cat "$preset.json")"
  found=$(python3 -c "$json_keys" <"$preset.json")
  expected=$(echo $keys; for _ in $(seq "$(python3 -c 'import json,sys; print(len(json.load(sys.stdin)["coils"]))' <"$preset.json")"); do echo "$coil_keys"; done)
  [ "$found" = "$expected" ] || fail "$preset: the keys are '$found', expected '$expected'"
  DISPLAY= WAYLAND_DISPLAY= "$program" --analyse --preset "$preset" </dev/null >"$preset.txt" 2>"$preset.err" ||
    fail "$preset: text: exit code $? ($(cat "$preset.err"))"
  grep -q " coils (bobine):$" "$preset.txt" || fail "$preset: the report names no coils: $(cat "$preset.txt")"
done
grep -q '"kind": "circular"' three-phase.json && grep -q '"rotation": "counter-clockwise"' three-phase.json ||
  fail "three-phase: $(cat three-phase.json)"
grep -q 'Kind: circular (circolare), turning counter-clockwise' three-phase.txt || fail "three-phase: $(cat three-phase.txt)"

"$program" --analyse=json --coils '0,10,50,0;90,10,50,-90' >coils.json 2>coils.err || fail "coils: exit code $?"
python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["kind"] == "circular" and r["rotation"] == "counter-clockwise", r' \
  <coils.json || fail "coils: $(cat coils.json)"

# The machine's options: the unbalanced preset on 2 pole pairs at a slip of 0.04.
"$program" --analyse=json --preset=unbalanced --pole-pairs=2 --slip=0.04 >machine.json 2>machine.err ||
  fail "machine: exit code $?"
python3 -c 'import json, sys; r = json.load(sys.stdin); assert (r["pole_pairs"], r["slip"], r["synchronous_rpm"], r["rotor_rpm"], r["rotor_frequency_hz"], r["unbalance"], r["aliased_coils"]) == (2, 0.04, 1500, 1440, 2, 0.2, []), r' \
  <machine.json || fail "machine: $(cat machine.json)"
"$program" --analyse=json --coils='0,10,50,0;90,10,2500,0' | python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["aliased_coils"] == [2] and r["synchronous_rpm"] is None, r' ||
  fail "aliased: not [2]"

# Coils on which the program ends with runtime error 205: reported, with exit code 0.
"$program" --analyse=json --coils '0,1e19,50,0;90,1e19,50,0' >overflow.json 2>overflow.err ||
  fail "overflow: exit code $? ($(cat overflow.err))"
python3 -c 'import json, sys; r = json.load(sys.stdin); assert r["runtime_error"] == 205 and r["runtime_error_step"] == 19, r' \
  <overflow.json || fail "overflow: $(cat overflow.json)"
"$program" --analyse --coils '0,1e19,50,0;90,1e19,50,0' >overflow.txt 2>overflow.err || fail "overflow: text: exit code $?"
grep -qx 'The program will stop with runtime error 205 (floating-point overflow) in its step 19: it shows 19 steps first.' \
  overflow.txt || fail "overflow: $(cat overflow.txt)"

# Refused in one line, exit code 2, nothing on standard output.
refused() {
  local name=$1 message=$2
  shift 2
  "$program" "$@" >"$name.out" 2>"$name.err"
  local got=$?
  [ "$got" -eq 2 ] || fail "$name: exit code $got, expected 2"
  [ "$(wc -l <"$name.err")" -eq 1 ] && grep -qF -- "$message" "$name.err" || fail "$name: said '$(cat "$name.err")'"
  [ -s "$name.out" ] && fail "$name: printed '$(cat "$name.out")'"
}
refused no-coils 'vortimagnetic: --analyse needs the coils: give --coils=LIST or --preset=NAME (try --help)' --analyse
refused bad-coils 'coil 1, phase "x"' --analyse=json --coils='0,1,1,x;90,1,1,0'
refused bad-format 'or --analyse=json, not "xml"' --analyse=xml --preset=two-phase
refused bad-pole-pairs '--pole-pairs needs a whole number of pole pairs from 1 to 1000, not "0"' --analyse --preset=two-phase --pole-pairs=0
refused bad-slip '--slip needs a fraction from 0' --analyse --preset=two-phase --slip=2

# Each "$ vortimagnetic --analyse..." block of docs/analysis.md, run again and compared.
readme_runs=0
while IFS= read -r line; do
  number=${line%%:*}
  args=${line#*:\$ vortimagnetic }
  # The block's text: from the line after the command to the closing fence.
  sed -n "$((number + 1)),/^\`\`\`\$/p" "$readme" | sed '$d' >readme-block.txt
  # shellcheck disable=SC2086 # the words of the command as the page writes them
  "$program" $args >readme-run.txt 2>&1 || fail "docs/analysis.md: '$args' ended with $?"
  cmp -s readme-block.txt readme-run.txt ||
    fail "docs/analysis.md: the output of '$args' is not the program's: $(diff readme-block.txt readme-run.txt | head -5)"
  readme_runs=$((readme_runs + 1))
done < <(grep -n '^\$ vortimagnetic --analyse' "$readme")
[ "$readme_runs" -ge 10 ] || fail "docs/analysis.md: $readme_runs outputs of --analyse, expected one for each preset, the JSON and the machine"

if [ "$failures" -eq 0 ]; then echo "analyse runs: all passed"; else exit 1; fi
