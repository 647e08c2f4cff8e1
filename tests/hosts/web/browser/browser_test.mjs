// The web version in a real browser: the system's Chromium, headless, driven by playwright-core, on the page
// served from 127.0.0.1 by the project's own server (hosts/web/serve.mjs). Types a whole dialog, looks at the
// pixels of the title screen and of the graphics screen as the page draws them, ends the program with ESC,
// starts it again, and tries the page's query: its own options, the refused ones and ?help. Then the panel: a
// preset's button and link against the same coils typed by hand, pause, one step, the speed, full screen,
// save picture, the field's analysis, and the page at 1366 x 768 (its screenshot, sharp) and on a phone held
// sideways. Then the page offline: loaded again with the server stopped, and after a new build; and from an
// address that is neither https nor localhost, where it runs without its service worker. The server without
// a browser is server.test.mjs's; run.mjs runs this file with the others.
//
//   node tests/hosts/web/browser/browser_test.mjs SITE_DIR [OUTPUT_DIR]
//
// SITE_DIR is the built page's folder (build/web/hosts/web/site); the screenshots go to OUTPUT_DIR (default:
// SITE_DIR/../browser-test). Prints the sizes of the page's files and the time to the title screen.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { chromium } from "playwright-core";
import { PNG } from "pngjs";

import {
  Black, Blue, DarkGrey, Red, White, Yellow, differing, findOnPath, graphicsShown, hex, kThreePhase, openPage,
  outputDir, screen, screenWhen, serve, site, stepShown, titleShown, typeAnswers, within,
} from "./harness.mjs";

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

// The panel's readouts of the field's analysis, by their ids.
const analysisShown = (page) => page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll("#analysis b")].map((b) => [b.id, b.textContent])));

// The captions of the graphics screen: each coil's equation (its values), then the legend; the animation
// never draws there.
const kCaptions = [322, 216, 639, 263];
const captionPixels = (s) => 48 * 318 - s.count(...kCaptions, Black);

// How far the page's screenshot is from sharp: over every screen pixel that lies wholly inside one picture
// pixel (the canvas's outermost rows and columns aside, which the browser blends with the page), the largest
// difference of a colour channel from the picture's pixel, and the share within 16 of it.
function sharpness(shot, box, picture) {
  let worst = 0, inside = 0, close = 0;
  const kx = 640 / box.width, ky = 480 / box.height;
  for (let sy = Math.ceil(box.y) + 1; sy < box.y + box.height - 1; sy++) {
    for (let sx = Math.ceil(box.x) + 1; sx < box.x + box.width - 1; sx++) {
      const x = Math.floor((sx - box.x) * kx), y = Math.floor((sy - box.y) * ky);
      if (Math.ceil((sx + 1 - box.x) * kx) - 1 !== x || Math.ceil((sy + 1 - box.y) * ky) - 1 !== y) continue;
      const want = picture.pixel(x, y);
      const i = (sy * shot.width + sx) * 4;
      let d = 0;
      for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(shot.data[i + c] - ((want >> (16 - 8 * c)) & 0xff)));
      worst = Math.max(worst, d);
      inside++;
      if (d <= 16) close++;
    }
  }
  return { worst, inside, closeShare: inside ? close / inside : 0 };
}

const kThreePhaseList = "0,10,50,0;120,10,50,-120;240,10,50,-240";

// The panel: a preset's link against its coils typed by hand and against another preset's button; pause,
// one step, save picture, the speed and full screen; the page at 1366 x 768 and on a phone held sideways.
async function panelChecks(context, url) {
  const errors = [];
  const wideScreen = { width: 1366, height: 768 };
  const wide = await openPage(context, url + "?preset=three-phase", wideScreen, errors);
  let s = await screenWhen(wide, "preset-three-phase", graphicsShown, 15_000);
  check("?preset=three-phase starts the field with no key typed", graphicsShown(s));
  const preset = s;
  await wide.waitForTimeout(300);
  let said = await analysisShown(wide);
  check("the panel shows the field's analysis of the preset",
        said["a-kind"] === "circolare (circular)" && said["a-rotation"] === "antiorario (counter-clockwise)" &&
        said["a-h-plus"] === "15 A/m" && said["a-h-minus"] === "0 A/m" && said["a-repeat"] === "0.02 s" &&
        said["a-coils"] === kThreePhaseList, JSON.stringify(said));
  // The explorer unfolded for it, and folded again: the panel then shows whole.
  await wide.click("#explorer-summary");
  const tipAt = () => wide.evaluate(() => document.getElementById("explorer").toDataURL());
  const tip0 = await tipAt();
  await wide.waitForTimeout(200);
  check("the tip moves on its path with the animation, in the explorer", (await tipAt()) !== tip0);
  await wide.click("#explorer-summary");

  // The same coils typed by hand: the same captions, and the panel reads the answers back from the dialog.
  // At ?rate=25, which the slider takes among its speeds, between 20 and 30.
  const typed = await openPage(context, url + "?rate=25", wideScreen, errors);
  const speed25 = await typed.evaluate(() => {
    const speed = document.getElementById("speed");
    return [document.getElementById("speed-value").textContent, speed.value, speed.max, speed.disabled];
  });
  check("?rate=25 is among the slider's speeds, between 20 and 30, and its label says 25",
        speed25.join(" ") === "25 6 11 false", speed25.join(" "));
  await screenWhen(typed, "typed-title", titleShown, 10_000);
  await typeAnswers(typed, kThreePhase);
  s = await screenWhen(typed, "typed-three-phase", graphicsShown, 10_000);
  check("the preset's captions are those of its coils typed by hand",
        graphicsShown(s) && differing(s, preset, ...kCaptions) === 0 && captionPixels(s) > 1000,
        `${differing(s, preset, ...kCaptions)} pixels differ, ${captionPixels(s)} caption pixels`);
  said = await analysisShown(typed);
  check("typed by hand, the panel reads the answers back from the dialog's rows",
        said["a-coils"] === kThreePhaseList && said["a-kind"] === "circolare (circular)", JSON.stringify(said));

  // A preset's button starts the page again on that preset, in the address bar.
  await Promise.all([typed.waitForURL(/preset=two-phase/, { timeout: 10_000 }),
                     typed.click("#preset-buttons button >> text='two-phase'")]);
  s = await screenWhen(typed, "button-two-phase", graphicsShown, 15_000);
  await typed.waitForTimeout(300);
  said = await analysisShown(typed);
  check("a preset's button starts its field, its name in the address",
        new URL(typed.url()).searchParams.get("preset") === "two-phase" && graphicsShown(s) &&
        differing(s, preset, ...kCaptions) > 100 && said["a-coils"] === "0,10,50,0;90,10,50,90" &&
        said["a-rotation"] === "orario (clockwise)", `${typed.url()} ${JSON.stringify(said)}`);
  await typed.close();

  // Answers that the dialog's rows do not hold whole (a refused one wrapped, its rest left at the start of
  // the row; one that reaches the row's last column): the pass is read in the program's state, so the panel
  // knows it all the same, and the machine's speeds of the query with it.
  const unread = await openPage(context, url + "?pole-pairs=2&slip=0.04", wideScreen, errors);
  await screenWhen(unread, "unread-title", titleShown, 10_000);
  await typeAnswers(unread, ["2", "0", "1".repeat(41) + "x", "10", "50", "0", "90", "10", "50",
                             "0".repeat(27) + "90"]);
  s = await screenWhen(unread, "unread", graphicsShown, 10_000);
  await unread.waitForTimeout(300);
  said = await analysisShown(unread);
  check("answers that no dialog row holds whole: the panel knows the pass, its machine from the query",
        graphicsShown(s) && said["a-coils"] === "0,10,50,0;90,10,50,90" &&
        said["a-kind"] === "circolare (circular)" && said["a-rotation"] === "orario (clockwise)" &&
        said["a-speed"] === "1500 giri/min, p = 2" && said["a-rotor"] === "1440 giri/min, 2 Hz, s = 0.04",
        JSON.stringify(said));
  // A coil too fast for the animation: the panel says what the screen shows instead.
  const step = await unread.evaluate(() => new Promise((resolve) => {
    const before = Module.onStep;
    Module.onStep = (...args) => {
      before(...args);
      Module.onStep = before;
      resolve(Array.from(args[4]));
    };
  }));
  check("each step brings its numbers: the time and the tip first, then the coils, H+ and H-, the machine, " +
        "the frame turning with H+",
        step.length === 17 && Number.isNaN(step[7]) && Math.abs(Math.hypot(step[1], step[2]) - 10) < 1e-9 &&
        Math.abs(step[13] + 1500) < 1e-6 && step[15] >= 0 && step[15] < 360 && step[16] >= 0 && step[16] < 360,
        JSON.stringify(step));
  await unread.close();
  const aliased = await openPage(context, url + "?coils=0,10,50,0;90,10,5000,0", wideScreen, errors);
  s = await screenWhen(aliased, "aliased", graphicsShown, 15_000);
  await aliased.waitForTimeout(300);
  const notes = () => aliased.evaluate(() => document.getElementById("a-notes").textContent);
  const italian = await notes();
  said = await analysisShown(aliased);
  check("a coil of 100 times the slowest frequency: the panel warns that the screen shows another field",
        italian.includes("Attenzione: la bobina 2 oscilla 50 o più volte") && italian.includes("(aliasing)") &&
        said["a-kind"] === "frequenze diverse (mixed frequencies)" && !("a-speed" in said),
        `${italian} ${JSON.stringify(said)}`);
  await aliased.click("#help-language");
  const english = await notes();
  check("the notes in English one click away, with the questions", english.includes("Coil 2 changes 50 or more") &&
        !english.includes("Attenzione"), english);
  await aliased.close();

  // Pause holds the picture and its readouts; Step draws exactly one step more.
  await wide.click("#pause");
  await wide.waitForTimeout(300);
  const held = await stepShown(wide);
  const before = await screen(wide, "paused-0");
  await wide.waitForTimeout(700);
  const after = await screen(wide, "paused-1");
  check("Pause holds the animation: the step and the picture stay", held > 0 &&
        (await stepShown(wide)) === held && differing(before, after) === 0 &&
        (await wide.evaluate(() => document.getElementById("pause").textContent)).startsWith("Continua"),
        `step ${held}, then ${await stepShown(wide)}; ${differing(before, after)} pixels differ`);
  await wide.click("#step");
  await wide.waitForFunction((n) => Module._vorti_step_shown() !== n, held, { timeout: 5_000 }).catch(() => {});
  await wide.waitForTimeout(400);
  const stepped = await stepShown(wide);
  const one = await screen(wide, "stepped");
  said = await analysisShown(wide);
  const readouts = [322, 380, 639, 479];
  check("Step draws exactly one step more, the readouts changed, the panel on it", stepped === held + 1 &&
        differing(after, one, ...readouts) > 0 && said["a-step"].startsWith(`${stepped}, t = `),
        `step ${held} to ${stepped}; ${differing(after, one, ...readouts)} readout pixels differ; ${said["a-step"]}`);

  // Save picture: the picture the canvas shows, 640 x 480, named after the scenario and the step.
  const [download] = await Promise.all([wide.waitForEvent("download", { timeout: 10_000 }), wide.click("#save")]);
  const savedFile = path.join(outputDir, download.suggestedFilename());
  await download.saveAs(savedFile);
  const saved = PNG.sync.read(fs.readFileSync(savedFile));
  let unlike = 0;
  for (let y = 0; y < 480 && saved.height === 480; y++) {
    for (let x = 0; x < 640 && saved.width === 640; x++) {
      const i = (y * 640 + x) * 4;
      if (((saved.data[i] << 16) | (saved.data[i + 1] << 8) | saved.data[i + 2]) !== one.pixel(x, y)) unlike++;
    }
  }
  check("Save picture downloads the canvas's picture as a PNG of 640 x 480, named after the preset and the step",
        download.suggestedFilename() === `vortimagnetic-three-phase-step-${stepped}.png` && saved.width === 640 &&
        saved.height === 480 && unlike === 0,
        `${download.suggestedFilename()}, ${saved.width} x ${saved.height}, ${unlike} pixels differ`);

  // The page at 1366 x 768, still held: the picture as large as fits, sharp, the panel whole beside it.
  const shotFile = path.join(outputDir, "page-1366x768.png");
  await wide.screenshot({ path: shotFile });
  const box = await wide.locator("#screen").boundingBox();
  const layout = await wide.evaluate(() => {
    const panel = document.getElementById("panel");
    const r = panel.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
             scrolls: panel.scrollHeight > panel.clientHeight + 1,
             page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight] };
  });
  check("at 1366 x 768 the picture is larger than 640 x 480, and the panel shows whole beside it",
        box.width > 640 && box.height > 480 && box.x + box.width <= layout.left && layout.top >= 0 &&
        layout.right <= 1366 && layout.bottom <= 768 && !layout.scrolls && layout.page[0] <= 1366 &&
        layout.page[1] <= 768, `picture ${box.width} x ${box.height}, panel ${JSON.stringify(layout)}`);
  const sharp = sharpness(PNG.sync.read(fs.readFileSync(shotFile)), box, one);
  check("at 1366 x 768 the picture is sharp: every screen pixel inside a picture pixel near its colour",
        sharp.inside > 640 * 480 * 0.2 && sharp.worst <= 64,
        `largest difference ${sharp.worst} of 255, ${(100 * sharp.closeShare).toFixed(2)} % within 16, over ` +
        `${sharp.inside} pixels`);
  console.log(`web: at 1366 x 768 the picture is ${box.width} x ${box.height} on the screen, drawn at ` +
              `${one.width} x ${one.height}`);

  // Go on, then 1 step per second: the address keeps the speed.
  await wide.click("#pause");
  await wide.waitForTimeout(300);
  const resumed = await stepShown(wide);
  check("Go on lets the animation run again", resumed > stepped, `step ${stepped}, then ${resumed}`);
  // The slider's speeds are the module's, those of the window's mouse wheel (hosts/common/step_pacing.h):
  // each labelled, each kept in the address.
  const kSpeeds = ["1", "2", "5", "10", "15", "20", "30", "60", "120", "240", "max"];
  const speeds = await wide.evaluate(() => {
    const speed = document.getElementById("speed");
    const label = () => document.getElementById("speed-value").textContent;
    const at = [speed.value, label()];
    const shown = [], kept = [], module = [];
    for (let i = 0; i <= Number(speed.max); i++) {
      speed.value = String(i);
      speed.dispatchEvent(new Event("input"));
      shown.push(label());
      kept.push(new URL(window.location.href).searchParams.getAll("rate").join());
    }
    const rate = Module._vorti_step_rate;
    for (let i = 0, s; typeof rate === "function" && (s = rate(i)) >= 0; i++)
      module.push(s === 0 ? "max" : String(s));
    return { at, shown, kept, module };
  });
  check("the speeds are the module's list, each with its label and in the address, from 60 at the start",
        speeds.at.join() === "7,60" && speeds.shown.join() === kSpeeds.join() &&
        speeds.module.join() === kSpeeds.join() &&
        speeds.kept.join() === kSpeeds.map((label) => label === "max" ? "0" : label).join(),
        JSON.stringify(speeds));
  await wide.evaluate(() => {
    const speed = document.getElementById("speed");
    speed.value = "0";
    speed.dispatchEvent(new Event("input"));
  });
  await wide.waitForTimeout(300);
  const slow = await stepShown(wide);
  await wide.waitForTimeout(1500);
  const slower = await stepShown(wide);
  check("at 1 step per second the animation slows down, the address says so",
        slower - slow <= 3 && new URL(wide.url()).searchParams.get("rate") === "1",
        `${slower - slow} steps in 1.5 s; ${wide.url()}`);

  await wide.click("#full-screen");
  const fullScreen = await wide.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5_000 })
                         .then(() => true, () => false);
  await wide.click("#full-screen");
  const back = await wide.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5_000 })
                   .then(() => true, () => false);
  check("Full screen takes the page to full screen and back", fullScreen && back);

  // Held, the program still has its keyboard: a key stops the field, and the next pass is typed by hand.
  await wide.click("#pause");
  await wide.keyboard.press("x");
  s = await screenWhen(wide, "stopped-while-held", titleShown, 10_000);
  const released = await wide.evaluate(() => ({ pause: document.getElementById("pause").disabled,
                                                step: document.getElementById("a-step").textContent }));
  check("held, a key still stops the field: the title screen, the panel's controls off", titleShown(s) &&
        (await stepShown(wide)) === -1 && released.pause && released.step === "—", JSON.stringify(released));
  // The next pass, typed by hand, as fast as the browser lets it run; then ESC ends the program.
  await wide.evaluate(() => {
    const speed = document.getElementById("speed");
    speed.value = speed.max;
    speed.dispatchEvent(new Event("input"));
  });
  await typeAnswers(wide, ["2", "0", "10", "50", "0", "90", "10", "50", "90"]);
  s = await screenWhen(wide, "second-pass", graphicsShown, 10_000);
  await wide.waitForFunction(() => Module._vorti_step_shown() >= 0, null, { timeout: 5_000 }).catch(() => {});
  const fastFrom = await stepShown(wide);
  await wide.waitForTimeout(500);
  const fastTo = await stepShown(wide);
  await wide.keyboard.press("Escape");
  const endedFast = await wide.waitForFunction(() => document.body.dataset.state === "ended", null,
                                               { timeout: 10_000 }).then(() => true, () => false);
  const fastText = await wide.evaluate(() => document.getElementById("ended-text").textContent);
  check("a second pass typed by hand turns as fast as it can, and ESC ends it with exit code 0",
        graphicsShown(s) && fastFrom >= 0 && fastTo - fastFrom > 60 && endedFast &&
        fastText.includes("exit code 0)"),
        `steps ${fastFrom} to ${fastTo} in 0.5 s; ${fastText}`);
  await wide.close();

  // A phone held sideways: the picture fits, the presets at hand, nothing to type.
  const phone = await openPage(context, url + "?preset=two-phase", { width: 844, height: 390 }, errors);
  s = await screenWhen(phone, "phone", graphicsShown, 15_000);
  await phone.screenshot({ path: path.join(outputDir, "page-844x390.png") });
  const phoneBox = await phone.locator("#screen").boundingBox();
  const button = await phone.locator("#preset-buttons button").first().boundingBox();
  check("on a phone held sideways the picture fits beside the panel, the field turns with no key typed",
        graphicsShown(s) && phoneBox.x >= 0 && phoneBox.y >= 0 && phoneBox.x + phoneBox.width <= 844 &&
        phoneBox.y + phoneBox.height <= 390 && button.x >= phoneBox.x + phoneBox.width &&
        button.y + button.height <= 390, `picture ${JSON.stringify(phoneBox)}, a preset ${JSON.stringify(button)}`);
  await phone.close();

  check("no errors on the panel's pages", errors.length === 0, errors.join(" | "));
}

// Counts, through the page's Module.onPicture, the pictures that the program draws in the next frames of the
// browser (requestAnimationFrame's), after running action in the page first; and the steps it shows meanwhile.
function picturesIn(page, frames, action = "") {
  return page.evaluate(([frames, action]) => new Promise((resolve) => {
    const hook = Module.onPicture;
    let pictures = 0;
    Module.onPicture = (image) => {
      pictures++;
      hook(image);
    };
    const first = Module._vorti_step_shown();
    if (action) Module["_" + action]();
    let seen = 0;
    const tick = () => {
      if (++seen < frames) {
        requestAnimationFrame(tick);
        return;
      }
      Module.onPicture = hook;
      resolve({ pictures, frames: seen, steps: Module._vorti_step_shown() - first });
    };
    requestAnimationFrame(tick);
  }), [frames, action]);
}

// The picture is drawn once a displayed frame at most, at any rate: as fast as it can, the steps between two
// frames are run and not drawn; held, nothing is drawn again, and one step more is drawn once.
async function frameChecks(context, url) {
  const errors = [];
  const page = await openPage(context, url + "?preset=three-phase&rate=0", { width: 1366, height: 768 }, errors);
  await screenWhen(page, "rate-0", graphicsShown, 15_000);
  const running = await picturesIn(page, 60);
  check("as fast as it can, the page draws a picture once a displayed frame at most and runs the steps between",
        running.pictures > 0 && running.pictures <= running.frames + 1 && running.steps > running.pictures,
        JSON.stringify(running));
  await page.evaluate(() => Module._vorti_set_paused(1));
  await picturesIn(page, 5);  // the step held drawn
  const held = await picturesIn(page, 30);
  const stepped = await picturesIn(page, 30, "vorti_step");
  check("held as fast as it can, nothing is drawn again; one step more is drawn once",
        held.pictures === 0 && held.steps === 0 && stepped.pictures === 1 && stepped.steps === 1,
        `held ${JSON.stringify(held)}, a step ${JSON.stringify(stepped)}`);
  await page.close();
  check("no errors on the page at ?rate=0", errors.length === 0, errors.join(" | "));
}

// The page's program, gzipped: 90 KB at most.
const kProgramLimit = 90 * 1024;

async function main() {
  fs.mkdirSync(outputDir, { recursive: true });
  for (const file of ["index.html", "vortimagnetic.js", "vortimagnetic.wasm", "service_worker.js"])
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${file} is missing in ${site}: build the web preset`);
  const siteFiles = fs.readdirSync(site).sort();
  let total = 0, program = 0;
  const sizes = siteFiles.map((file) => {
    const data = fs.readFileSync(path.join(site, file));
    total += data.length;
    const gzipped = zlib.gzipSync(data, { level: 9 }).length;
    if (file === "vortimagnetic.wasm" || file === "vortimagnetic.js") program += gzipped;
    return `${file} ${data.length} bytes, ${gzipped} gzipped`;
  });
  // What a visit downloads before the program starts; CI holds it to the limit, elsewhere it is said.
  const sizeNote = `the program (vortimagnetic.wasm and .js) is ${program} bytes gzipped, the limit ${kProgramLimit}`;
  if (process.env.CI === "true")
    check("the program's wasm and js are within their size gzipped", program <= kProgramLimit, sizeNote);
  else if (program > kProgramLimit) console.log(`web: ${sizeNote}: CI fails on it`);

  const executablePath = findOnPath(["chromium", "chromium-browser"]);
  if (!executablePath) throw new Error("no chromium on PATH (scripts/deps test installs it)");
  // A copy of the page, which the check of a new build below changes.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "vorti-site-"));
  const copy = path.join(work, "site");
  fs.cpSync(site, copy, { recursive: true });
  let server = await serve(copy);
  const url = server.url;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorti-chromium-"));
  // Chromium's sandbox does not run as root; elsewhere it stays on.
  const root = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    chromiumSandbox: !root,
    // lan.test is the server too, at an address that is neither https nor localhost.
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--host-resolver-rules=MAP lan.test 127.0.0.1"],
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
    check("the text screen: the canvas at the smallest whole factors that cover its place, shown at 4:3",
          s.fits(), `${s.width} x ${s.height} for ${s.shown.width} x ${s.shown.height} on the screen`);
    check("the text screen is drawn without smoothing, each row of even height", s.sharp() && s.rows === 400,
          `${s.across} x ${s.down} a pixel`);
    check("the canvas has the focus", await page.evaluate(() => document.activeElement?.id === "screen"));
    await page.screenshot({ path: path.join(outputDir, "page-title.png") });

    // The service worker takes the page over once it has its copy: every file of the page's folder (and so
    // every one that the page links), under the version that the build gave it.
    const worker = await within(page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      while (!navigator.serviceWorker.controller) await new Promise((resolve) => setTimeout(resolve, 50));
      const names = await caches.keys();
      const cached = names.length === 1 ? (await (await caches.open(names[0])).keys()) : [];
      const linked = [...document.querySelectorAll("script[src], link[href]")]
                         .map((e) => e.getAttribute(e.src ? "src" : "href"));
      return { names, cached: cached.map((r) => new URL(r.url).pathname.slice(1)).sort(),
               linked: linked.filter((address) => !address.includes(":")) };
    }), 15_000);
    const workerSource = fs.readFileSync(path.join(site, "service_worker.js"), "utf8");
    const version = workerSource.match(/version = "(\w+)"/)?.[1];
    const expected = siteFiles.filter((name) => name !== "service_worker.js");
    check("the service worker controls the page, its one cache named after the build's version",
          worker !== null && worker.names.length === 1 && worker.names[0] === `vortimagnetic-${version}`,
          worker ? worker.names.join(", ") : "no service worker in control after 15 s");
    check("the cache holds every file of the page's folder", worker?.cached.join(" ") === expected.join(" "),
          worker?.cached.join(" "));
    check("every file that the page links is in the page's folder",
          worker !== null && worker.linked.length >= 3 &&
          worker.linked.every((name) => expected.includes(name)),
          worker?.linked.join(" "));
    // Chromium's own verdict on whether the page can be installed as an app (its manifest, icons, worker).
    const cdp = await context.newCDPSession(page);
    const installability = await cdp.send("Page.getInstallabilityErrors");
    const manifest = await cdp.send("Page.getAppManifest");
    check("the page can be installed as an app", installability.installabilityErrors.length === 0 &&
          manifest.errors.length === 0,
          JSON.stringify([installability.installabilityErrors, manifest.errors]));
    await cdp.detach();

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
    s = await screenWhen(page, "graphics", graphicsShown, 10_000);
    check("graphics: the frames red", [[320, 0], [320, 211], [0, 100], [639, 100], [320, 300], [60, 479]]
          .every(([x, y]) => s.pixel(x, y) === Red));
    check("graphics: the plots' background dark grey, the text panel's black",
          s.pixel(600, 190) === DarkGrey && s.pixel(60, 250) === DarkGrey && s.pixel(600, 350) === Black);
    check("graphics: the readout fields red from x = 400 to 543",
          [408, 438, 468].every((y) => s.count(400, y, 543, y, Red) === 144) && s.pixel(398, 408) !== Red);
    check("the graphics screen: the canvas at the smallest whole factor that covers its place",
          s.fits() && s.across === s.down, `${s.width} x ${s.height} for ${s.shown.width} x ${s.shown.height}`);
    check("the graphics screen is drawn without smoothing", s.sharp());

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
      const r = await endedPage(context, url + query);
      check(`${query} is refused with exit code 2 and its reason`,
            !r.hung && r.dialogs === 0 && r.text.includes("exit code 2)") &&
            r.output.includes(reason + " (try ?help)") && !r.output.includes("--"),
            `${r.hung ? "the page hangs" : r.text + " " + r.output}; ${r.dialogs} prompts`);
    }
    // A runtime error in the middle of the program ends the page as every end does.
    const overflow = await endedPage(context, url + "?coils=0,1e38,50,0;90,1e38,50,0");
    check("a runtime error ends the program with its exit code and its message",
          !overflow.hung && overflow.text.includes("exit code 205)") &&
          overflow.output.includes("Runtime error 205 at"),
          overflow.hung ? "the page hangs" : `${overflow.text} ${overflow.output}`);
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
    await panelChecks(context, url);
    await frameChecks(context, url);

    // Offline: the server stopped, the page and its query come from the worker's copy.
    await server.stop();
    for (const query of ["", "?rate=30"]) {
      const offline = await titleScreenAt(context, url + query, `offline${query ? "-rate-30" : ""}`);
      check(`offline, the server stopped: the page${query ? " with " + query : ""} shows the title screen`,
            offline.failure === "", offline.failure);
    }

    // A new build: another version of the worker and a changed page. Its worker takes over on the next load
    // and deletes the old copy; offline, the page is then the new one.
    const workerFile = path.join(copy, "service_worker.js");
    fs.writeFileSync(workerFile, workerSource.replace(/version = "(\w+)"/, 'version = "$1next"'));
    const indexFile = path.join(copy, "index.html");
    const indexSource = fs.readFileSync(indexFile, "utf8");
    fs.writeFileSync(indexFile, indexSource.replace("<title>vortimagnetic</title>",
                                                    "<title>vortimagnetic next</title>"));
    server = await serve(copy, server.port);
    await page.goto(url);
    const updated = await within(page.evaluate(async (next) => {
      const registration = await navigator.serviceWorker.ready;
      await registration.update();
      for (;;) {
        const names = await caches.keys();
        if (names.length === 1 && names[0] === next) return names;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    }, `vortimagnetic-${version}next`), 15_000);
    check("a new build's worker replaces the old copy", updated !== null,
          updated ? "" : "the old cache is still there after 15 s");
    await server.stop();
    const next = await titleScreenAt(context, url, "offline-next");
    check("offline after the new build: the new page, its title screen",
          next.failure === "" && next.title === "vortimagnetic next", next.failure || next.title);

    // From an address that is not a secure one, the page has no worker, runs all the same and says why on the
    // console only.
    server = await serve(site, server.port);
    const lan = await context.newPage();
    const warnings = [];
    const lanErrors = [];
    lan.on("console", (message) => (message.type() === "error" ? lanErrors : warnings).push(message.text()));
    lan.on("pageerror", (error) => lanErrors.push(String(error)));
    await lan.goto(`http://lan.test:${server.port}/`, { timeout: 10_000 }).catch(() => {});
    s = await screenWhen(lan, "insecure-address", titleShown, 10_000);
    const without = await lan.evaluate(() => ({ secure: window.isSecureContext,
                                                worker: "serviceWorker" in navigator,
                                                state: document.body.dataset.state }));
    check("from http://lan.test: no service worker, the title screen, the reason on the console",
          !without.secure && !without.worker && without.state === "running" && titleShown(s) &&
          lanErrors.length === 0 && warnings.some((w) => w.includes("no copy for use offline")),
          JSON.stringify({ ...without, lanErrors, warnings }));
    await lan.close();

    console.log(`web: ${sizes.join("; ")}; ${total} bytes in all; the program ${program} bytes gzipped`);
    console.log(`web: title screen ${firstPicture?.toFixed(0)} ms after the page's start (seen by the test ` +
                `after ${seenAfter} ms)`);
  } finally {
    await context.close();
    await server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (error) {
  check("the browser test ran to its end", false, error.message);
}
console.log(`web: ${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 ? 0 : 1;
