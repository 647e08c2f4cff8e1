// The page as a screen reader has it, read in the accessibility tree that Chromium gives to one: the page in
// Italian with its English marked; the screen one named control whose description is the question and the
// answer typed so far; the screen's rows as text; a log that announces the question asked, a refused
// answer, the field as it starts and stops; the readouts while the field turns, as the screen shows them,
// in a live region that speaks at most once every few seconds and at once on pause.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { accessibilityTree, browserForTests, graphicsShown, screenWhen, stepShown, stepWhen, titleShown,
         typeAnswers } from "./harness.mjs";

// The screen's node in the tree: its role, name and description.
async function screenNode(page) {
  const tree = await accessibilityTree(page);
  const node = tree.find((n) => tree.role(n) === "application");
  return { role: tree.role(node), name: tree.name(node), description: tree.description(node),
           focused: tree.property(node, "focused") === true };
}

// A live region by its name: how it speaks (polite) and what it reads.
async function liveRegion(page, name) {
  const tree = await accessibilityTree(page);
  const node = tree.find((n) => tree.name(n) === name);
  return { role: tree.role(node), live: tree.property(node, "live"), text: tree.text(node) };
}
const kLog = "Annunci (announcements)", kReadouts = "Valori (readouts)";

// The log's announcements, once its last one passes test (or after 5 s).
async function saidWhen(page, pattern) {
  const said = () => [...document.getElementById("screen-said").children].map((p) => p.textContent);
  await page.waitForFunction((source) => new RegExp(source).test(
      document.getElementById("screen-said").lastElementChild?.textContent ?? ""), pattern.source,
                             { timeout: 5_000 }).catch(() => {});
  return page.evaluate(said);
}
const lastSaid = async (page, pattern) => (await saidWhen(page, pattern)).at(-1);

// Whether a readout of the time, "t = 1.23E-02 [s]", is that of a step of a 50 Hz field: step x 0.02 s / 100,
// to the readout's three digits.
function timeOfStep(readout, step) {
  const t = Number(readout.match(/t = ([-0-9.E+]+) \[s\]/)?.[1]);
  return Math.abs(t - step * 2e-4) <= 0.006 * step * 2e-4;
}

describe("the screen reader", () => {
  const b = browserForTests();

  test("the page is Italian, each English gloss marked English; the screen is one focused, named control " +
       "that says the question", async () => {
    const page = await b.open();
    await screenWhen(page, "reader-title", titleShown, 10_000);
    const languages = await page.evaluate(() => ({
      page: document.documentElement.lang,
      unmarked: [...document.querySelectorAll(".en")].filter((e) => e.closest("[lang]").lang !== "en")
                    .map((e) => e.textContent),
      headings: [...document.querySelectorAll("h1")].map((h) => h.textContent.replace(/\s+/g, " ")),
    }));
    assert.deepEqual(languages, { page: "it", unmarked: [],
                                  headings: ["vortimagnetic: il campo magnetico rotante (the rotating magnetic field)"] });
    await page.waitForFunction(() => document.getElementById("screen-now").textContent.includes("Quante"));
    assert.deepEqual(await screenNode(page), {
      role: "application", name: "Schermo del programma (the program's screen)", focused: true,
      description: "Domanda (question): Quante bobine ( 2 o 3 ) ? Risposta scritta (answer typed): —",
    });
    await page.close();
  });

  test("the question asked, the answer typed, a refused answer and the next question, in the tree",
       async () => {
    const page = await b.open();
    await screenWhen(page, "reader-dialog", titleShown, 10_000);
    assert.equal(await lastSaid(page, /Quante/), "Quante bobine ( 2 o 3 ) ?");
    await page.keyboard.type("1");
    await page.waitForFunction(() => document.getElementById("screen-now").textContent.endsWith(": 1"));
    assert.match((await screenNode(page)).description, /Quante bobine \( 2 o 3 \) \? Risposta scritta \(answer typed\): 1$/);
    await page.keyboard.press("Enter");
    assert.equal(await lastSaid(page, /non accettata/),
                 "Risposta «1» non accettata, di nuovo (refused, asked again): Quante bobine ( 2 o 3 ) ?");
    await typeAnswers(page, ["2"]);
    assert.equal(await lastSaid(page, /Orientamento/), "Orientamento [°] rispetto l'asse orizzontale della bobina 1 ?");
    // The rows of the screen as text, the answer with its question.
    const tree = await accessibilityTree(page);
    const rows = tree.find((n) => tree.name(n) === "Il testo dello schermo (the screen's text)");
    assert.match(tree.text(rows), /VORTIMAGNETIC V\.1\.0 di Bortellanzi .* Quante bobine \( 2 o 3 \) \? 2 /);
    assert.deepEqual(await liveRegion(page, kLog), { role: "log", live: "polite",
                                                     text: (await saidWhen(page, /./)).join(" ") });
    await page.close();
  });

  test("the field announced as it starts, with its analysis; its readouts as the screen shows them, at most " +
       "once every few seconds, and at once when held", async () => {
    const page = await b.open("?preset=two-phase");
    await screenWhen(page, "reader-field", graphicsShown, 15_000);
    assert.equal(await lastSaid(page, /campo ruota/),
                 "Il campo ruota (the field turns): Tipo (kind): circolare (circular); Senso (turning): orario " +
                 "(clockwise); Modulo (magnitude): 10 A/m; Sincronismo (synchronous): 3000 giri/min, p = 1. " +
                 "Un tasto lo ferma, ESC chiude il programma. (any key stops it, ESC ends the program)");
    // When the readouts speak: their region's changes over 11 s.
    await page.evaluate(() => {
      window.readoutsSpoken = [];
      new MutationObserver(() => window.readoutsSpoken.push(performance.now()))
          .observe(document.getElementById("screen-readouts"), { childList: true, characterData: true,
                                                                 subtree: true });
    });
    await page.waitForTimeout(11_000);
    const spoken = await page.evaluate(() => window.readoutsSpoken);
    const gaps = spoken.slice(1).map((t, i) => t - spoken[i]);
    assert.ok(spoken.length >= 1 && spoken.length <= 3 && gaps.every((gap) => gap >= 4_500),
              `${spoken.length} times, ${gaps.map((g) => g.toFixed(0)).join(", ")} ms apart`);
    const region = await liveRegion(page, kReadouts);
    assert.equal(region.live, "polite");
    assert.match(region.text, /^arg= ?-?[0-9]\.[0-9]{2}E[+-][0-9]{2} \[°\]; hr = 1\.00E\+01 \[A\/m\]; t = [0-9]\.[0-9]{2}E[+-][0-9]{2} \[s\]$/);

    await page.click("#pause");
    await page.waitForFunction(() => document.getElementById("screen-readouts").textContent.startsWith("In pausa"),
                               null, { timeout: 5_000 });
    const held = await stepShown(page);
    const heldSaid = (await liveRegion(page, kReadouts)).text;
    assert.match(heldSaid, /^In pausa \(held\): arg=.*; hr = .*; t = .* \[s\]$/);
    assert.ok(timeOfStep(heldSaid, held), `step ${held}: ${heldSaid}`);
    // One step more: its readouts at once.
    await page.click("#step");
    await stepWhen(page, (step) => step > held);
    await page.waitForFunction((before) => document.getElementById("screen-readouts").textContent !== before,
                               heldSaid, { timeout: 5_000 });
    const stepSaid = (await liveRegion(page, kReadouts)).text;
    assert.ok(timeOfStep(stepSaid, held + 1), `step ${held + 1}: ${stepSaid}`);
    // The rows of the graphics screen: its captions and the readouts.
    const rows = await page.evaluate(() => document.getElementById("screen-rows").textContent);
    assert.match(rows, /h1\(t\)=10\.0\*\(2\*3\.14\*50\.0\*t\+ +0\.0°\)\..*Campo risultante hr/);
    // A key stops the field, and the log says so.
    await page.click("#screen");
    await page.keyboard.press("x");
    assert.deepEqual((await saidWhen(page, /Quante/)).slice(-2),
                     ["Campo fermato. (the field has stopped)", "Quante bobine ( 2 o 3 ) ?"]);
    await page.close();
  });

  test("a field's notes are announced with it: what the screen cannot show", async () => {
    const page = await b.open("?coils=0,10,50,0;90,10,5000,0");
    await screenWhen(page, "reader-notes", graphicsShown, 15_000);
    const said = await lastSaid(page, /campo ruota/);
    const note = await page.evaluate(() => document.querySelector("#a-notes .note")?.textContent);
    assert.ok(note && said.includes(note), `${said} | ${note}`);
    await page.close();
  });
});
