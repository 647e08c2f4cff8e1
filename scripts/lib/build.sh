# Sourced by the scripts in scripts/, from the project's root.

# vorti_build PRESET [TARGET...]: configures and builds a CMake preset (its build preset's targets, or those
# given), quietly. Configure and build write to build/build-PRESET.log, which is shown only when a step fails.
vorti_build() {
  local preset=$1
  shift
  local log=build/build-$preset.log
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  mkdir -p build
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" "${targets[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "$(basename "$0"): the build of the $preset preset failed (its log: $log)" >&2
    return 1
  fi
}
