// The web version in a real browser: the system's Chromium, headless, driven by playwright-core, on the page
// served from 127.0.0.1 by a small server of its own. Types a whole dialog, looks at the pixels of the title
// screen and of the graphics screen as the page shows them, ends the program with ESC, starts it again, and
// tries the page's query: its own options, the refused ones and ?help.
//
//   node tests/hosts/web/browser/browser_test.mjs SITE_DIR [OUTPUT_DIR]
//
// SITE_DIR is the built page's folder (build/web/hosts/web/site); the screenshots go to OUTPUT_DIR (default:
// SITE_DIR/../browser-test). Prints the sizes of the program's files and the time to the title screen.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { chromium } from "playwright-core";
import { PNG } from "pngjs";

const site = path.resolve(process.argv[2] ?? "build/web/hosts/web/site");
const outputDir = path.resolve(process.argv[3] ?? path.join(site, "..", "browser-test"));

// The palette colours that the checks look for, as 0xRRGGBB.
const Blue = 0x0000aa, Red = 0xaa0000, DarkGrey = 0x555555, Black = 0x000000, White = 0xffffff;
const Yellow = 0xffff55;
const hex = (c) => "#" + c.toString(16).padStart(6, "0");

let passed = 0;
let failed = 0;
function check(name, ok, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  return ok;
}

// Nothing here may hang: the whole run has a deadline.
const deadline = setTimeout(() => {
  console.error("browser test: no end after 120 s");
  process.exit(1);
}, 120_000);
deadline.unref();

function findOnPath(names) {
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

const kTypes = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm" };

// Serves the page's folder, and nothing above it, on a free port of 127.0.0.1.
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

// The canvas as the page shows it, read back from a screenshot: pixel(x, y) in the program's 640 x 480.
async function screen(page, name) {
  const box = await page.locator("#screen").boundingBox();
  const shot = await page.screenshot({ clip: box });
  fs.writeFileSync(path.join(outputDir, name + ".png"), shot);
  const png = PNG.sync.read(shot);
  const factor = png.width / 640;
  const at = (px, py) => {
    const i = (py * png.width + px) * 4;
    return (png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2];
  };
  const pixel = (x, y) => at(Math.floor(x * factor + factor / 2), Math.floor(y * factor + factor / 2));
  // Whether every picture pixel came out as a uniform block of factor x factor screen pixels.
  const sharp = () => {
    if (!Number.isInteger(factor) || png.height !== 480 * factor) return false;
    for (let py = 0; py < png.height; py++)
      for (let px = 0; px < png.width; px++)
        if (at(px, py) !== at(px - (px % factor), py - (py % factor))) return false;
    return true;
  };
  const count = (x0, y0, x1, y1, colour) => {
    let n = 0;
    for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) if (pixel(x, y) === colour) n++;
    return n;
  };
  return { box, factor, pixel, sharp, count, width: png.width, height: png.height };
}

// Waits until the screen passes test, taking a screenshot every 100 ms; the last one is returned.
async function screenWhen(page, name, test, timeoutMs) {
  const start = Date.now();
  for (;;) {
    const s = await screen(page, name);
    if (test(s) || Date.now() - start > timeoutMs) return s;
    await page.waitForTimeout(100);
  }
}

// How many pixels of the program's 640 x 480 two screens show differently.
function differing(a, b) {
  let n = 0;
  for (let y = 0; y < 480; y++) for (let x = 0; x < 640; x++) if (a.pixel(x, y) !== b.pixel(x, y)) n++;
  return n;
}

// The title screen: the header row red with black letters, the rest blue.
function titleShown(s) {
  return s.pixel(324, 8) === Red && s.pixel(324, 240) === Blue && s.pixel(600, 470) === Blue &&
         s.count(8, 0, 231, 19, Black) > 200;
}

// The pixels of the coil vectors (h1 yellow along the horizontal axis, h2 red along the vertical one) that
// the resultant, drawn over them, leaves visible.
function coilVectorPixels(s) {
  return s.count(90, 346, 230, 350, Yellow) + s.count(158, 280, 162, 416, Red);
}

// What promise gives, or null when it has given nothing in ms.
function within(promise, ms) {
  return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve(null), ms).unref())]);
}

// Opens url in a page of its own and returns what the page says once the program has ended: its text and
// the program's output, and how many prompts it opened; hung when it has not ended in 10 s.
async function endedPage(context, url) {
  const page = await context.newPage();
  let dialogs = 0;
  page.on("dialog", (dialog) => { dialogs++; dialog.dismiss().catch(() => {}); });
  try {
    await page.goto(url, { timeout: 10_000 });
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 10_000 });
    // A renderer frozen in a loop answers no question.
    const said = await within(page.evaluate(() => ({
      text: document.getElementById("ended-text").textContent,
      output: document.getElementById("output").textContent,
    })), 5_000);
    return said ? { hung: false, dialogs, ...said } : { hung: true, dialogs };
  } catch {
    return { hung: true, dialogs };
  } finally {
    await within(page.close().catch(() => {}), 5_000);
  }
}

async function main() {
  fs.mkdirSync(outputDir, { recursive: true });
  for (const file of ["index.html", "vortimagnetic.js", "vortimagnetic.wasm"])
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${file} is missing in ${site}: build the web preset`);
  const sizes = ["vortimagnetic.wasm", "vortimagnetic.js"].map((file) => {
    const data = fs.readFileSync(path.join(site, file));
    return `${file} ${data.length} bytes, ${zlib.gzipSync(data, { level: 9 }).length} gzipped`;
  });

  const executablePath = findOnPath(["chromium", "chromium-browser"]);
  if (!executablePath) throw new Error("no chromium on PATH (scripts/deps test installs it)");
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorti-chromium-"));
  // Chromium's sandbox does not run as root; elsewhere it stays on.
  const root = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    chromiumSandbox: !root,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    viewport: { width: 1400, height: 1100 },
    deviceScaleFactor: 1,
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    page.on("console", (message) => { if (message.type() === "error") pageErrors.push(message.text()); });

    const loadStart = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state !== "loading", null, { timeout: 30_000 });
    let s = await screenWhen(page, "title", titleShown, 10_000);
    const seenAfter = Date.now() - loadStart;
    const firstPicture = await page.evaluate(() => window.vortiFirstPicture);
    check("title screen: red header row with black letters, blue below", titleShown(s),
          `header ${hex(s.pixel(324, 8))}, background ${hex(s.pixel(324, 240))}`);
    check("the canvas is 640 x 480 times a whole factor, 4:3", Number.isInteger(s.factor) && s.factor >= 1 &&
          s.height * 4 === s.width * 3, `${s.width} x ${s.height}`);
    check("the text screen is scaled without smoothing", s.sharp());
    check("the canvas has the focus", await page.evaluate(() => document.activeElement?.id === "screen"));
    await page.screenshot({ path: path.join(outputDir, "page-title.png") });

    // The dialog as its last answer stands typed, before the Enter that starts the graphics.
    const answers = ["2", "0", "10", "50", "0", "90", "10", "50", "90"];
    let dialog = null;
    for (const [i, answer] of answers.entries()) {
      await page.keyboard.type(answer);
      if (i === answers.length - 1) {
        await page.waitForTimeout(300);
        dialog = await screen(page, "dialog");
      }
      await page.keyboard.press("Enter");
    }
    s = await screenWhen(page, "graphics", (g) => g.pixel(320, 0) === Red, 10_000);
    check("graphics: the frames red", [[320, 0], [320, 211], [0, 100], [639, 100], [320, 300], [60, 479]]
          .every(([x, y]) => s.pixel(x, y) === Red));
    check("graphics: the plots' background dark grey, the text panel's black",
          s.pixel(600, 190) === DarkGrey && s.pixel(60, 250) === DarkGrey && s.pixel(600, 350) === Black);
    check("graphics: the readout fields red from x = 400 to 543",
          [408, 438, 468].every((y) => s.count(400, y, 543, y, Red) === 144) && s.pixel(398, 408) !== Red);
    check("the graphics screen is scaled without smoothing", s.sharp());

    // The field turns: the resultant (white, its length the same at every step here) moves, and the coil
    // vectors show beside it at most steps.
    const resultant = (g) => g.count(90, 280, 230, 416, White);
    let vectors = 0;
    let moved = false;
    let shortest = Infinity;
    const first = await screen(page, "turning-0");
    for (let i = 1; i <= 8; i++) {
      await page.waitForTimeout(150);
      const g = await screen(page, `turning-${i}`);
      vectors = Math.max(vectors, coilVectorPixels(g));
      shortest = Math.min(shortest, resultant(g));
      for (let y = 280; y <= 416 && !moved; y++)
        for (let x = 90; x <= 230 && !moved; x++) moved = g.pixel(x, y) !== first.pixel(x, y);
    }
    check("the animation runs: the vectors move", moved);
    check("the resultant vector is drawn at every look", shortest > 100, `at least ${shortest} pixels`);
    check("a coil vector is drawn", vectors > 40, `at most ${vectors} pixels`);

    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 10_000 })
        .catch(() => {});
    await page.screenshot({ path: path.join(outputDir, "page-ended.png") });
    const ended = await page.evaluate(() => ({
      state: document.body.dataset.state,
      text: document.getElementById("ended-text").textContent,
      again: !document.getElementById("ended").hidden && document.activeElement?.id === "again",
    }));
    check("ESC ends the program with exit code 0", ended.state === "ended" && ended.text.includes("exit code 0)"),
          ended.text);
    check("the ended page offers to start again", ended.again);
    // The graphics closed before the end: the page shows the text screen as the program left it, the dialog
    // of its last pass, at most without the cursor that blinked in it.
    s = await screen(page, "ended");
    check("after ESC the page shows the text screen that the program left", titleShown(s) &&
          differing(s, dialog) <= 8 * 20, `${differing(s, dialog)} pixels differ from the dialog`);

    // Started again: a fresh program, which Ctrl-C breaks off at once.
    await page.click("#again");
    await page.waitForFunction(() => document.body.dataset.state === "running", null, { timeout: 30_000 });
    s = await screenWhen(page, "again", titleShown, 10_000);
    check("started again: the title screen", titleShown(s));
    await page.keyboard.press("Control+c");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 10_000 })
        .catch(() => {});
    const broken = await page.evaluate(() => document.getElementById("ended-text").textContent);
    check("Ctrl-C breaks the program off with exit code 255", broken.includes("exit code 255)"), broken);

    check("no errors on the page", pageErrors.length === 0, pageErrors.join(" | "));

    // The query takes the page's options only; the others are refused in the page's terms, at once: no read
    // of a file, no prompt. A page that hangs counts as a failure, not as the end of the test.
    for (const [query, reason] of [
      ["?keys-file=/dev/urandom", "?keys-file is not an option of the page"],
      ["?keys-file=/dev/tty", "?keys-file is not an option of the page"],
      ["?host=headless", "?host is not an option of the page"],
      ["?full-screen", "?full-screen is not an option of the page"],
      ["?rate=", "?rate needs a whole number of steps per second from 0, as in ?rate=30"],
      ["?rate=fast", "?rate needs a whole number of steps per second from 0, as in ?rate=30, not \"fast\""],
      ["?help=yes", "?help takes no value"],
    ]) {
      const r = await endedPage(context, url + query);
      check(`${query} is refused with exit code 2 and its reason`,
            !r.hung && r.dialogs === 0 && r.text.includes("exit code 2)") &&
            r.output.includes(reason + " (try ?help)") && !r.output.includes("--"),
            `${r.hung ? "the page hangs" : r.text + " " + r.output}; ${r.dialogs} prompts`);
    }
    const helped = await endedPage(context, url + "?help");
    const others = ["--", "keys-file", "headless"];
    check("?help lists the page's options, in the page's terms",
          !helped.hung && helped.text.includes("exit code 0)") && helped.output.includes("?rate=N") &&
          helped.output.includes("?help") && !others.some((other) => helped.output.includes(other)),
          helped.hung ? "the page hangs" : helped.output);

    // Started again after a refused query: the page without it.
    await page.goto(url + "?rate=fast");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 30_000 })
        .catch(() => {});
    await page.click("#again");
    await page.waitForFunction(() => document.body.dataset.state === "running", null, { timeout: 30_000 })
        .catch(() => {});
    s = await screenWhen(page, "again-unrefused", titleShown, 10_000);
    check("started again after a refused query: the page without the query, its title screen",
          new URL(page.url()).search === "" && titleShown(s), page.url());

    await page.goto(url + "?rate=30");
    await page.waitForFunction(() => document.body.dataset.state !== "loading", null, { timeout: 30_000 })
        .catch(() => {});
    s = await screenWhen(page, "rate-30", titleShown, 10_000);
    check("?rate=30 is taken: the title screen", titleShown(s) &&
          (await page.evaluate(() => document.body.dataset.state)) === "running");
    console.log(`web: ${sizes.join("; ")}`);
    console.log(`web: title screen ${firstPicture?.toFixed(0)} ms after the page's start (seen by the test ` +
                `after ${seenAfter} ms)`);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (error) {
  check("the browser test ran to its end", false, error.message);
}
console.log(`web: ${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 ? 0 : 1;
