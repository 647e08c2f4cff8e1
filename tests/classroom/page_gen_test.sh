#!/usr/bin/env bash
# page_gen writes the page from a template, and refuses one with an unknown key: exit code 1, the line and the
# key on stderr, the page written before left as it was.
#   page_gen_test.sh PAGE_GEN WORK_DIR
set -euo pipefail
gen=$1 dir=$2
rm -rf "$dir" && mkdir -p "$dir"
printf '<h2>{{section.presets:it}}</h2>\n' >"$dir/good.html.in"
"$gen" "$dir/good.html.in" "$dir/index.html"
[ "$(cat "$dir/index.html")" = "<h2>Esempi</h2>" ] || { echo "not the page: $(cat "$dir/index.html")"; exit 1; }

printf '<h2>{{section.presets:it}}</h2>\n<p>{{no.such.word:en}}</p>\n' >"$dir/bad.html.in"
status=0
"$gen" "$dir/bad.html.in" "$dir/index.html" 2>"$dir/stderr" || status=$?
[ "$status" = 1 ] || { echo "exit code $status, not 1"; exit 1; }
grep -qF "page_gen: $dir/bad.html.in: line 2: no word \"no.such.word\" in the panels' table" "$dir/stderr" ||
  { echo "stderr: $(cat "$dir/stderr")"; exit 1; }
[ "$(cat "$dir/index.html")" = "<h2>Esempi</h2>" ] || { echo "the page was overwritten"; exit 1; }
[ ! -e "$dir/index.html.part" ] || { echo "a part left behind"; exit 1; }

status=0
"$gen" "$dir/missing.html.in" "$dir/index.html" 2>"$dir/stderr" || status=$?
[ "$status" = 1 ] && grep -qF "missing.html.in: No such file" "$dir/stderr" ||
  { echo "missing template: exit code $status, $(cat "$dir/stderr")"; exit 1; }
echo "page_gen: ok"
