#!/usr/bin/env bash
# Fails on a C++ file of the project that clang-format, with the project's .clang-format, would change.
# Exits 77, which CTest counts as skipped, where clang-format is missing.
#   check_format.sh SOURCE_DIR
set -euo pipefail
cd "$1"

if ! command -v clang-format >/dev/null; then
  echo "skipped: clang-format is missing (scripts/deps test installs it)"
  exit 77
fi

# The files under version control; a copy without git has its sources in these folders.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find analysis app bench classroom core field fuzz graphics hosts platform scenario tests textui \
                         \( -name '*.cpp' -o -name '*.h' \) -not -path '*/node_modules/*' 2>/dev/null | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no C++ files found in $PWD"
  exit 1
fi

if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: files above differ from .clang-format (clang-format -i FILE rewrites them)"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
