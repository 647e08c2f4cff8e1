#!/usr/bin/env bash
# page_gen writes the page from a template, and refuses one with an unknown key: exit code 1, the line and the
# key on stderr, the page written before left as it was; the table that it writes as JSON reads back.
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
# The table as JSON in its script element, read back as a page's script reads it (where Node.js is installed):
# the element holds nothing but the JSON, and JSON.parse gives each word as the table has it.
printf '<script type="application/json" id="panel-words">{{json}}</script>\n<p>{{pause:en}}</p>\n' >"$dir/json.html.in"
"$gen" "$dir/json.html.in" "$dir/json.html"
if command -v node >/dev/null; then
  node - "$dir/json.html" <<'NODE' || exit 1
const html = require("fs").readFileSync(process.argv[2], "utf8");
const match = /^<script type="application\/json" id="panel-words">([^]*?)<\/script>\n<p>pause<\/p>\n$/.exec(html);
if (!match || /<|>|&/.test(match[1])) throw new Error("not the page: " + html);
const words = JSON.parse(match[1]);
const want = { pause: ["Pausa", "pause"], "machine.rotor_speed": ["Velocità del rotore n = (1 \u2212 s) n_s", "rotor speed"],
               "help.touch.field_turns": ["Un tocco sull'immagine o Ferma fermano il campo; ESC chiude il programma.",
                                          "a tap on the picture or Ferma stops the field; ESC ends the program"] };
for (const [key, pair] of Object.entries(want))
  if (JSON.stringify(words[key]) !== JSON.stringify(pair)) throw new Error(key + ": " + JSON.stringify(words[key]));
NODE
else
  echo "Node.js is missing: the JSON is not read back"
fi
echo "page_gen: ok"
