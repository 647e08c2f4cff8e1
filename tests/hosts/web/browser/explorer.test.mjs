// The explorer as a person drives it, in step with the animation: the two rotating fields switched on, the
// frame turning with H+ (a circular field stands still in it), the machine with its pole pairs and slip from
// the keyboard (a slider's arrow key, a typed value, a refused one), a field that no machine follows; and on a
// phone held upright, by touch. Its text at least 16 px on a 1920 x 1080 projector.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { analysisShown, browserForTests, graphicsShown, outputDir, passWith, screenWhen, stepShown, stepWhen,
         unfold } from "./harness.mjs";

const kForward = 0x55ffff, kBackward = 0xff55ff, kNorth = 0xff5555, kSouth = 0x5599ff, kResultant = 0xffffff;

// How many pixels of a drawing of the explorer have each of the colours given (0xRRGGBB), and the places of
// those of the first colour, for two drawings to be compared.
function drawingPixels(page, id, colours) {
  return page.evaluate(([id, colours]) => {
    const drawing = document.getElementById(id);
    const { data } = drawing.getContext("2d").getImageData(0, 0, drawing.width, drawing.height);
    const counts = colours.map(() => 0);
    const first = [];
    for (let i = 0; i < data.length; i += 4) {
      const k = colours.indexOf((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      if (k >= 0) counts[k]++;
      if (k === 0) first.push(i / 4);
    }
    return { counts, first };
  }, [id, colours]);
}
// The share of the places of a that b has too.
function overlap(a, b) {
  const places = new Set(b);
  return a.length ? a.filter((p) => places.has(p)).length / a.length : 0;
}
// After the next displayed frame, when the explorer has drawn what it was told.
const drawn = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
    requestAnimationFrame(resolve))));

describe("the explorer", () => {
  const b = browserForTests();

  async function exploring(query, name, page = null) {
    page ??= await b.open(query);
    assert.ok(graphicsShown(await screenWhen(page, name, graphicsShown, 15_000)));
    await page.waitForFunction(() => document.getElementById("a-coils")?.textContent !== "—");
    await unfold(page, "explorer-section");
    await drawn(page);
    return page;
  }

  test("the two rotating fields, switched on by Space: H+ and H- on their circles, named in the legend",
       async () => {
    const page = await exploring("?preset=elliptical", "explorer-elliptical");
    const off = await drawingPixels(page, "explorer", [kForward, kBackward]);
    assert.deepEqual(off.counts, [0, 0]);
    await page.focus("#show-rotating");
    await page.keyboard.press("Space");
    await drawn(page);
    const on = await drawingPixels(page, "explorer", [kForward, kBackward]);
    assert.ok(on.counts.every((n) => n > 50), `${on.counts}`);
    const legend = await page.textContent("#explorer-legend");
    assert.ok(legend.includes("H+ diretto, antiorario") && legend.includes("H− inverso, orario"), legend);
    await page.close();
  });

  test("held, the explorer holds; a step on, the resultant has turned, but not seen from the frame turning " +
       "with H+", async () => {
    const page = await exploring("?preset=three-phase", "explorer-three-phase");
    await page.click("#pause");
    await page.waitForTimeout(300);
    const white = async () => (await drawingPixels(page, "explorer", [kResultant])).first;
    const held = await white();
    await page.waitForTimeout(400);
    assert.equal(overlap(held, await white()), 1, "held, the drawing stays");
    const nextStep = async () => {
      const at = await stepShown(page);
      await page.click("#step");
      assert.equal(await stepWhen(page, (s) => s !== at), at + 1);
      await drawn(page);
      return white();
    };
    const turned = overlap(held, await nextStep());
    await page.click("#show-frame");
    await drawn(page);
    const inFrame = await white();
    const standing = overlap(inFrame, await nextStep());
    assert.ok(turned < 0.9 && standing > 0.95, `turned ${turned.toFixed(2)}, in the frame ${standing.toFixed(2)}`);
    await page.close();
  });

  test("the machine: 2 pole pairs by an arrow key on their slider, the slip typed, while held: n_s, n, s and " +
       "s f, the poles drawn anew, the address keeping them; a slip above 1 refused on its field", async () => {
    const page = await exploring("?preset=three-phase", "explorer-machine");
    await page.focus("#show-machine");
    await page.keyboard.press("Space");
    await page.click("#pause");
    await page.waitForTimeout(300);
    await drawn(page);
    const before = await drawingPixels(page, "machine-drawing", [kNorth, kSouth]);
    const held = await stepShown(page);
    await page.focus("#pole-pairs-slider");
    await page.keyboard.press("ArrowRight");
    await page.focus("#slip");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("0.04");
    await drawn(page);
    const said = await analysisShown(page);
    assert.equal(said["a-speed"], "1500 giri/min, p = 2");
    assert.equal(said["a-rotor"], "1440 giri/min, 2 Hz, s = 0.04");
    const values = await page.textContent("#machine-values");
    for (const part of ["1500 giri/min", "1440 giri/min", "0.04", "2 Hz"]) assert.ok(values.includes(part), values);
    const after = await drawingPixels(page, "machine-drawing", [kNorth, kSouth]);
    assert.ok(before.counts.every((n) => n > 100) && after.counts.every((n) => n > 100), `${before.counts} ${after.counts}`);
    // Twice as many poles of each kind, each as large.
    const ratio = after.counts.map((n, k) => n / before.counts[k]);
    assert.ok(ratio.every((r) => r > 1.7 && r < 2.3), `the poles drawn anew: ${ratio}`);
    const query = new URL(page.url()).searchParams;
    assert.deepEqual([query.get("pole-pairs"), query.get("slip")], ["2", "0.04"]);
    assert.equal(await stepShown(page), held, "still held");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("2");
    assert.equal(await page.getAttribute("#slip", "aria-invalid"), "true");
    assert.match(await page.textContent("#machine-error"),
                 /^scorrimento: una frazione da 0 \(il rotore gira con il campo\) a 1/);
    await page.close();
  });

  test("mixed frequencies: neither H+ and H- nor a machine, and the panel says why", async () => {
    const page = await exploring("?preset=two-frequencies", "explorer-mixed");
    await page.click("#show-rotating");
    await page.click("#show-machine");
    await drawn(page);
    assert.match(await page.textContent("#explorer-note"), /^Le frequenze delle bobine sono diverse/);
    assert.match(await page.textContent("#machine-note"), /Perciò la macchina non si disegna\.$/);
    assert.equal(await page.textContent("#machine-values"), "");
    assert.deepEqual((await drawingPixels(page, "explorer", [kForward, kBackward])).counts, [0, 0]);
    assert.deepEqual((await drawingPixels(page, "machine-drawing", [kNorth, kSouth])).counts, [0, 0]);
    await page.close();
  });

  test("on a 1920 x 1080 projector the editor's and the explorer's text is at least 16 px", async () => {
    const big = await b.newContext({ viewport: { width: 1920, height: 1080 } });
    const page = await exploring("?preset=unbalanced", "explorer-1920", await b.open("?preset=unbalanced", null, big));
    await unfold(page, "editor-section");
    await page.click("#show-machine");
    await page.click("#show-rotating");
    const smallest = await page.evaluate(() => Math.min(...[...document.querySelectorAll(
        "#editor-section *, #explorer-section *")].filter((e) => e.getClientRects().length > 0 &&
        [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== ""))
        .map((e) => parseFloat(getComputedStyle(e).fontSize))));
    assert.ok(smallest >= 16, `${smallest} px`);
    await page.screenshot({ path: `${outputDir}/page-1920x1080-explorer.png` });
    await big.close();
  });

  test("on a phone held upright, by touch: a preset, the machine switched on, its pole pairs by a tap on " +
       "the slider", async () => {
    const phone = await b.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                                             deviceScaleFactor: 2 });
    const page = await b.open("", null, phone);
    await page.tap("#preset-buttons button >> text='unbalanced'");
    assert.ok(await passWith(page, "0,10,50,0;120,10,50,-120;240,5,50,-240"));
    await page.tap("#explorer-summary");
    await page.tap("#show-machine");
    const box = await page.locator("#pole-pairs-slider").boundingBox();
    await page.tap("#pole-pairs-slider", { position: { x: box.width * 0.3, y: box.height / 2 } });
    await drawn(page);
    const pairs = Number(await page.inputValue("#pole-pairs"));
    assert.ok(pairs > 1, `p = ${pairs}`);
    assert.equal((await analysisShown(page))["a-speed"],
                 `${Number((3000 / pairs).toPrecision(6))} giri/min, p = ${pairs}`);
    await page.screenshot({ path: `${outputDir}/page-390x844-machine.png` });
    await page.tap("#editor-summary");
    await page.evaluate(() => document.getElementById("editor-section").scrollIntoView());
    await page.screenshot({ path: `${outputDir}/page-390x844-editor.png` });
    await phone.close();
  });

  test("at 1366 x 768, the panel scrolled to the explorer (a screenshot)", async () => {
    const page = await exploring("?preset=unbalanced&pole-pairs=2&slip=0.05", "explorer-1366");
    await page.click("#show-rotating");
    await page.click("#show-machine");
    await page.evaluate(() => document.getElementById("explorer-section").scrollIntoView());
    await drawn(page);
    await page.screenshot({ path: `${outputDir}/page-1366x768-explorer.png` });
    await page.close();
  });
});
