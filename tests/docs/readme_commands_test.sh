#!/usr/bin/env bash
# The README and docs/ as a reader follows them: every ```sh block runs, and every link to a file of the
# repository (an image too) leads to one, to a heading of it where it names one.
#   readme_commands_test.sh PROGRAM SOURCE_DIR BUILD_DIR [FILE.md...]
#   readme_commands_test.sh --self-test PROGRAM SOURCE_DIR BUILD_DIR
# FILEs default to README.md and docs/*.md of SOURCE_DIR. A block runs in a checkout of its own, from its
# root, where what is slow or lasting is stood in for:
# - scripts/run runs the built PROGRAM rather than building it; what would open a window or the terminal runs
#   headless up to its first key instead. scripts/run --web answers its --help only (serving never ends), and
#   scripts/test its --help (the whole suite is too slow to run from inside it);
# - git clone only checks that it is given an https address, and leaves the folder it names as the checkout;
# - any other script of scripts/, cmake, ctest and cpack are refused: a block with them is marked, on the line
#   before it, <!-- readme-test: skip (REASON) -->.
# --self-test runs the check on broken.md beside this script, which has a fault of each kind, and passes when
# the check reports each of the page's <!-- expect: REPORT --> comments, and nothing else.
set -u
if [ "${1:-}" = --self-test ]; then
  shift
  fixture=$(cd "$(dirname "$0")" && pwd)/broken.md
  reports=$("$0" "$@" "$fixture" | sed -n 's/^FAIL: //p')
  expected=$(sed -n 's/^<!-- expect: \(.*\) -->$/\1/p' "$fixture")
  failed=0
  # expected REPORT: whether an expect comment is the start of REPORT.
  is_expected() {
    local start
    while IFS= read -r start; do [[ "$1" == "$start"* ]] && return 0; done <<<"$expected"
    return 1
  }
  while IFS= read -r report; do
    [ -z "$report" ] || is_expected "$report" || { echo "FAIL: reported, not expected: $report"; failed=1; }
  done <<<"$reports"
  while IFS= read -r start; do
    grep -qF -- "$start" <<<"$reports" || { echo "FAIL: not reported: $start"; failed=1; }
  done <<<"$expected"
  [ "$failed" -eq 0 ] && echo "readme commands: each fault of broken.md reported, and nothing else"
  exit "$failed"
fi
program=$(realpath "$1")
source_dir=$(realpath "$2")
build_dir=$(realpath "$3")
shift 3
if [ "$#" -eq 0 ]; then
  set -- "$source_dir/README.md" "$source_dir"/docs/*.md
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# ---- The stand-ins. A failing one says so in $work/failed too: the shell does not stop at a command that
# fails before the last && of a list (git clone URL && cd NAME).
mkdir -p "$work/bin" "$work/scripts" "$work/home"
# stand_in FILE: FILE as a script that runs its body, read from standard input, and notes its failure.
stand_in() {
  {
    echo '#!/usr/bin/env bash'
    echo "trap 'status=\$?; [ \"\$status\" -eq 0 ] || echo \"\${0#$work/} \$* ended with exit code \$status\" >>\"$work/failed\"' EXIT"
    cat
  } >"$1"
  chmod +x "$1"
}
stand_in "$work/scripts/run" <<EOF
[ -x "$source_dir/scripts/run" ] || { echo "scripts/run is not there" >&2; exit 1; }
if [ "\${1:-}" = --web ]; then
  "$source_dir/scripts/run" --web --help
  exit
fi
host=
arguments=()
for argument in "\$@"; do
  case \$argument in
  --host=headless) host=headless ;;
  -h | --help | --version | --analyse | --analyse=*) host=none ;;
  esac
  [[ "\$argument" == --host=* && "\$argument" != --host=headless ]] || arguments+=("\$argument")
done
if [ -z "\$host" ]; then
  # ESC ends a pass whose coils the command line gave; the dialog's first question uses up the script.
  "$program" "\${arguments[@]}" --host=headless --keys='{esc}'
  status=\$?
  [ "\$status" -eq 3 ] && status=0
  exit "\$status"
fi
"$program" "\${arguments[@]}"
EOF
echo "\"$source_dir/scripts/test\" --help >/dev/null" | stand_in "$work/scripts/test"
for script in "$source_dir"/scripts/*; do
  name=$(basename "$script")
  [ -f "$script" ] && [ ! -e "$work/scripts/$name" ] || continue
  echo "echo 'scripts/$name is not run here: mark the block <!-- readme-test: skip (REASON) -->' >&2; exit 1" |
    stand_in "$work/scripts/$name"
done
for tool in cmake ctest cpack; do
  echo "echo '$tool is not run here: mark the block <!-- readme-test: skip (REASON) -->' >&2; exit 1" |
    stand_in "$work/bin/$tool"
done
stand_in "$work/bin/git" <<'EOF'
[ "${1:-}" = clone ] || { echo "git ${1:-} is not run here" >&2; exit 1; }
[[ "${2:-}" =~ ^https://[a-z0-9.-]+/[A-Za-z0-9._-]+/[A-Za-z0-9._-]+$ ]] ||
  { echo "git clone: not the https address of a repository: '${2:-}'" >&2; exit 1; }
folder=${3:-$(basename "$2" .git)}
[ ! -e "$folder" ] || { echo "git clone: $folder is there already" >&2; exit 1; }
ln -s "$PWD" "$folder"
EOF
echo "\"$program\" \"\$@\"" | stand_in "$work/bin/vortimagnetic"
# man FILE or man -l FILE: the page is read as a person would read it, by mandoc (which the suite needs anyway)
# rather than man-db, which a minimal Debian lacks.
stand_in "$work/bin/man" <<'EOF'
[ "${1:-}" = -l ] && shift
[[ "${1:-}" == */* ]] || { echo "man ${1:-}: only a page of the checkout is read here" >&2; exit 1; }
[ -f "$1" ] || { echo "man: no page $1" >&2; exit 1; }
mandoc -T ascii "$1" >/dev/null
EOF

# A checkout of its own for a block: the sources as they are, the stand-ins for the scripts, the build.
checkout() {
  local root=$1 entry
  mkdir -p "$root/build"
  for entry in "$source_dir"/* "$source_dir"/.[!.]*; do
    case $(basename "$entry") in build | scripts | out | .git) ;; *) ln -s "$entry" "$root/" ;; esac
  done
  cp -a "$work/scripts" "$root/scripts"
  ln -s "$build_dir" "$root/build/default"
}

# The anchors of a Markdown file's headings, as GitHub makes them: lower case, spaces to hyphens, other
# punctuation but hyphens and underscores dropped.
anchors() {
  grep -E '^#{1,6} ' "$1" | sed -E 's/^#+ +//' | tr '[:upper:]' '[:lower:]' | sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}

blocks=0
for file in "$@"; do
  file=$(realpath "$file")
  name=${file#"$source_dir/"}
  dir=$(dirname "$file")

  # ---- The links, outside code.
  awk '/^```/ { code = !code; next } !code' "$file" | grep -oE '\]\([^)]+\)' | sed -E 's/^\]\(//; s/\)$//' |
    while IFS= read -r target; do
      target=${target%% *}
      case $target in http://* | https://* | mailto:*) continue ;; esac
      path=${target%%#*} anchor=
      [[ "$target" == *"#"* ]] && anchor=${target#*#}
      linked=$file
      [ -n "$path" ] && linked=$dir/$path
      if [ ! -e "$linked" ]; then
        echo "FAIL: $name: the link $target leads to no file"
      elif [ -n "$anchor" ] && [[ "$linked" == *.md ]] && ! anchors "$linked" | grep -qxF -- "$anchor"; then
        echo "FAIL: $name: the link $target leads to no heading of $(basename "$linked")"
      fi
    done >"$work/links"
  while IFS= read -r line; do fail "${line#FAIL: }"; done <"$work/links"

  # ---- The sh blocks, each as one script: START_LINE, then its lines.
  awk -v out="$work/block" '
    /^```/ {
      if (sh) { sh = 0; close(f); next }
      if (other) { other = 0; prev = $0; next }
      if ($0 == "```sh") {
        sh = 1; n++; f = out "." n
        printf "%d %d %s\n", NR + 1, prev ~ /^<!-- readme-test: skip/, prev > (f ".meta"); close(f ".meta")
        printf "" > f; next
      }
      other = 1; next
    }
    sh { print > f; next }
    { prev = $0 }' "$file"
  for meta in "$work"/block.*.meta; do
    [ -e "$meta" ] || break
    block=${meta%.meta}
    read -r line skip marker <"$meta"
    if [ "$skip" = 1 ]; then
      [[ "$marker" =~ skip\ \(.+\) ]] || fail "$name:$line: a skipped block gives no reason in its marker"
      echo "skipped: $name:$line: ${marker#*skip }" | sed "s/ *-->$//"
    else
      blocks=$((blocks + 1))
      root=$work/checkout$blocks
      checkout "$root"
      rm -f "$work/failed"
      (cd "$root" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" PATH="$work/bin:$PATH" \
        timeout 60 bash -euo pipefail "$block") </dev/null >"$work/out" 2>&1
      status=$?
      if [ "$status" -ne 0 ]; then
        why="it ended with exit code $status"
      elif [ -s "$work/failed" ]; then
        why="in it, $(head -n 1 "$work/failed")"
      fi
      [ "$status" -eq 0 ] && [ ! -s "$work/failed" ] ||
        fail "$name:$line: $why:"$'\n'"$(cat "$block")"$'\n'"--- it printed:"$'\n'"$(tail -n 20 "$work/out")"
    fi
    rm -f "$block" "$meta"
  done
done

if [ "$failures" -eq 0 ]; then echo "readme commands: $blocks blocks ran, every link leads somewhere"; else exit 1; fi
