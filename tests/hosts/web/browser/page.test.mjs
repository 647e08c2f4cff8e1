// The web version in a real browser as a person's is, its profile of its own: types a whole dialog, looks at
// the pixels of the title screen and of the graphics screen as the page draws them, ends the program with
// ESC, starts it again, and tries the page's query: its own options, the refused ones and ?help. Then the page
// offline: loaded again with the server stopped, and after a new build; and from an address that is neither
// https nor localhost, where it runs without its service worker. Prints the time to the title screen. The
// tests follow one another on the same page.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { Black, DarkGrey, Red, White, Yellow, browserForTests, differing, graphicsShown, hex, openPage,
         outputDir, screen, screenWhen, site, temporaryFolder, titleShown, within } from "./harness.mjs";

// The pixels of the coil vectors (h1 yellow along the horizontal axis, h2 red along the vertical one) that
// the resultant, drawn over them, leaves visible.
function coilVectorPixels(s) {
  return s.count(90, 346, 230, 350, Yellow) + s.count(158, 280, 162, 416, Red);
}

// Opens url in a page of its own: whether it shows the title screen with no error on the page (an empty
// string), or else what went wrong; and the page's title.
async function titleScreenAt(context, url, name) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  try {
    await page.goto(url, { timeout: 10_000 });
    await page.waitForFunction(() => document.body.dataset.state !== "loading", null, { timeout: 10_000 })
        .catch(() => {});
    const shown = titleShown(await screenWhen(page, name, titleShown, 10_000));
    return { failure: shown ? errors.join(" | ") : "no title screen", title: await page.title() };
  } catch (error) {
    return { failure: error.message.split("\n")[0], title: "" };
  } finally {
    await within(page.close().catch(() => {}), 5_000);
  }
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

describe("the page", { timeout: 180_000 }, () => {
  // A copy of the page is served, which the check of a new build below changes; lan.test is the server too,
  // at an address that is neither https nor localhost. The copy is made before the browser starts on it.
  const options = { persistent: true, args: ["--host-resolver-rules=MAP lan.test 127.0.0.1"] };
  let work;
  before(() => {
    work = temporaryFolder("vorti-site-");
    options.root = path.join(work.dir, "site");
    fs.cpSync(site, options.root, { recursive: true });
  });
  const b = browserForTests(options);
  after(() => work?.remove());

  const workerSource = () => fs.readFileSync(path.join(site, "service_worker.js"), "utf8");
  const version = () => workerSource().match(/version = "(\w+)"/)?.[1];
  // The page that the tests follow, its errors its own: a refused query, later, is said on its console.
  let page, s, dialog;
  const pageErrors = [];

  test("title screen: red header row with black letters, blue below", async () => {
    const loadStart = Date.now();
    page = await openPage(b.context, b.url, null, pageErrors);
    s = await screenWhen(page, "title", titleShown, 10_000);
    const seenAfter = Date.now() - loadStart;
    const firstPicture = await page.evaluate(() => window.vortiFirstPicture);
    console.log(`web: title screen ${firstPicture?.toFixed(0)} ms after the page's start (seen by the test ` +
                `after ${seenAfter} ms)`);
    assert.ok(titleShown(s), `header ${hex(s.pixel(324, 8))}, background ${hex(s.pixel(324, 240))}`);
  });

  test("the text screen: the canvas at the smallest whole factors that cover its place, shown at 4:3", () => {
    assert.ok(s.fits(), `${s.width} x ${s.height} for ${s.shown.width} x ${s.shown.height} on the screen`);
  });

  test("the text screen is drawn without smoothing, each row of even height", () => {
    assert.ok(s.sharp() && s.rows === 400, `${s.across} x ${s.down} a pixel`);
  });

  test("the canvas has the focus", async () => {
    assert.ok(await page.evaluate(() => document.activeElement?.id === "screen"));
    await page.screenshot({ path: path.join(outputDir, "page-title.png") });
  });

  // The service worker takes the page over once it has its copy: every file of the page's folder (and so
  // every one that the page links), under the version that the build gave it.
  let worker;
  const expected = () => fs.readdirSync(site).sort().filter((name) => name !== "service_worker.js");
  test("the service worker controls the page, its one cache named after the build's version", async () => {
    worker = await within(page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((resolve) => setTimeout(resolve, 50));
      const names = await caches.keys();
      const cached = names.length === 1 ? (await (await caches.open(names[0])).keys()) : [];
      const linked = [...document.querySelectorAll("script[src], link[href]")]
                         .map((e) => e.getAttribute(e.src ? "src" : "href"));
      return { names, cached: cached.map((r) => new URL(r.url).pathname.slice(1)).sort(),
               linked: linked.filter((address) => !address.includes(":")) };
    }), 15_000);
    assert.ok(worker !== null && worker.names.length === 1 && worker.names[0] === `vortimagnetic-${version()}`,
              worker ? worker.names.join(", ") : "no service worker in control after 15 s");
  });

  test("the cache holds every file of the page's folder", () => {
    assert.ok(worker?.cached.join(" ") === expected().join(" "), worker?.cached.join(" "));
  });

  test("every file that the page links is in the page's folder", () => {
    assert.ok(worker !== null && worker.linked.length >= 3 && worker.linked.every((name) => expected().includes(name)),
              worker?.linked.join(" "));
  });

  // Chromium's own verdict on whether the page can be installed as an app (its manifest, icons, worker).
  test("the page can be installed as an app", async () => {
    const cdp = await b.context.newCDPSession(page);
    const installability = await cdp.send("Page.getInstallabilityErrors");
    const manifest = await cdp.send("Page.getAppManifest");
    await cdp.detach();
    assert.ok(installability.installabilityErrors.length === 0 && manifest.errors.length === 0,
              JSON.stringify([installability.installabilityErrors, manifest.errors]));
  });

  test("graphics: the frames red", async () => {
    // The dialog as its last answer stands typed, before the Enter that starts the graphics.
    const answers = ["2", "0", "10", "50", "0", "90", "10", "50", "90"];
    for (const [i, answer] of answers.entries()) {
      await page.keyboard.type(answer);
      if (i === answers.length - 1) {
        await page.waitForTimeout(300);
        dialog = await screen(page, "dialog");
      }
      await page.keyboard.press("Enter");
    }
    s = await screenWhen(page, "graphics", graphicsShown, 10_000);
    assert.ok([[320, 0], [320, 211], [0, 100], [639, 100], [320, 300], [60, 479]]
              .every(([x, y]) => s.pixel(x, y) === Red));
  });

  test("graphics: the plots' background dark grey, the text panel's black", () => {
    assert.ok(s.pixel(600, 190) === DarkGrey && s.pixel(60, 250) === DarkGrey && s.pixel(600, 350) === Black);
  });

  test("graphics: the readout fields red from x = 400 to 543", () => {
    assert.ok([408, 438, 468].every((y) => s.count(400, y, 543, y, Red) === 144) && s.pixel(398, 408) !== Red);
  });

  test("the graphics screen: the canvas at the smallest whole factor that covers its place", () => {
    assert.ok(s.fits() && s.across === s.down, `${s.width} x ${s.height} for ${s.shown.width} x ${s.shown.height}`);
  });

  test("the graphics screen is drawn without smoothing", () => {
    assert.ok(s.sharp());
  });

  // The field turns: the resultant (white, its length the same at every step here) moves, and the coil
  // vectors show beside it at most steps.
  let vectors = 0, moved = false, shortest = Infinity;
  test("the animation runs: the vectors move", async () => {
    const resultant = (g) => g.count(90, 280, 230, 416, White);
    const first = await screen(page, "turning-0");
    for (let i = 1; i <= 8; i++) {
      await page.waitForTimeout(150);
      const g = await screen(page, `turning-${i}`);
      vectors = Math.max(vectors, coilVectorPixels(g));
      shortest = Math.min(shortest, resultant(g));
      for (let y = 280; y <= 416 && !moved; y++)
        for (let x = 90; x <= 230 && !moved; x++) moved = g.pixel(x, y) !== first.pixel(x, y);
    }
    assert.ok(moved);
  });

  test("the resultant vector is drawn at every look", () => {
    assert.ok(shortest > 100, `at least ${shortest} pixels`);
  });

  test("a coil vector is drawn", () => {
    assert.ok(vectors > 40, `at most ${vectors} pixels`);
  });

  let ended;
  test("ESC ends the program with exit code 0", async () => {
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 10_000 })
        .catch(() => {});
    await page.screenshot({ path: path.join(outputDir, "page-ended.png") });
    ended = await page.evaluate(() => ({
      state: document.body.dataset.state,
      text: document.getElementById("ended-text").textContent,
      again: !document.getElementById("ended").hidden && document.activeElement?.id === "again",
    }));
    assert.ok(ended.state === "ended" && ended.text.includes("exit code 0)"), ended.text);
  });

  test("the ended page offers to start again", () => {
    assert.ok(ended.again);
  });

  // The graphics closed before the end: the page shows the text screen as the program left it, the dialog
  // of its last pass, at most without the cursor that blinked in it.
  test("after ESC the page shows the text screen that the program left", async () => {
    s = await screen(page, "ended");
    assert.ok(titleShown(s) && differing(s, dialog) <= 8 * 20, `${differing(s, dialog)} pixels differ from the dialog`);
  });

  // Started again: a fresh program, which Ctrl-C breaks off at once.
  test("started again: the title screen", async () => {
    await page.click("#again");
    await page.waitForFunction(() => document.body.dataset.state === "running", null, { timeout: 30_000 });
    s = await screenWhen(page, "again", titleShown, 10_000);
    assert.ok(titleShown(s));
  });

  test("Ctrl-C breaks the program off with exit code 255", async () => {
    await page.keyboard.press("Control+c");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 10_000 })
        .catch(() => {});
    const broken = await page.evaluate(() => document.getElementById("ended-text").textContent);
    assert.ok(broken.includes("exit code 255)"), broken);
  });

  test("no errors on the page", () => {
    assert.ok(pageErrors.length === 0, pageErrors.join(" | "));
  });

  // The query takes the page's options only; the others are refused in the page's terms, at once: no read
  // of a file, no prompt. A page that hangs counts as a failure, not as the end of the test.
  for (const [query, reason] of [
    ["?keys-file=/dev/urandom", "\"?keys-file\" is not an option of the page"],
    ["?keys-file=/dev/tty", "\"?keys-file\" is not an option of the page"],
    ["?host=headless", "\"?host\" is not an option of the page"],
    ["?full-screen", "\"?full-screen\" is not an option of the page"],
    ["?rate=", "?rate needs a whole number of steps per second from 0, as in ?rate=30"],
    ["?rate=fast", "?rate needs a whole number of steps per second from 0, as in ?rate=30, not \"fast\""],
    ["?help=yes", "?help takes no value"],
    // The panel would read one of the two, the program the other.
    ["?rate=5&rate=600", "?rate is given more than once"],
    ["?preset=two-phase&preset=elliptical", "?preset is given more than once"],
    // Not cut at the NUL into ?help.
    ["?help=%00junk", "?help has a NUL (%00) in its value"],
    ["?coils=0,10,50,0;90,0,50,0", "?coils: coil 2, field \"0\": must be greater than 0"],
    ["?preset=nonsense", "no preset \"nonsense\"; the presets are three-phase, three-phase-reversed, two-phase, " +
                         "elliptical, pulsating, two-frequencies, open-phase, unbalanced"],
    ["?preset=two-phase&coils=0,10,50,0;90,10,50,90", "give the coils with ?coils or ?preset, not both"],
  ]) {
    test(`${query} is refused with exit code 2 and its reason`, async () => {
      const r = await endedPage(b.context, b.url + query);
      assert.ok(!r.hung && r.dialogs === 0 && r.text.includes("exit code 2)") &&
                r.output.includes(reason + " (try ?help)") && !r.output.includes("--"),
                `${r.hung ? "the page hangs" : r.text + " " + r.output}; ${r.dialogs} prompts`);
    });
  }

  // A runtime error in the middle of the program ends the page as every end does.
  test("a runtime error ends the program with its exit code and its message", async () => {
    const overflow = await endedPage(b.context, b.url + "?coils=0,1e38,50,0;90,1e38,50,0");
    assert.ok(!overflow.hung && overflow.text.includes("exit code 205)") &&
              overflow.output.includes("Runtime error 205 at"),
              overflow.hung ? "the page hangs" : `${overflow.text} ${overflow.output}`);
  });

  test("?help lists the page's options, in the page's terms", async () => {
    const helped = await endedPage(b.context, b.url + "?help");
    const others = ["--", "keys-file", "headless"];
    assert.ok(!helped.hung && helped.text.includes("exit code 0)") && helped.output.includes("?rate=N") &&
              helped.output.includes("?help") && !others.some((other) => helped.output.includes(other)),
              helped.hung ? "the page hangs" : helped.output);
  });

  // Started again after a refused query: the page without it.
  test("started again after a refused query: the page without the query, its title screen", async () => {
    await page.goto(b.url + "?rate=fast");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 30_000 })
        .catch(() => {});
    await page.click("#again");
    await page.waitForFunction(() => document.body.dataset.state === "running", null, { timeout: 30_000 })
        .catch(() => {});
    s = await screenWhen(page, "again-unrefused", titleShown, 10_000);
    assert.ok(new URL(page.url()).search === "" && titleShown(s), page.url());
  });

  test("?rate=30 is taken: the title screen", async () => {
    await page.goto(b.url + "?rate=30");
    await page.waitForFunction(() => document.body.dataset.state !== "loading", null, { timeout: 30_000 })
        .catch(() => {});
    s = await screenWhen(page, "rate-30", titleShown, 10_000);
    assert.ok(titleShown(s) && (await page.evaluate(() => document.body.dataset.state)) === "running");
  });

  // Offline: the server stopped, the page and its query come from the worker's copy.
  for (const query of ["", "?rate=30"]) {
    test(`offline, the server stopped: the page${query ? " with " + query : ""} shows the title screen`,
         async () => {
      await b.stopServer();
      const offline = await titleScreenAt(b.context, b.url + query, `offline${query ? "-rate-30" : ""}`);
      assert.ok(offline.failure === "", offline.failure);
    });
  }

  // A new build: another version of the worker and a changed page. Its worker takes over on the next load
  // and deletes the old copy; offline, the page is then the new one.
  test("a new build's worker replaces the old copy", async () => {
    const copy = options.root;
    fs.writeFileSync(path.join(copy, "service_worker.js"),
                     workerSource().replace(/version = "(\w+)"/, 'version = "$1next"'));
    const indexFile = path.join(copy, "index.html");
    fs.writeFileSync(indexFile, fs.readFileSync(indexFile, "utf8").replace("<title>vortimagnetic</title>",
                                                                          "<title>vortimagnetic next</title>"));
    await b.serveAgain(copy);
    await page.goto(b.url);
    const updated = await within(page.evaluate(async (next) => {
      const registration = await navigator.serviceWorker.ready;
      await registration.update();
      for (;;) {
        const names = await caches.keys();
        if (names.length === 1 && names[0] === next) return names;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    }, `vortimagnetic-${version()}next`), 15_000);
    assert.ok(updated !== null, updated ? "" : "the old cache is still there after 15 s");
  });

  test("offline after the new build: the new page, its title screen", async () => {
    await b.stopServer();
    const next = await titleScreenAt(b.context, b.url, "offline-next");
    assert.ok(next.failure === "" && next.title === "vortimagnetic next", next.failure || next.title);
  });

  // From an address that is not a secure one, the page has no worker, runs all the same and says why on the
  // console only.
  test("from http://lan.test: no service worker, the title screen, the reason on the console", async () => {
    await b.serveAgain(site);
    const lan = await b.context.newPage();
    const warnings = [];
    const lanErrors = [];
    lan.on("console", (message) => (message.type() === "error" ? lanErrors : warnings).push(message.text()));
    lan.on("pageerror", (error) => lanErrors.push(String(error)));
    await lan.goto(`http://lan.test:${b.port}/`, { timeout: 10_000 }).catch(() => {});
    s = await screenWhen(lan, "insecure-address", titleShown, 10_000);
    const without = await lan.evaluate(() => ({ secure: window.isSecureContext,
                                                worker: "serviceWorker" in navigator,
                                                state: document.body.dataset.state }));
    await lan.close();
    assert.ok(!without.secure && !without.worker && without.state === "running" && titleShown(s) &&
              lanErrors.length === 0 && warnings.some((w) => w.includes("no copy for use offline")),
              JSON.stringify({ ...without, lanErrors, warnings }));
  });
});
