#!/usr/bin/env bash
# scripts/test as a person and CI see it, run on a copy of the scripts with stand-ins for the builds, the
# browser test and ctest's tests (a small CMake project of its own): what it prints, its last line, its log and
# its exit code.
#   report_test.sh SOURCE_DIR
set -u
source_dir=$1
# As a person runs it, whatever the run of the suite that this is in.
unset CI VORTI_PRESET
for tool in cmake ctest ninja script; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/deps build installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The copy: scripts/test and its library; scripts/deps installs nothing.
root=$work/root
mkdir -p "$root/scripts/lib" "$work/bin" "$work/fixture"
cp "$source_dir/scripts/test" "$root/scripts/"
cp "$source_dir/scripts/lib/"*.sh "$root/scripts/lib/"
printf '#!/bin/sh\n' >"$root/scripts/deps"

# ctest's tests, each named after what it does: pass, fail (with output to escape), crash, skip.
cat >"$work/fixture/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
enable_testing()
foreach(name ${CASES})
  string(REGEX REPLACE "_[0-9]+$" "" kind ${name})
  add_test(NAME ${name} COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/case.sh ${kind})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
EOF
cat >"$work/fixture/case.sh" <<'EOF'
case $1 in
  pass) echo "all is well" ;;
  fail) echo 'the <answer> & "why" it is wrong'; echo "its second line"; exit 1 ;;
  crash) echo "about to crash"; kill -SEGV $$ ;;
  skip) echo "SKIPPED: frob is not installed"; exit 77 ;;
esac
EOF

# The stand-ins. cmake: configuring a preset says which hosts it has; building one fails when it is
# $FAIL_BUILD. ctest: the real one, on the fixture's build. node (the browser test): prints $WEB_OUTPUT and
# exits with $WEB_STATUS. npm: nothing to install.
real_ctest=$(command -v ctest)
cat >"$work/bin/cmake" <<'EOF'
#!/bin/sh
case "$1" in
  --preset) echo "-- vortimagnetic: hosts sdl terminal headless" ;;
  --build) [ "$3" != "${FAIL_BUILD:-}" ] || { echo "error: it does not compile"; exit 1; } ;;
esac
EOF
cat >"$work/bin/ctest" <<EOF
#!/bin/sh
shift 2 # --preset NAME
exec "$real_ctest" --test-dir "$work/fixture-build" --output-on-failure "\$@"
EOF
printf '#!/bin/sh\nprintf "%%b" "$WEB_OUTPUT"\nexit "${WEB_STATUS:-0}"\n' >"$work/bin/node"
printf '#!/bin/sh\n' >"$work/bin/npm"
chmod +x "$root/scripts/deps" "$work/bin/"*

passes=$(printf 'pass_%s;' $(seq 40))
web_ok='ok   the page opens\nok   the keys reach it\nweb: 2 passed, 0 failed\n'
# Each case: its name; ctest's tests; the browser test's output and exit code; CI or not; the build that fails;
# the exit code; the last line; what else the output has, "|"-separated.
cases=(
  "everything passes|${passes}|$web_ok|0|false||0|42 passed, 0 failed|ctest: ....|web: .. 2 passed, 0 failed"
  "a failure, a crash and a skip|pass_1;fail_1;crash_1;skip_1;pass_2|$web_ok|0|false||8|2 passed, 2 failed, 1 skipped|---- fail_1 (Failed) ----
the <answer> & \"why\" it is wrong
its second line|---- crash_1 (Exception: SegFault) ----
about to crash|  skip_1: SKIPPED: frob is not installed|  browser test: not run, as ctest failed"
  "a browser check fails|pass_1|ok   one\nFAIL two: it broke\nconsole: an error\nweb: 1 passed, 1 failed\n|1|false||1|2 passed, 1 failed|---- web ----
FAIL two: it broke
console: an error"
  "the browser test ends with no check|pass_1|browser test: no end after 120 s\n|1|false||1|1 passed, 1 failed|---- web ----
web ended with exit code 1
browser test: no end after 120 s"
  "the web build fails|pass_1|$web_ok|0|false|web|1|1 passed, 1 failed|error: it does not compile|the build of the web preset failed"
  "the build fails|pass_1|$web_ok|0|false|default|1|test: the build of the default preset failed (its log: build/build-default.log)|error: it does not compile"
  "in CI, a skip fails the run|pass_1;skip_1|$web_ok|0|true||1|3 passed, 0 failed, 1 skipped|in CI everything must be built and run"
  "in CI, warnings are errors in the web build too|pass_1|$web_ok|0|true|web-ci|1|1 passed, 1 failed|the build of the web-ci preset failed"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -d '' name tests web_output web_status ci fail_build status last rest <<<"$entry"
  rest=${rest%$'\n'}
  rm -rf "$work/fixture-build" "$root/build"
  cmake -S "$work/fixture" -B "$work/fixture-build" -DCASES="$tests" >/dev/null || fail "$name: the fixture"
  out=$(cd "$root" && PATH="$work/bin:$PATH" CI=$ci FAIL_BUILD=$fail_build WEB_OUTPUT=$web_output \
    WEB_STATUS=$web_status scripts/test 2>&1)
  actual=$?
  [ "$actual" -eq "$status" ] || fail "$name: exit code $actual, not $status; it printed:"$'\n'"$out"
  [ "$(tail -n 1 <<<"$out")" = "$last" ] || fail "$name: the last line is not \"$last\"; it printed:"$'\n'"$out"
  while [ -n "$rest" ]; do
    part=${rest%%|*}
    [ "$part" = "$rest" ] && rest= || rest=${rest#*|}
    [[ "$out" == *"$part"* ]] || fail "$name: no \"$part\" in what it printed:"$'\n'"$out"
  done
done

# All passing, it says little, each line short; the log has every result.
rm -rf "$work/fixture-build" "$root/build"
cmake -S "$work/fixture" -B "$work/fixture-build" -DCASES="$passes" >/dev/null
out=$(cd "$root" && PATH="$work/bin:$PATH" CI=false WEB_OUTPUT=$web_ok scripts/test 2>&1)
[ "$(wc -l <<<"$out")" -le 4 ] || fail "all passing, it printed more than 4 lines:"$'\n'"$out"
[ "$(awk '{ print length }' <<<"$out" | sort -n | tail -n 1)" -le 100 ] || fail "a line is over 100 characters:"$'\n'"$out"
[[ "$out" == *"The whole log: build/test-default.log"* ]] || fail "the log is not named:"$'\n'"$out"
[ "$(grep -c ' Test  *#' "$root/build/test-default.log" 2>/dev/null)" = 40 ] || fail "the log has not every test's result"
grep -qs '^ok   the keys reach it$' "$root/build/test-default.log" || fail "the log has not the browser test's output"

# The sanitizer pass leaves the browser test to the other.
if ! out=$(cd "$root" && PATH="$work/bin:$PATH" CI=true VORTI_PRESET=sanitize WEB_OUTPUT=$web_ok scripts/test 2>&1) ||
  [ "$(tail -n 1 <<<"$out")" != "40 passed, 0 failed" ] || [[ "$out" == *"web:"* ]] ||
  [[ "$out" != *"build/test-sanitize.log"* ]]; then
  fail "the sanitizer pass:"$'\n'"$out"
fi

# On a terminal the progress is one line, rewritten in place, and what stays is the counts.
out=$(cd "$root" && PATH="$work/bin:$PATH" CI=false WEB_OUTPUT=$web_ok TERM=xterm COLUMNS=80 \
  script -qec scripts/test /dev/null 2>&1 | tr -d '\r')
[[ "$out" == *$'\033[K'"ctest: 40/40: pass_"* ]] || fail "on a terminal, no progress line rewritten in place:"$'\n'"$out"
[[ "$out" == *$'\033[K'"web: 2: the keys reach it"$'\033['* ]] || fail "on a terminal, no check's name:"$'\n'"$out"
[[ "$out" == *$'\033[K'"ctest: 40 passed, 0 failed in "* ]] || fail "on a terminal, no ctest count:"$'\n'"$out"
[ "$(tail -n 1 <<<"$out")" = "42 passed, 0 failed" ] || fail "on a terminal, the last line is not the count:"$'\n'"$out"

# --help answers before anything is installed or built; any other argument is refused so. A case a line:
# ARGUMENT|EXIT CODE|what it prints.
while IFS='|' read -r argument expected_status expected; do
  rm -rf "$root/build"
  out=$(cd "$root" && PATH="$work/bin:$PATH" scripts/test "$argument" 2>&1)
  status=$?
  [ "$status" = "$expected_status" ] && [[ "$out" == *"$expected"* ]] && [ ! -e "$root/build" ] ||
    fail "scripts/test $argument: exit code $status, and it printed:"$'\n'"$out"
done <<'EOF'
--help|0|Usage: scripts/test
-h|0|Usage: scripts/test
--preset=ci|2|no argument is taken, not "--preset=ci" (try scripts/test --help)
EOF

[ "$failures" -eq 0 ] && echo "report: passed"
exit $((failures > 0))
