#!/usr/bin/env bash
# The window and the terminal host as modules that the program loads only when it opens them: the headless
# host loads neither them nor their libraries; a module that is missing or broken is said in one line, with
# exit code 7, and the program that has no modules beside it still runs headless.
#   host_modules_runs.sh VORTIMAGNETIC MODULE_DIR HOST...
# MODULE_DIR: the modules' folder from the executable's folder; HOST: each host that is a module.
set -u
program=$(realpath "$1")
module_dir=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the program without a display or a terminal: its exit code, and what it said in $work/said.
run() { env -u DISPLAY -u WAYLAND_DISPLAY "$@" </dev/null >/dev/null 2>"$work/said"; }

# Neither SDL2 nor chafa (nor glib, which chafa brings) is loaded for the headless host.
LD_DEBUG=files run "$program" --host=headless '--keys={ctrl-break}'
loaded=$(grep -oE 'file=[^ ]*(SDL2|chafa|glib)[^ ]*' "$work/said" | sort -u | tr '\n' ' ')
[ -z "$loaded" ] || fail "the headless host loads $loaded"
for host in "$@"; do
  LD_DEBUG=files run "$program" --host="$host"
  grep -q "host-$host.so" "$work/said" || fail "--host=$host does not load its module"
  run "$program" --host="$host"
  status=$?
  [ "$status" -eq 7 ] && ! grep -q "cannot be loaded" "$work/said" ||
    fail "--host=$host: exit code $status, not the host's own refusal: $(cat "$work/said")"
done

# A copy of the program alone, then beside modules that are not what they should be.
mkdir -p alone/bin
cp "$program" alone/bin/vortimagnetic
modules=$(realpath -m "alone/bin/$module_dir")
run alone/bin/vortimagnetic --host=headless '--keys={snap title.png}{ctrl-break}'
status=$?
[ "$status" -eq 255 ] && [ -s title.png ] || fail "alone, the headless host ends with $status: $(cat "$work/said")"
for host in "$@"; do
  module=$modules/host-$host.so
  # The window's module is opened through an entry of its own, which takes the panel's model.
  entry=vorti_open_host
  [ "$host" = sdl ] && entry=vorti_open_window
  for case in "missing|cannot open shared object file" "not a shared object|invalid ELF header" \
              "a shared object without the host|undefined symbol: $entry"; do
    what=${case%%|*}
    rm -rf "$modules" && mkdir -p "$modules"
    case $what in
      "not a shared object") yes "no module" | head -c 4096 >"$module" ;;
      "a shared object without the host") cp "$(ldd "$program" | awk '/libm\.so/ { print $3 }')" "$module" ;;
    esac
    run alone/bin/vortimagnetic --host="$host"
    status=$?
    [ "$status" -eq 7 ] && [ "$(wc -l <"$work/said")" -eq 1 ] &&
      grep -qF "vortimagnetic: the $host host cannot be loaded: $module: ${case#*|}" "$work/said" ||
      fail "--host=$host, its module $what: exit code $status, said '$(cat "$work/said")'"
  done
done
# Without a display the program opens the terminal host by itself, and says why it cannot.
if [[ " $* " == *" terminal "* ]]; then
  rm -rf "$modules"
  run alone/bin/vortimagnetic
  status=$?
  [ "$status" -eq 7 ] && grep -qF "terminal: the terminal host cannot be loaded: $modules/host-terminal.so" "$work/said" ||
    fail "no display, no module: exit code $status, said '$(cat "$work/said")'"
fi

[ "$failures" -eq 0 ] && echo "host modules: passed"
exit $((failures > 0))
