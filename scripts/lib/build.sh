# Sourced by the scripts in scripts/, from the project's root.

# vorti_build [--say-building] PRESET [TARGET...]: configures and builds a CMake preset (its build preset's
# targets, or those given), quietly. Configure and build write to build/build-PRESET.log, which is shown only
# when a step fails. --say-building: one line, "building...", on standard error before a build that has work to
# do.
vorti_build() {
  local say=false
  [ "$1" = --say-building ] && { say=true; shift; }
  local preset=$1
  shift
  local log=build/build-$preset.log
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  mkdir -p build
  if ! cmake --preset "$preset" >"$log" 2>&1; then
    vorti_build_failed "$preset" "$log"
    return 1
  fi
  if $say && vorti_has_work "build/$preset" "$@"; then echo "building..." >&2; fi
  if ! cmake --build --preset "$preset" "${targets[@]}" >>"$log" 2>&1; then
    vorti_build_failed "$preset" "$log"
    return 1
  fi
}

vorti_build_failed() {
  cat "$2" >&2
  echo "$(basename "$0"): the build of the $1 preset failed (its log: $2)" >&2
}

# vorti_has_work BUILD_DIR [TARGET...]: whether ninja would build anything, as its dry run explains each step.
# What runs at every build is no reason, nor are the steps that would follow from it: the dry run cannot tell
# that they will find nothing to do. Such are a CMake target that runs always (the commit lookup for --version,
# cheap, and rewriting its header only when the commit changed), an external project's build step (the web
# build's native font generator, whose own build then has nothing to do), and a folder's phony "all" that has
# nothing in it.
# The explanations are read whole: a reader that stops at the first would break the pipe behind it, and the
# callers' pipefail would count that as the answer.
vorti_has_work() {
  local dir=$1 explained
  shift
  explained=$(ninja -C "$dir" -n -d explain "$@" 2>&1 >/dev/null) || true
  awk '/^ninja explain: / && !/ is dirty$/ && !/\/CMakeFiles\/[^\/.]* doesn.t exist$/ &&
       !/-stamp\/[^\/]*-build doesn.t exist$/ && !/ of phony edge with no inputs doesn.t exist$/ { work = 1 }
       END { exit !work }' <<<"$explained"
}
