#!/usr/bin/env bash
# vorti_has_work (scripts/lib/build.sh), under the scripts' own shell options, on small Ninja builds.
#   build_test.sh SOURCE_DIR
set -u
source_dir=$1
command -v ninja >/dev/null || { echo "SKIPPED: ninja is not installed (scripts/deps build installs it)"; exit 77; }
. "$source_dir/scripts/lib/build.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
n=0

# A build of COUNT copies of one file, and the steps that run at every build as CMake makes them: one that makes
# nothing, as the commit lookup for --version does, with a step that follows from it; an external project's
# build step; a folder's "all" with nothing in it. The copies' long names make a first build's explanations as
# long as a real one's, without as many steps.
long=$(printf 'x%.0s' {1..200})
copy() { echo "copy$1$long"; }
make_build() {
  local dir=$1 count=$2 i
  mkdir -p "$dir/app"
  echo x >"$dir/app/in"
  {
    printf 'rule cp\n  command = cp $in $out\nrule always\n  command = :\n'
    echo 'build app/CMakeFiles/version: always'
    echo 'build app/out: cp app/in | app/CMakeFiles/version'
    echo 'build ext-prefix/src/ext-stamp/ext-build: always'
    echo 'build empty/all: phony'
    for ((i = 1; i <= count; i++)); do echo "build $(copy "$i"): cp app/in"; done
  } >"$dir/build.ninja"
}

# Each case: its name; the copies; what is built before the question (all, copy N, or nothing); what is then
# changed (touch: the copies' input made newer); the answer; the copy that the question is about, if one.
cases=(
  "a first build of many steps|300|||work|"
  "a first build of one step|1|||work|"
  "everything built, the steps that run every time aside|300|all||none|"
  "an input newer than what was made from it|300|all|touch|work|"
  "the target asked about is built|300|1||none|1"
  "another target than the one built|300|1||work|2"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name count built change expected target <<<"$entry"
  dir=$work/case$((++n))
  make_build "$dir" "$count"
  case "$built" in
    all) ninja -C "$dir" >/dev/null ;;
    ?*) ninja -C "$dir" "$(copy "$built")" >/dev/null ;;
  esac
  [ "$change" = touch ] && touch -d '+1 minute' "$dir/app/in"
  targets=()
  [ -n "$target" ] && targets=("$(copy "$target")")
  if (set -euo pipefail && vorti_has_work "$dir" "${targets[@]}"); then answer=work; else answer=none; fi
  if [ "$answer" != "$expected" ]; then
    echo "FAIL: $name: \"$answer\", not \"$expected\""
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "build: passed"
exit $((failures > 0))
