// The panel beside the picture: a preset's link against the same coils typed by hand and against another
// preset's button; answers that no row of the dialog holds whole; a coil too fast for the animation; pause,
// one step, save picture, the speed and full screen; the page at 1366 x 768 (its screenshot, sharp) and on a
// phone held sideways; and the picture drawn once a displayed frame at most, at any rate. The tests of a
// block follow one another on the same pages.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import { PNG } from "pngjs";

import { analysisShown, Black, browserForTests, differing, graphicsShown, kThreePhase, outputDir, picturesIn,
         screen, screenWhen, stepShown, titleShown, typeAnswers } from "./harness.mjs";

const kThreePhaseList = "0,10,50,0;120,10,50,-120;240,10,50,-240";
const kWideScreen = { width: 1366, height: 768 };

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

// The speed slider set to the position given, as a person drags it.
const setSpeed = (page, position) => page.evaluate((position) => {
  const speed = document.getElementById("speed");
  speed.value = String(position === "max" ? speed.max : position);
  speed.dispatchEvent(new Event("input"));
}, position);

describe("the panel", { timeout: 180_000 }, () => {
  const b = browserForTests();
  // The three-phase preset at 1366 x 768, which most of the tests below drive in turn.
  let wide, preset;

  test("?preset=three-phase starts the field with no key typed", async () => {
    wide = await b.open("?preset=three-phase", kWideScreen);
    preset = await screenWhen(wide, "preset-three-phase", graphicsShown, 15_000);
    assert.ok(graphicsShown(preset));
  });

  test("the panel shows the field's analysis of the preset", async () => {
    await wide.waitForTimeout(300);
    const said = await analysisShown(wide);
    assert.ok(said["a-kind"] === "circolare (circular)" && said["a-rotation"] === "antiorario (counter-clockwise)" &&
              said["a-h-plus"] === "15 A/m" && said["a-h-minus"] === "0 A/m" && said["a-repeat"] === "0.02 s" &&
              said["a-coils"] === kThreePhaseList, JSON.stringify(said));
  });

  // The explorer unfolded for it, and folded again: the panel then shows whole.
  test("the tip moves on its path with the animation, in the explorer", async () => {
    await wide.click("#explorer-summary");
    const tipAt = () => wide.evaluate(() => document.getElementById("explorer").toDataURL());
    const tip0 = await tipAt();
    await wide.waitForTimeout(200);
    const moved = (await tipAt()) !== tip0;
    await wide.click("#explorer-summary");
    assert.ok(moved);
  });

  // The same coils typed by hand: the same captions, and the panel reads the answers back from the dialog.
  // At ?rate=25, which the slider takes among its speeds, between 20 and 30.
  let typed;
  test("?rate=25 is among the slider's speeds, between 20 and 30, and its label says 25", async () => {
    typed = await b.open("?rate=25", kWideScreen);
    const speed25 = await typed.evaluate(() => {
      const speed = document.getElementById("speed");
      return [document.getElementById("speed-value").textContent, speed.value, speed.max, speed.disabled];
    });
    assert.ok(speed25.join(" ") === "25 6 11 false", speed25.join(" "));
  });

  test("the preset's captions are those of its coils typed by hand", async () => {
    await screenWhen(typed, "typed-title", titleShown, 10_000);
    await typeAnswers(typed, kThreePhase);
    const s = await screenWhen(typed, "typed-three-phase", graphicsShown, 10_000);
    assert.ok(graphicsShown(s) && differing(s, preset, ...kCaptions) === 0 && captionPixels(s) > 1000,
              `${differing(s, preset, ...kCaptions)} pixels differ, ${captionPixels(s)} caption pixels`);
  });

  test("typed by hand, the panel reads the answers back from the dialog's rows", async () => {
    const said = await analysisShown(typed);
    assert.ok(said["a-coils"] === kThreePhaseList && said["a-kind"] === "circolare (circular)",
              JSON.stringify(said));
  });

  // A preset's button starts the page again on that preset, in the address bar.
  test("a preset's button starts its field, its name in the address", async () => {
    await Promise.all([typed.waitForURL(/preset=two-phase/, { timeout: 10_000 }),
                       typed.click("#preset-buttons button >> text='two-phase'")]);
    // The address changes first; the field that still turns is the earlier one until the new one is drawn.
    const s = await screenWhen(typed, "button-two-phase",
                               (s) => graphicsShown(s) && differing(s, preset, ...kCaptions) > 100, 15_000);
    await typed.waitForTimeout(300);
    const said = await analysisShown(typed);
    assert.ok(new URL(typed.url()).searchParams.get("preset") === "two-phase" && graphicsShown(s) &&
              differing(s, preset, ...kCaptions) > 100 && said["a-coils"] === "0,10,50,0;90,10,50,90" &&
              said["a-rotation"] === "orario (clockwise)", `${typed.url()} ${JSON.stringify(said)}`);
    await typed.close();
  });

  // Answers that the dialog's rows do not hold whole (a refused one wrapped, its rest left at the start of
  // the row; one that reaches the row's last column): the pass is read in the program's state, so the panel
  // knows it all the same, and the machine's speeds of the query with it.
  let unread;
  test("answers that no dialog row holds whole: the panel knows the pass, its machine from the query",
       async () => {
    unread = await b.open("?pole-pairs=2&slip=0.04", kWideScreen);
    await screenWhen(unread, "unread-title", titleShown, 10_000);
    await typeAnswers(unread, ["2", "0", "1".repeat(41) + "x", "10", "50", "0", "90", "10", "50",
                               "0".repeat(27) + "90"]);
    const s = await screenWhen(unread, "unread", graphicsShown, 10_000);
    await unread.waitForTimeout(300);
    const said = await analysisShown(unread);
    assert.ok(graphicsShown(s) && said["a-coils"] === "0,10,50,0;90,10,50,90" &&
              said["a-kind"] === "circolare (circular)" && said["a-rotation"] === "orario (clockwise)" &&
              said["a-speed"] === "1500 giri/min, p = 2" && said["a-rotor"] === "1440 giri/min, 2 Hz, s = 0.04",
              JSON.stringify(said));
  });

  test("each step brings its numbers: the time and the tip first, then the coils, H+ and H-, the machine, " +
       "the frame turning with H+", async () => {
    const step = await unread.evaluate(() => new Promise((resolve) => {
      const before = Module.onStep;
      Module.onStep = (...args) => {
        before(...args);
        Module.onStep = before;
        resolve(Array.from(args[4]));
      };
    }));
    assert.ok(step.length === 17 && Number.isNaN(step[7]) && Math.abs(Math.hypot(step[1], step[2]) - 10) < 1e-9 &&
              Math.abs(step[13] + 1500) < 1e-6 && step[15] >= 0 && step[15] < 360 && step[16] >= 0 &&
              step[16] < 360, JSON.stringify(step));
    await unread.close();
  });

  // A coil too fast for the animation: the panel says what the screen shows instead.
  let aliased;
  const notes = () => aliased.evaluate(() => document.getElementById("a-notes").textContent);
  test("a coil of 100 times the slowest frequency: the panel warns that the screen shows another field",
       async () => {
    aliased = await b.open("?coils=0,10,50,0;90,10,5000,0", kWideScreen);
    await screenWhen(aliased, "aliased", graphicsShown, 15_000);
    await aliased.waitForTimeout(300);
    const italian = await notes();
    const said = await analysisShown(aliased);
    assert.ok(italian.includes("Attenzione: la bobina 2 oscilla 50 o più volte") && italian.includes("(aliasing)") &&
              said["a-kind"] === "frequenze diverse (mixed frequencies)" && !("a-speed" in said),
              `${italian} ${JSON.stringify(said)}`);
  });

  test("the notes in English one click away, with the questions", async () => {
    await aliased.click("#help-language");
    const english = await notes();
    assert.ok(english.includes("Coil 2 changes 50 or more") && !english.includes("Attenzione"), english);
    await aliased.close();
  });

  // Pause holds the picture and its readouts; Step draws exactly one step more.
  let held, pausedShot, stepped, one;
  test("Pause holds the animation: the step and the picture stay", async () => {
    await wide.click("#pause");
    await wide.waitForTimeout(300);
    held = await stepShown(wide);
    const before = await screen(wide, "paused-0");
    await wide.waitForTimeout(700);
    const after = await screen(wide, "paused-1");
    pausedShot = after;
    assert.ok(held > 0 && (await stepShown(wide)) === held && differing(before, after) === 0 &&
              (await wide.evaluate(() => document.getElementById("pause").textContent)).startsWith("Continua"),
              `step ${held}, then ${await stepShown(wide)}; ${differing(before, after)} pixels differ`);
  });

  test("Step draws exactly one step more, the readouts changed, the panel on it", async () => {
    const after = pausedShot;
    await wide.click("#step");
    await wide.waitForFunction((n) => Module._vorti_step_shown() !== n, held, { timeout: 5_000 }).catch(() => {});
    await wide.waitForTimeout(400);
    stepped = await stepShown(wide);
    one = await screen(wide, "stepped");
    const said = await analysisShown(wide);
    const readouts = [322, 380, 639, 479];
    assert.ok(stepped === held + 1 && differing(after, one, ...readouts) > 0 &&
              said["a-step"].startsWith(`${stepped}, t = `),
              `step ${held} to ${stepped}; ${differing(after, one, ...readouts)} readout pixels differ; ` +
              said["a-step"]);
  });

  // Save picture: the picture the canvas shows, 640 x 480, named after the scenario and the step.
  test("Save picture downloads the canvas's picture as a PNG of 640 x 480, named after the preset and the step",
       async () => {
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
    assert.ok(download.suggestedFilename() === `vortimagnetic-three-phase-step-${stepped}.png` &&
              saved.width === 640 && saved.height === 480 && unlike === 0,
              `${download.suggestedFilename()}, ${saved.width} x ${saved.height}, ${unlike} pixels differ`);
  });

  // The page at 1366 x 768, still held: the picture as large as fits, sharp, the panel whole beside it.
  const shotFile = path.join(outputDir, "page-1366x768.png");
  let box;
  test("at 1366 x 768 the picture is larger than 640 x 480, and the panel shows whole beside it", async () => {
    await wide.screenshot({ path: shotFile });
    box = await wide.locator("#screen").boundingBox();
    const layout = await wide.evaluate(() => {
      const panel = document.getElementById("panel");
      const r = panel.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
               scrolls: panel.scrollHeight > panel.clientHeight + 1,
               page: [document.documentElement.scrollWidth, document.documentElement.scrollHeight] };
    });
    assert.ok(box.width > 640 && box.height > 480 && box.x + box.width <= layout.left && layout.top >= 0 &&
              layout.right <= 1366 && layout.bottom <= 768 && !layout.scrolls && layout.page[0] <= 1366 &&
              layout.page[1] <= 768, `picture ${box.width} x ${box.height}, panel ${JSON.stringify(layout)}`);
  });

  test("at 1366 x 768 the picture is sharp: every screen pixel inside a picture pixel near its colour",
       async () => {
    const sharp = sharpness(PNG.sync.read(fs.readFileSync(shotFile)), box, one);
    assert.ok(sharp.inside > 640 * 480 * 0.2 && sharp.worst <= 64,
              `largest difference ${sharp.worst} of 255, ${(100 * sharp.closeShare).toFixed(2)} % within 16, ` +
              `over ${sharp.inside} pixels`);
    console.log(`web: at 1366 x 768 the picture is ${box.width} x ${box.height} on the screen, drawn at ` +
                `${one.width} x ${one.height}`);
  });

  // Go on, then 1 step per second: the address keeps the speed.
  test("Go on lets the animation run again", async () => {
    await wide.click("#pause");
    await wide.waitForTimeout(300);
    const resumed = await stepShown(wide);
    assert.ok(resumed > stepped, `step ${stepped}, then ${resumed}`);
  });

  // The slider's speeds are the module's, those of the window's mouse wheel (hosts/common/step_pacing.h):
  // each labelled, each kept in the address.
  test("the speeds are the module's list, each with its label and in the address, from 60 at the start",
       async () => {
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
    assert.ok(speeds.at.join() === "7,60" && speeds.shown.join() === kSpeeds.join() &&
              speeds.module.join() === kSpeeds.join() &&
              speeds.kept.join() === kSpeeds.map((label) => label === "max" ? "0" : label).join(),
              JSON.stringify(speeds));
  });

  test("at 1 step per second the animation slows down, the address says so", async () => {
    await setSpeed(wide, 0);
    await wide.waitForTimeout(300);
    const slow = await stepShown(wide);
    await wide.waitForTimeout(1500);
    const slower = await stepShown(wide);
    assert.ok(slower - slow <= 3 && new URL(wide.url()).searchParams.get("rate") === "1",
              `${slower - slow} steps in 1.5 s; ${wide.url()}`);
  });

  test("Full screen takes the page to full screen and back", async () => {
    // Each change waited for until the page has drawn a frame in its new size: a browser that is still
    // changing over may let a request to change back pass.
    const settled = (full) => wide.waitForFunction((full) => new Promise((resolve) => {
      if ((document.fullscreenElement !== null) !== full) return resolve(false);
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
    }), full, { timeout: 15_000, polling: 100 }).then(() => true, () => false);
    await wide.click("#full-screen");
    const fullScreen = await settled(true);
    await wide.click("#full-screen");
    const back = await settled(false);
    assert.ok(fullScreen && back);
  });

  // Held, the program still has its keyboard: a key stops the field, and the next pass is typed by hand.
  test("held, a key still stops the field: the title screen, the panel's controls off", async () => {
    await wide.click("#pause");
    await wide.keyboard.press("x");
    const s = await screenWhen(wide, "stopped-while-held", titleShown, 10_000);
    const released = await wide.evaluate(() => ({ pause: document.getElementById("pause").disabled,
                                                  step: document.getElementById("a-step").textContent }));
    assert.ok(titleShown(s) && (await stepShown(wide)) === -1 && released.pause && released.step === "—",
              JSON.stringify(released));
  });

  // The next pass, typed by hand, as fast as the browser lets it run; then ESC ends the program.
  test("a second pass typed by hand turns as fast as it can, and ESC ends it with exit code 0", async () => {
    await setSpeed(wide, "max");
    await typeAnswers(wide, ["2", "0", "10", "50", "0", "90", "10", "50", "90"]);
    const s = await screenWhen(wide, "second-pass", graphicsShown, 10_000);
    await wide.waitForFunction(() => Module._vorti_step_shown() >= 0, null, { timeout: 5_000 }).catch(() => {});
    const fastFrom = await stepShown(wide);
    await wide.waitForTimeout(500);
    const fastTo = await stepShown(wide);
    await wide.keyboard.press("Escape");
    const endedFast = await wide.waitForFunction(() => document.body.dataset.state === "ended", null,
                                                 { timeout: 10_000 }).then(() => true, () => false);
    const fastText = await wide.evaluate(() => document.getElementById("ended-text").textContent);
    assert.ok(graphicsShown(s) && fastFrom >= 0 && fastTo - fastFrom > 60 && endedFast &&
              fastText.includes("exit code 0)"), `steps ${fastFrom} to ${fastTo} in 0.5 s; ${fastText}`);
    await wide.close();
  });

  // A phone held sideways: the picture fits, the presets at hand, nothing to type.
  test("on a phone held sideways the picture fits beside the panel, the field turns with no key typed",
       async () => {
    const phone = await b.open("?preset=two-phase", { width: 844, height: 390 });
    const s = await screenWhen(phone, "phone", graphicsShown, 15_000);
    await phone.screenshot({ path: path.join(outputDir, "page-844x390.png") });
    const phoneBox = await phone.locator("#screen").boundingBox();
    const button = await phone.locator("#preset-buttons button").first().boundingBox();
    assert.ok(graphicsShown(s) && phoneBox.x >= 0 && phoneBox.y >= 0 && phoneBox.x + phoneBox.width <= 844 &&
              phoneBox.y + phoneBox.height <= 390 && button.x >= phoneBox.x + phoneBox.width &&
              button.y + button.height <= 390,
              `picture ${JSON.stringify(phoneBox)}, a preset ${JSON.stringify(button)}`);
    await phone.close();
  });

  test("no errors on the panel's pages", () => {
    assert.deepEqual(b.errors, []);
  });
});

// The picture is drawn once a displayed frame at most, at any rate: as fast as it can, the steps between two
// frames are run and not drawn; held, nothing is drawn again, and one step more is drawn once.
describe("the page's frames", { timeout: 60_000 }, () => {
  const b = browserForTests();
  let page;

  test("as fast as it can, the page draws a picture once a displayed frame at most and runs the steps between",
       async () => {
    page = await b.open("?preset=three-phase&rate=0", kWideScreen);
    await screenWhen(page, "rate-0", graphicsShown, 15_000);
    const running = await picturesIn(page, 60);
    assert.ok(running.pictures > 0 && running.pictures <= running.frames + 1 && running.steps > running.pictures,
              JSON.stringify(running));
  });

  test("held as fast as it can, nothing is drawn again; one step more is drawn once", async () => {
    await page.evaluate(() => Module._vorti_set_paused(1));
    await picturesIn(page, 5);  // the step held drawn
    const held = await picturesIn(page, 30);
    const stepped = await picturesIn(page, 30, "vorti_step");
    assert.ok(held.pictures === 0 && held.steps === 0 && stepped.pictures === 1 && stepped.steps === 1,
              `held ${JSON.stringify(held)}, a step ${JSON.stringify(stepped)}`);
    await page.close();
  });

  test("no errors on the page at ?rate=0", () => {
    assert.deepEqual(b.errors, []);
  });
});
