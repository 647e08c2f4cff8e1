#!/usr/bin/env bash
# Fails on an include that runs against the layers (ARCHITECTURE.md): each folder may include only the folders
# below it, and the program's folders and the platform no header from outside the standard library.
#   check_includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# The shared types of core/ that the platform and the hosts may use: the number, the text, a value quoted for a
# message, the one exit path.
shared='core/(real|short_string|quoted|fatal_error)\.h'
program='(core|textui|field|graphics)/[a-z0-9_]+\.h'
# The panels' words, constant data in a header alone, which a host's panel reads without linking classroom/.
panel_words='classroom/panel_words\.h'

# What a file in each folder may include with "...". Folders not named here (tests, fuzz, bench) may include
# anything of the project.
allowed_for() {
  case "$1" in
    # The program's spine runs the dialog and the graphics; the rest of core/ is below them all.
    core/program.cpp) echo "^($program|platform/[a-z0-9_]+\.h)$" ;;
    core/*) echo "^core/[a-z0-9_]+\.h$" ;;
    field/*) echo "^(field|core)/[a-z0-9_]+\.h$" ;;
    textui/*) echo "^(textui|core|platform)/[a-z0-9_]+\.h$" ;;
    graphics/*) echo "^(graphics|field|core|platform)/[a-z0-9_]+\.h$" ;;
    platform/fontgen/*) echo "^platform/[a-z0-9_]+\.h$" ;;
    platform/*) echo "^(platform/[a-z0-9_]+\.h|$shared)$" ;;
    hosts/common/*) echo "^(hosts/common/[a-z0-9_]+\.h|platform/[a-z0-9_]+\.h|$shared)$" ;;
    hosts/*/*)
      local host=${1#hosts/}
      host=${host%%/*}
      echo "^(hosts/$host/[a-z0-9_]+\.h|hosts/common/[a-z0-9_]+\.h|platform/[a-z0-9_]+\.h|$shared|$panel_words)$" ;;
    analysis/*) echo "^(analysis/[a-z0-9_]+\.h)$" ;;
    classroom/*) echo "^((classroom|analysis|scenario)/[a-z0-9_]+\.h)$" ;;
    scenario/*) echo "^((scenario|textui|core|platform)/[a-z0-9_]+\.h|analysis/number_text\.h)$" ;;
    app/*) echo "^(app|hosts/[a-z0-9_]+|analysis|scenario|classroom|$program|platform)/?.*\.h$|^($program)$" ;;
    *) echo "" ;;
  esac
}

# The program's folders and the platform use the C++ standard library only (the font generator, a build
# tool, also zlib).
standard_only() {
  case "$1" in
    platform/fontgen/*) return 1 ;;
    core/* | textui/* | field/* | graphics/* | platform/* | analysis/* | scenario/* | classroom/*) return 0 ;;
    *) return 1 ;;
  esac
}

failures=0 checked=0
while IFS= read -r file; do
  checked=$((checked + 1))
  pattern=$(allowed_for "$file")
  while IFS= read -r line; do
    header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
    if [ -n "$pattern" ] && ! grep -Eq "$pattern" <<<"$header"; then
      echo "$file includes \"$header\", which its layer may not use"
      failures=$((failures + 1))
    fi
  done < <(grep -E '^#include "' "$file" || true)
  if standard_only "$file"; then
    while IFS= read -r line; do
      header=$(sed -E 's/^#include <([^>]+)>.*/\1/' <<<"$line")
      # Standard C++ headers have no extension.
      if [[ "$header" == *.* ]]; then
        echo "$file includes <$header>: only the C++ standard library here"
        failures=$((failures + 1))
      fi
    done < <(grep -E '^#include <' "$file" || true)
  fi
done < <(find core textui field graphics platform hosts app analysis scenario classroom -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)

if [ "$failures" -gt 0 ]; then
  echo "layers: $failures includes against the layers in $checked files (see ARCHITECTURE.md)"
  exit 1
fi
echo "layers: $checked files, every include in its layer"
