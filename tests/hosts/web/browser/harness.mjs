// What the browser tests share: the built page's folder, the project's own server (hosts/web/serve.mjs) on
// 127.0.0.1, the system's Chromium driven by playwright-core, started for a test file's tests and stopped
// after them (browserForTests), and the page read back: its canvas's pixels, its accessibility tree, its
// state.
//
// The page's folder is VORTI_WEB_SITE (run.mjs sets it), or the first argument of a test run by itself, or
// build/web/hosts/web/site; the screenshots go to VORTI_WEB_OUTPUT, or the second argument, or
// SITE/../browser-test.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";

import { chromium } from "playwright-core";
import { PNG } from "pngjs";

import { createSiteServer, siteUrl } from "../../../../hosts/web/serve.mjs";

export const site = path.resolve(process.env.VORTI_WEB_SITE ?? process.argv[2] ?? "build/web/hosts/web/site");
export const outputDir =
    path.resolve(process.env.VORTI_WEB_OUTPUT ?? process.argv[3] ?? path.join(site, "..", "browser-test"));

// The palette colours that the checks look for, as 0xRRGGBB.
export const Blue = 0x0000aa, Red = 0xaa0000, DarkGrey = 0x555555, Black = 0x000000, White = 0xffffff;
export const Yellow = 0xffff55;
export const hex = (c) => "#" + c.toString(16).padStart(6, "0");

export function findOnPath(names) {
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

// What promise gives, or null when it has given nothing in ms.
export function within(promise, ms) {
  return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve(null), ms).unref())]);
}

// Serves root on 127.0.0.1, on the given port or a free one; stop() ends it and every connection it has.
export async function serve(root, port = 0) {
  const server = createSiteServer(root);
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  return {
    url: siteUrl(server),
    port: server.address().port,
    stop: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

export { request } from "../http_request.mjs";

// The site served and a headless Chromium, for a test file's tests: newContext(options) gives a context of
// its own (a phone with hasTouch, a screen's size), without a service worker's copy from an earlier test.
// Given root, it serves that folder instead; given persistent, the browser is one context with a profile of
// its own, as a person's browser is (its service workers on, the page installable as an app), which context
// is, and newContext is not there. args are Chromium's besides the usual ones. stopServer() and
// serveAgain(folder) stop the server and start it again at the same address, for the page offline and after
// a new build.
export async function startBrowser({ root = site, persistent = false, args = [] } = {}) {
  for (const file of ["index.html", "vortimagnetic.js", "vortimagnetic.wasm"])
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${file} is missing in ${site}: build the web preset`);
  const executablePath = findOnPath(["chromium", "chromium-browser"]);
  if (!executablePath) throw new Error("no chromium on PATH (scripts/deps test installs it)");
  fs.mkdirSync(outputDir, { recursive: true });
  let server = await serve(root);
  const port = server.port;
  const launch = {
    executablePath,
    headless: true,
    // Chromium's sandbox does not run as root; elsewhere it stays on.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", ...args],
  };
  const stopServer = async () => {
    await server?.stop();
    server = null;
  };
  const common = {
    url: server.url,
    port,
    stopServer,
    serveAgain: async (folder) => {
      await stopServer();
      server = await serve(folder, port);
    },
  };
  if (persistent) {
    const profile = temporaryFolder("vorti-chromium-");
    const context = await chromium.launchPersistentContext(profile.dir, {
      ...launch, viewport: { width: 1400, height: 1100 }, deviceScaleFactor: 1,
    });
    return {
      ...common,
      context,
      stop: async () => {
        await within(context.close(), 10_000);
        await stopServer();
        profile.remove();
      },
    };
  }
  const browser = await chromium.launch(launch);
  return {
    ...common,
    newContext: (options = {}) => browser.newContext({ viewport: { width: 1366, height: 768 },
                                                       deviceScaleFactor: 1, serviceWorkers: "block",
                                                       ...options }),
    stop: async () => {
      await within(browser.close(), 10_000);
      await stopServer();
    },
  };
}

// Called within a describe block: what start() gives (a browser, a server) for the block's tests, started
// before them and stopped (its stop()) after them. Returns the object that holds start()'s fields once the
// tests run. (The block is the test file's own: node:test names a block after the file that calls describe.)
export function startedForTests(start) {
  const held = {};
  before(async () => { Object.assign(held, await start()); }, { timeout: 60_000 });
  after(async () => { await held.stop?.(); }, { timeout: 30_000 });
  return held;
}

// Called within a describe block: a browser on the site for its tests (startBrowser's, with its options); no
// page that they open by b.open may have an error, which the block's end checks. When the tests run, b has
// startBrowser's url, port and the rest, a context (a new one of the usual size, or the persistent one), and
//   b.open(query, viewport, context): a page on the site's address with the query, its errors collected;
//   b.errors: what the pages opened so have had.
export function browserForTests(options = {}) {
  const errors = [];
  const b = startedForTests(async () => {
    const started = await startBrowser(options);
    started.context ??= await started.newContext();
    return {
      ...started,
      stop: async () => {
        await started.stop();
        assert.deepEqual(errors, [], "no errors on the pages");
      },
    };
  });
  b.errors = errors;
  b.open = (query = "", viewport = null, context = b.context) => openPage(context, b.url + query, viewport, errors);
  return b;
}

// A page of its own at the given size (null: the context's), its errors collected into errors; returned once
// the module runs.
export async function openPage(context, address, viewport, errors) {
  const page = await context.newPage();
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  if (viewport) await page.setViewportSize(viewport);
  await page.goto(address);
  await page.waitForFunction(() => document.body.dataset.state !== "loading", null, { timeout: 30_000 });
  return page;
}

// The canvas as the page draws it, read back from its pixels: pixel(x, y) in the program's 640 x 480 (the
// text screen's 400 rows shown at 4:3). The canvas holds the picture at whole factors across and down; the
// browser scales it to its place on the screen.
export async function screen(page, name) {
  const got = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    return { png: canvas.toDataURL("image/png"), rows: window.vortiScreen.picture.height,
             shown: { width: box.width, height: box.height }, ratio: window.devicePixelRatio };
  });
  const data = Buffer.from(got.png.slice(got.png.indexOf(",") + 1), "base64");
  fs.writeFileSync(path.join(outputDir, name + ".png"), data);
  const png = PNG.sync.read(data);
  const across = png.width / 640, down = png.height / got.rows;
  const at = (px, py) => {
    const i = (py * png.width + px) * 4;
    return (png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2];
  };
  const pixel = (x, y) => at(Math.floor((x + 0.5) * png.width / 640), Math.floor((y + 0.5) * png.height / 480));
  // Whether every picture pixel is a uniform block of across x down canvas pixels: no smoothing.
  const sharp = () => {
    if (!Number.isInteger(across) || !Number.isInteger(down)) return false;
    for (let py = 0; py < png.height; py++)
      for (let px = 0; px < png.width; px++)
        if (at(px, py) !== at(px - (px % across), py - (py % down))) return false;
    return true;
  };
  // Whether the factors are the smallest whole ones that cover the canvas's place in device pixels, and the
  // place is 4:3.
  const fits = () => across === Math.max(1, Math.ceil(got.shown.width * got.ratio / 640)) &&
                     down === Math.max(1, Math.ceil(got.shown.height * got.ratio / got.rows)) &&
                     Math.abs(got.shown.width * 3 - got.shown.height * 4) < 1;
  const count = (x0, y0, x1, y1, colour) => {
    let n = 0;
    for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) if (pixel(x, y) === colour) n++;
    return n;
  };
  return { across, down, rows: got.rows, shown: got.shown, pixel, sharp, fits, count, width: png.width,
           height: png.height };
}

// Waits until the screen passes test, taking a screenshot every 100 ms; the last one is returned.
export async function screenWhen(page, name, test, timeoutMs) {
  const start = Date.now();
  for (;;) {
    const s = await screen(page, name);
    if (test(s) || Date.now() - start > timeoutMs) return s;
    await page.waitForTimeout(100);
  }
}

// How many pixels of the program's 640 x 480 two screens show differently, in the rectangle given.
export function differing(a, b, x0 = 0, y0 = 0, x1 = 639, y1 = 479) {
  let n = 0;
  for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) if (a.pixel(x, y) !== b.pixel(x, y)) n++;
  return n;
}

// The title screen: the header row red with black letters, the rest blue.
export function titleShown(s) {
  return s.pixel(324, 8) === Red && s.pixel(324, 240) === Blue && s.pixel(600, 470) === Blue &&
         s.count(8, 0, 231, 19, Black) > 200;
}

// The graphics screen: 480 rows (the title screen's header is red at the top too), the top frame red.
export function graphicsShown(s) {
  return s.rows === 480 && s.pixel(320, 0) === Red;
}

// The index of the animation step that the picture shows, -1 when none runs (hosts/web/web_host.h).
export const stepShown = (page) => page.evaluate(() => Module._vorti_step_shown());

// Waits until the step shown passes test; the step it reached.
export async function stepWhen(page, test, timeoutMs = 10_000) {
  const start = Date.now();
  for (;;) {
    const step = await stepShown(page);
    if (test(step) || Date.now() - start > timeoutMs) return step;
    await page.waitForTimeout(50);
  }
}

// Types the dialog's answers, each followed by Enter.
export async function typeAnswers(page, answers) {
  for (const answer of answers) {
    await page.keyboard.type(answer);
    await page.keyboard.press("Enter");
  }
}

export const kThreePhase = ["3", "0", "10", "50", "0", "120", "10", "50", "-120", "240", "10", "50", "-240"];

// The page's accessibility tree as Chromium gives it to screen readers: its nodes, each with its role,
// name, description and properties (live, focused, ...), and text(node) with what the node's subtree reads.
export async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const property = (node, name) => node.properties?.find((p) => p.name === name)?.value?.value;
    // The pieces of a paragraph run on as they read; paragraphs are apart.
    const text = (node) => {
      if (!node) return "";
      if (node.role?.value === "StaticText") return node.name?.value ?? "";
      const children = (node.childIds ?? []).map((id) => byId.get(id)).filter((child) => child);
      const apart = children.some((child) => child.role?.value === "paragraph");
      return children.map(text).join(apart ? " " : "").replace(/\s+/g, " ").trim();
    };
    const find = (test) => nodes.find((n) => !n.ignored && test(n));
    return { nodes, find, text, property, role: (n) => n?.role?.value, name: (n) => n?.name?.value ?? "",
             description: (n) => n?.description?.value ?? "" };
  } finally {
    await cdp.detach();
  }
}

// A temporary folder, removed by remove().
export function temporaryFolder(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

// The panel's readouts of the field's analysis, by their ids ("a-kind": "circolare (circular)", ...).
export const analysisShown = (page) => page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll("#analysis b")].map((b) => [b.id, b.textContent])));

// Waits until the field that turns is the pass of these coils, as the panel shows them; whether it came.
export const passWith = (page, coils, timeoutMs = 10_000) =>
  page.waitForFunction((coils) => document.getElementById("a-coils")?.textContent === coils &&
                                  Module._vorti_step_shown() >= 0, coils, { timeout: timeoutMs })
      .then(() => true, () => false);

// Unfolds a folded section of the panel (the coil editor, the explorer) by a click on its heading.
export async function unfold(page, id) {
  if (!(await page.evaluate((id) => document.getElementById(id).open, id))) await page.click(`#${id} > summary`);
}

// A text field or slider of the coil editor by its accessible name, as a screen reader names it: the coil's
// column and the value's row, "Bobina 2 (coil 2) Orientamento [°] (orientation)".
export const editorControl = (page, role, coil, value) =>
  page.getByRole(role, { name: new RegExp(`^Bobina ${coil} \\(coil ${coil}\\) ${value}`) });

// Counts, through the page's Module.onPicture, the pictures that the program draws in the next frames of the
// browser (requestAnimationFrame's), after running action in the page first; the steps it shows meanwhile,
// and in how many seconds.
export function picturesIn(page, frames, action = "") {
  return page.evaluate(([frames, action]) => new Promise((resolve) => {
    const hook = Module.onPicture;
    let pictures = 0;
    Module.onPicture = (image) => {
      pictures++;
      hook(image);
    };
    const first = Module._vorti_step_shown();
    const start = performance.now();
    if (action) Module["_" + action]();
    let seen = 0;
    const tick = () => {
      if (++seen < frames) {
        requestAnimationFrame(tick);
        return;
      }
      Module.onPicture = hook;
      resolve({ pictures, frames: seen, steps: Module._vorti_step_shown() - first,
                seconds: (performance.now() - start) / 1000 });
    };
    requestAnimationFrame(tick);
  }), [frames, action]);
}
