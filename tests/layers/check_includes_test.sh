#!/usr/bin/env bash
# check_includes.sh itself: each case plants one include in an otherwise empty tree and expects the check to
# pass or to fail on that file.
#   check_includes_test.sh CHECK_INCLUDES
set -u
check=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# FILE|INCLUDE|pass or fail
cases=(
  'core/state.cpp|"core/real.h"|pass'
  'core/state.cpp|"textui/answer_syntax.h"|fail'
  'core/state.cpp|"platform/machine.h"|fail'
  'core/program.cpp|"graphics/simulate.h"|pass'
  'core/program.cpp|"textui/title_and_input.h"|pass'
  'core/program.cpp|"hosts/common/exit_codes.h"|fail'
  'field/field_model.cpp|"core/state.h"|pass'
  'field/field_model.cpp|"graphics/simulate.h"|fail'
  'field/field_model.cpp|"textui/answer_syntax.h"|fail'
  'field/field_model.cpp|"platform/graphics_kernel.h"|fail'
  'field/field_model.cpp|<SDL.h>|fail'
  'textui/parameter_dialog.cpp|"platform/text_console.h"|pass'
  'textui/parameter_dialog.cpp|"core/number_format.h"|pass'
  'textui/parameter_dialog.cpp|"graphics/simulate.h"|fail'
  'textui/parameter_dialog.cpp|"field/field_model.h"|fail'
  'graphics/animation.cpp|"field/field_model.h"|pass'
  'graphics/animation.cpp|"platform/graphics_kernel.h"|pass'
  'graphics/animation.cpp|"textui/answer_syntax.h"|fail'
  'platform/machine.cpp|"core/quoted.h"|pass'
  'platform/machine.cpp|"core/state.h"|fail'
  'hosts/headless/snapshot.cpp|"core/quoted.h"|pass'
  'hosts/headless/snapshot.cpp|"hosts/common/utf8.h"|pass'
  'hosts/headless/snapshot.cpp|"hosts/sdl/sdl_host.h"|fail'
  'hosts/headless/snapshot.cpp|"app/command_line.h"|fail'
  'scenario/presets.cpp|"textui/answer_syntax.h"|pass'
  'scenario/presets.cpp|"graphics/simulate.h"|fail'
  'analysis/field_analysis.cpp|"core/real.h"|fail'
  'analysis/field_analysis.cpp|"classroom/pass.h"|fail'
  'classroom/pass.cpp|"analysis/field_analysis.h"|pass'
  'classroom/pass.cpp|"scenario/presets.h"|pass'
  'classroom/pass.cpp|"core/state.h"|fail'
  'classroom/pass.cpp|"field/field_model.h"|fail'
  'classroom/pass.cpp|"graphics/simulate.h"|fail'
  'classroom/pass.cpp|"hosts/common/utf8.h"|fail'
  'classroom/pass.cpp|<sstream.h>|fail'
  'app/running_pass.cpp|"classroom/pass.h"|pass'
)
for case in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$case"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")"
  echo "#include $include" >"$tree/$file"
  output=$(bash "$check" "$tree" 2>&1)
  result=$([ $? -eq 0 ] && echo pass || echo fail)
  if [ "$result" != "$expected" ]; then
    fail "$file including $include: the check should $expected, it did $result: $output"
  elif [ "$result" = fail ] && [[ "$output" != *"$file includes"* ]]; then
    fail "$file including $include: the check does not name the file: $output"
  fi
done

if [ "$failures" -eq 0 ]; then echo "check_includes: all ${#cases[@]} cases as expected"; else exit 1; fi
