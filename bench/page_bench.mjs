#!/usr/bin/env node
// The page's figures for scripts/bench: what a visit downloads before the program starts (vortimagnetic.wasm
// and .js, gzipped at level 9, as the server sends them to a browser that takes no brotli), and how often the
// page draws against how often the browser shows a frame, with three coils as fast as the program can step
// (?rate=0) and at the default pace, in the system's headless Chromium at 1366 x 768.
//
// Usage: bench/page_bench.mjs SITE, SITE being a built site (build/web-ci/hosts/web/site); it needs the
// browser test's npm packages (tests/hosts/web/browser: npm ci) and chromium on PATH.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { openPage, picturesIn, site, startBrowser } from "../tests/hosts/web/browser/harness.mjs";

const kProgramGoal = 90 * 1024;

let program = 0;
const parts = ["vortimagnetic.wasm", "vortimagnetic.js"].map((file) => {
  const data = fs.readFileSync(path.join(site, file));
  const gzipped = zlib.gzipSync(data, { level: 9 }).length;
  program += gzipped;
  return `${file} ${data.length} bytes, ${gzipped} gzipped`;
});
const met = (ok) => (ok ? "met" : "NOT met");
console.log(`the page's program: ${parts.join("; ")}: ${(program / 1024).toFixed(1)} KB gzipped;` +
            ` goal at most ${kProgramGoal / 1024} KB: ${met(program <= kProgramGoal)}`);

const browser = await startBrowser();
try {
  const context = await browser.newContext();
  for (const rate of ["0", "60"]) {
    const errors = [];
    const page = await openPage(context, browser.url + `?preset=three-phase&rate=${rate}`, null, errors);
    await page.waitForFunction(() => Module._vorti_step_shown() > 10, null, { timeout: 30_000 });
    const got = await picturesIn(page, 180);
    await page.close();
    if (errors.length > 0) throw new Error(`the page's errors at ?rate=${rate}: ${errors.join(" | ")}`);
    const perSecond = (n) => Math.round(n / got.seconds);
    const line = `the page at ?rate=${rate}, three coils: ${perSecond(got.steps)} steps/s, ` +
                 `${perSecond(got.pictures)} pictures/s, ${perSecond(got.frames)} frames/s shown`;
    // A picture at most once a shown frame (one more for the frame the count starts in).
    console.log(rate === "0" ? `${line}; goal a picture a frame at most: ${met(got.pictures <= got.frames + 1)}`
                             : line);
  }
} finally {
  await browser.stop();
}
