// The page's files and their sizes, as a visit downloads them: printed, and the program's wasm and js held to
// their limit gzipped in CI (elsewhere only said when over it).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import zlib from "node:zlib";

import { site } from "./harness.mjs";

// The page's program, gzipped: 90 KB at most.
const kProgramLimit = 90 * 1024;

for (const file of ["index.html", "vortimagnetic.js", "vortimagnetic.wasm", "service_worker.js"])
  if (!fs.existsSync(path.join(site, file))) throw new Error(`${file} is missing in ${site}: build the web preset`);
let total = 0, program = 0;
const sizes = fs.readdirSync(site).sort().map((file) => {
  const data = fs.readFileSync(path.join(site, file));
  total += data.length;
  const gzipped = zlib.gzipSync(data, { level: 9 }).length;
  if (file === "vortimagnetic.wasm" || file === "vortimagnetic.js") program += gzipped;
  return `${file} ${data.length} bytes, ${gzipped} gzipped`;
});
console.log(`web: ${sizes.join("; ")}; ${total} bytes in all; the program ${program} bytes gzipped`);

// What a visit downloads before the program starts; CI holds it to the limit, elsewhere it is said.
const sizeNote = `the program (vortimagnetic.wasm and .js) is ${program} bytes gzipped, the limit ${kProgramLimit}`;
if (process.env.CI === "true") {
  test("the program's wasm and js are within their size gzipped", () => {
    console.log(`web: ${sizeNote}`);
    assert.ok(program <= kProgramLimit, sizeNote);
  });
} else if (program > kProgramLimit) console.log(`web: ${sizeNote}: CI fails on it`);
