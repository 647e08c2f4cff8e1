// The page on a touch screen: a phone held upright and sideways, emulated with touch. The key pad shows
// under the screen (beside it on a phone held sideways) with keys for a finger; the dialog is answered by
// taps; a tap on the picture, or Ferma, stops the field. Without touch, the key pad is one button away.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { browserForTests, graphicsShown, screenWhen, stepShown, stepWhen, titleShown } from "./harness.mjs";

const kPhone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
const kPhoneSideways = { ...kPhone, viewport: { width: 844, height: 390 } };

// The boxes of the screen, the key pad and each of its keys, and whether the page scrolls sideways.
const layout = (page) => page.evaluate(() => {
  const box = (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  return {
    screen: box(document.getElementById("screen")),
    keypad: document.getElementById("keypad").hidden ? null : box(document.getElementById("keypad")),
    keys: [...document.querySelectorAll("#keypad button")].map((b) => ({ key: b.dataset.key, ...box(b) })),
    sideways: document.documentElement.scrollWidth > window.innerWidth,
  };
});

// Taps the key pad's keys for each answer, then Invio.
async function tapAnswers(page, answers) {
  for (const answer of answers) {
    for (const c of answer) await page.tap(`#keypad button[data-key="${c}"]`);
    await page.tap('#keypad button[data-key="Enter"]');
  }
}

// What the screen's description says once it says what pattern wants (or after 5 s): the question and the
// answer typed so far.
async function described(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById("screen-now").textContent),
                             pattern.source, { timeout: 5_000 }).catch(() => {});
  return page.textContent("#screen-now");
}

describe("touch", () => {
  const b = browserForTests();

  test("on a phone the key pad shows under the screen, each key at least 44 x 44 CSS px, and the help says " +
       "to tap", async () => {
    const context = await b.newContext(kPhone);
    const page = await b.open("", null, context);
    await screenWhen(page, "touch-title", titleShown, 10_000);
    const l = await layout(page);
    assert.ok(l.keypad, "the key pad shows");
    assert.ok(l.keypad.top >= l.screen.bottom, `under the screen: ${JSON.stringify(l)}`);
    assert.ok(l.screen.left >= 0 && l.screen.right <= 390 && !l.sideways, JSON.stringify(l.screen));
    const small = l.keys.filter((k) => k.width < 44 || k.height < 44);
    assert.deepEqual(small, [], "keys smaller than a finger");
    assert.equal(l.keys.length, 16);
    assert.match(await page.textContent("#help"), /Rispondi con il tastierino/);
    await page.screenshot({ path: `${process.env.VORTI_WEB_OUTPUT ?? "."}/page-phone-keypad.png` });
    await context.close();
  });

  test("the dialog answered by taps: digits, minus and point, Backspace, ESC, Invio; a tap on the picture " +
       "stops the field", async () => {
    const context = await b.newContext(kPhone);
    const page = await b.open("", null, context);
    await screenWhen(page, "touch-dialog", titleShown, 10_000);
    // ESC clears the line, Backspace its last character: the count reads 2.
    for (const key of ["3", "Escape", "9", "Backspace", "2"]) await page.tap(`#keypad button[data-key="${key}"]`);
    assert.match(await described(page, /: 2$/), /Quante bobine.*: 2$/);
    await page.tap('#keypad button[data-key="Enter"]');
    await tapAnswers(page, ["-0.5", "10", "50", "0", "90", "1.5", "50", "90"]);
    const s = await screenWhen(page, "touch-graphics", graphicsShown, 10_000);
    assert.ok(graphicsShown(s), "the field turns");
    await page.waitForFunction(() => document.getElementById("a-coils")?.textContent !== "—", null,
                               { timeout: 5_000 });
    assert.equal(await page.textContent("#a-coils"), "-0.5,10,50,0;90,1.5,50,90");
    assert.equal(await page.isDisabled('#keypad button[data-key="stop"]'), false, "Ferma is on");
    await stepWhen(page, (step) => step > 3);
    await page.tap("#screen");
    assert.ok(titleShown(await screenWhen(page, "touch-stopped", titleShown, 10_000)), "the tap stopped it");
    assert.equal(await stepShown(page), -1);
    assert.equal(await page.isDisabled('#keypad button[data-key="stop"]'), true, "Ferma is off in the dialog");
    await context.close();
  });

  test("on a phone held sideways the key pad is beside the picture, both whole on the screen; Ferma stops " +
       "the field", async () => {
    const context = await b.newContext(kPhoneSideways);
    const page = await b.open("?preset=two-phase", null, context);
    await screenWhen(page, "touch-sideways", graphicsShown, 15_000);
    const l = await layout(page);
    assert.ok(l.keypad && l.keypad.left >= l.screen.right, `beside: ${JSON.stringify(l)}`);
    for (const box of [l.screen, l.keypad])
      assert.ok(box.top >= 0 && box.bottom <= 390 && box.left >= 0 && box.right <= 844, JSON.stringify(box));
    assert.ok(l.keys.every((k) => k.width >= 44 && k.height >= 44), JSON.stringify(l.keys));
    assert.ok(l.screen.width >= 320, `the picture ${l.screen.width} px wide`);
    await page.screenshot({ path: `${process.env.VORTI_WEB_OUTPUT ?? "."}/page-844x390-keypad.png` });
    await stepWhen(page, (step) => step > 3);
    await page.tap('#keypad button[data-key="stop"]');
    assert.ok(titleShown(await screenWhen(page, "touch-ferma", titleShown, 10_000)), "Ferma stopped it");
    await context.close();
  });

  test("without touch the key pad is one button away, works by the mouse, and stays as chosen", async () => {
    const context = await b.newContext();
    const page = await b.open("", null, context);
    await screenWhen(page, "touch-none", titleShown, 10_000);
    assert.equal((await layout(page)).keypad, null, "no key pad at first");
    await page.click("#keypad-shown");
    assert.equal(await page.getAttribute("#keypad-shown", "aria-pressed"), "true");
    await page.click('#keypad button[data-key="3"]');
    assert.match(await described(page, /: 3$/), /Quante bobine.*: 3$/);
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the keyboard types on");
    await page.keyboard.press("Backspace");
    assert.match(await described(page, /: —$/), /Quante bobine.*: —$/);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === "running", null, { timeout: 15_000 });
    assert.notEqual((await layout(page)).keypad, null, "still there when the page starts again");
    await page.click("#keypad-shown");
    assert.equal((await layout(page)).keypad, null);
    await context.close();
  });
});
