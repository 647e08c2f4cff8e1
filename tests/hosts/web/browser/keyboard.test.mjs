// The page by the keyboard alone: the keys go where the focus is. The screen takes the program's keys while
// it has the focus; Tab and Shift+Tab move the focus out of it and back, never a key of the program (which
// stops the field at any key); Space and Enter act on the focused button, the arrows on the slider.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { browserForTests, graphicsShown, screenWhen, stepShown, stepWhen, titleShown } from "./harness.mjs";

// The focused element: its id, or its text.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e ? e.id || e.textContent.trim() : null;
});

// What Tab reaches from the screen while the field turns (Un passo is off): the presets' buttons, the coil
// editor's heading (folded), then the animation's controls.
const tabOrder = async (page) => [
  ...await page.$$eval("#preset-buttons button", (buttons) => buttons.map((b) => b.textContent)),
  "editor-summary", "pause", "speed", "full-screen", "save", "keypad-shown", "large-text",
];
// How many Tabs from the screen reach the control given.
const tabsTo = async (page, control) => (await tabOrder(page)).indexOf(control) + 1;

// Whether the field still turns: its step goes on past the one given.
async function turnsOnFrom(page, step) {
  return (await stepWhen(page, (s) => s > step || s < 0)) > step;
}

describe("the keyboard", () => {
  const b = browserForTests();

  // A page on a running field, its screen focused as every page starts.
  async function turning(query = "?preset=three-phase") {
    const page = await b.open(query);
    assert.ok(graphicsShown(await screenWhen(page, "keyboard-turning", graphicsShown, 15_000)));
    await stepWhen(page, (s) => s > 3);
    assert.equal(await focused(page), "screen", "the screen has the focus when the page starts");
    return page;
  }

  test("Tab and Shift+Tab move the focus out of the screen and back, each control in turn, the field " +
       "turning on", async () => {
    const page = await turning();
    const expected = await tabOrder(page);
    assert.ok(expected.includes("two-phase"), expected.join());
    const order = [];
    for (let i = 0; i < expected.length; i++) {
      await page.keyboard.press("Tab");
      order.push(await focused(page));
    }
    assert.deepEqual(order, expected);
    const back = [];
    for (let i = 0; i < expected.length; i++) {
      await page.keyboard.press("Shift+Tab");
      back.push(await focused(page));
    }
    assert.deepEqual(back, [...expected.slice(0, -1).reverse(), "screen"]);
    assert.ok(await turnsOnFrom(page, await stepShown(page)), "no Tab has stopped the field");
    await page.close();
  });

  test("a key typed while a button has the focus is not the program's; back on the screen it stops the " +
       "field", async () => {
    const page = await turning();
    await page.keyboard.press("Tab");
    await page.keyboard.press("x");
    await page.keyboard.press("7");
    assert.ok(await turnsOnFrom(page, await stepShown(page)), "the field turns on");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "screen");
    await page.keyboard.press("x");
    assert.ok(titleShown(await screenWhen(page, "keyboard-stopped", titleShown, 10_000)), "the field stopped");
    assert.equal(await stepShown(page), -1);
    await page.close();
  });

  test("Space and Enter on Pausa hold the field and let it go on; on Un passo they take one step", async () => {
    const page = await turning();
    for (let i = await tabsTo(page, "pause"); i > 0; i--) await page.keyboard.press("Tab");
    assert.equal(await focused(page), "pause");
    await page.keyboard.press("Space");
    await page.waitForTimeout(300);
    const held = await stepShown(page);
    await page.waitForTimeout(500);
    assert.ok(held > 0 && (await stepShown(page)) === held, `held at step ${held}: ${await stepShown(page)}`);
    assert.equal(await page.getAttribute("#pause", "aria-pressed"), "true");
    assert.equal(await focused(page), "pause", "the focus stays on the button");

    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "step");
    await page.keyboard.press("Enter");
    assert.equal(await stepWhen(page, (s) => s !== held), held + 1, "one step more");
    await page.keyboard.press("Space");
    assert.equal(await stepWhen(page, (s) => s !== held + 1), held + 2, "and one more");

    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    assert.equal(await page.getAttribute("#pause", "aria-pressed"), "false");
    assert.ok(await turnsOnFrom(page, held + 2), "the field goes on");
    await page.close();
  });

  test("Enter on a preset's button takes the preset, in place: the focus stays on the button", async () => {
    const page = await turning();
    for (let i = await tabsTo(page, "two-phase"); i > 0; i--) await page.keyboard.press("Tab");
    assert.equal(await focused(page), "two-phase");
    await Promise.all([page.waitForURL(/preset=two-phase/, { timeout: 10_000 }), page.keyboard.press("Enter")]);
    await page.waitForFunction(() => document.getElementById("a-coils")?.textContent === "0,10,50,0;90,10,50,90",
                               null, { timeout: 15_000 });
    assert.equal(await focused(page), "two-phase", "a control used from the keyboard keeps the focus");
    await page.close();
  });

  test("in the coil editor, unfolded by Enter on its heading, Tab goes coil by coil, each value's field then " +
       "its slider", async () => {
    const page = await turning();
    for (let i = await tabsTo(page, "editor-summary"); i > 0; i--) await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    const order = [];
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press("Tab");
      order.push(await focused(page));
    }
    assert.deepEqual(order, ["coil-1-value-0", "coil-1-value-0-slider", "coil-1-value-1", "coil-1-value-1-slider",
                             "coil-1-value-2"]);
    assert.ok(await turnsOnFrom(page, await stepShown(page)), "the field turns on");
    // The editor stays unfolded for the pages that follow: not for another test's.
    await page.evaluate(() => window.localStorage.clear());
    await page.close();
  });

  test("the arrow keys move the speed's slider and keep the focus on it, the field turning on", async () => {
    const page = await turning();
    for (let i = await tabsTo(page, "speed"); i > 0; i--) await page.keyboard.press("Tab");
    assert.equal(await focused(page), "speed");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    const slider = await page.evaluate(() => ({
      label: document.getElementById("speed-value").textContent,
      said: document.getElementById("speed").getAttribute("aria-valuetext"),
      address: new URL(window.location.href).searchParams.get("rate"),
    }));
    assert.deepEqual(slider, { label: "20", said: "20 passi al secondo", address: "20" });
    assert.equal(await focused(page), "speed");
    assert.ok(await turnsOnFrom(page, await stepShown(page)), "the field turns on");
    await page.close();
  });

  test("the screen shows a ring while it has the focus, and the line under it says how to type into it " +
       "and how to leave it", async () => {
    const page = await b.open();
    await screenWhen(page, "keyboard-title", titleShown, 10_000);
    const look = () => page.evaluate(() => ({
      ring: ((style) => style.outlineStyle + " " + style.outlineWidth)(
          getComputedStyle(document.getElementById("screen"))),
      help: document.getElementById("help").textContent,
    }));
    const focusedLook = await look();
    assert.equal(focusedLook.ring, "solid 3px");
    assert.match(focusedLook.help, /Invio.*Tab esce dallo schermo/);
    await page.keyboard.press("Tab");
    const away = await look();
    assert.match(away.ring, /^none /);
    assert.match(away.help, /Per scrivere sullo schermo.*Tab fin lì/);
    // A click on the screen gives it the focus; typing goes on there.
    await page.click("#screen");
    assert.equal(await focused(page), "screen");
    await page.keyboard.type("2");
    await page.waitForFunction(() => document.getElementById("screen-now").textContent.endsWith(": 2"), null,
                               { timeout: 5_000 });
    // A click with the mouse on the panel's control gives the focus back to the screen, for the keyboard.
    await page.click("#help-language");
    assert.equal(await focused(page), "screen");
    await page.close();
  });
});
