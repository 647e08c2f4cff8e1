// Runs every browser test of this folder with node:test: the topic files (*.test.mjs: the page, its panel,
// the sizes of its files, the server without a browser, the keyboard, touch, the screen reader's text,
// axe-core's audit, the page's layout, the coil editor and the explorer), two files at a time, each in a
// process of its own; prints what reporter.mjs says, last "web: N passed, N failed". Exit code 0 when
// everything passed.
//
//   node tests/hosts/web/browser/run.mjs SITE_DIR [OUTPUT_DIR]
//
// SITE_DIR is the built page's folder (build/web/hosts/web/site); the screenshots go to OUTPUT_DIR (default:
// SITE_DIR/../browser-test). A test file also runs by itself, with the same arguments:
//   node --test tests/hosts/web/browser/keyboard.test.mjs  (its folders from VORTI_WEB_SITE, VORTI_WEB_OUTPUT)
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const here = path.dirname(new URL(import.meta.url).pathname);
const [siteArgument, outputArgument] = process.argv.slice(2);
if (!siteArgument || process.argv.length > 4) {
  console.error("usage: node run.mjs SITE_DIR [OUTPUT_DIR]");
  process.exit(2);
}
const site = path.resolve(siteArgument);
const files = fs.readdirSync(here).filter((name) => name.endsWith(".test.mjs")).sort()
                  .map((name) => path.join(here, name));

const child = spawn(process.execPath, [
  "--test", `--test-reporter=${path.join(here, "reporter.mjs")}`, "--test-concurrency=2", ...files,
], {
  stdio: "inherit",
  env: {
    ...process.env,
    VORTI_WEB_SITE: site,
    VORTI_WEB_OUTPUT: path.resolve(outputArgument ?? path.join(site, "..", "browser-test")),
  },
});
// Ctrl-C reaches the whole process group; the runner waits for its tests to end.
process.on("SIGINT", () => {});
child.on("exit", (code, signal) => { process.exitCode = signal ? 1 : code; });
