// The coil editor as a person drives it: a value changed in its field with Enter, a value that the dialog
// refuses, a slider moved with an arrow key, the third coil switched off, Back and Forward through the fields
// applied, the presets filling it (the new ones among them), and a change asked while the dialog is typed by
// hand. Prints how long a change takes to show its field.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { analysisShown, browserForTests, differing, editorControl, graphicsShown, kThreePhase, passWith,
         screen, screenWhen, stepShown, stepWhen, titleShown, typeAnswers, unfold } from "./harness.mjs";

const kThreePhaseList = "0,10,50,0;120,10,50,-120;240,10,50,-240";
const kUnbalanced = "0,10,50,0;120,10,50,-120;240,5,50,-240";
// The graphics' captions: each coil's equation with its values.
const kCaptions = [322, 216, 639, 263];

// The editor's fields, coil by coil, as a coil list (coil 3's too, whether switched on or not).
const fieldValues = (page) => page.evaluate(() => [1, 2, 3].map((k) => [0, 1, 2, 3].map((v) =>
    document.getElementById(`coil-${k}-value-${v}`).value).join(",")).join(";"));
const address = (page) => decodeURIComponent(new URL(page.url()).search);
const entries = (page) => page.evaluate(() => window.history.length);

// Replaces what a field holds by text, typed as a person types.
async function retype(page, control, text) {
  await control.focus();
  await page.keyboard.press("Control+A");
  await page.keyboard.type(text);
}

describe("the coil editor", () => {
  const b = browserForTests();

  // A page on a running preset, its editor unfolded.
  async function editing(query = "?preset=three-phase") {
    const page = await b.open(query);
    assert.ok(graphicsShown(await screenWhen(page, "editor-start", graphicsShown, 15_000)));
    await page.waitForFunction(() => document.getElementById("a-coils")?.textContent !== "—");
    await unfold(page, "editor-section");
    return page;
  }

  test("unfolded, it holds the running preset's coils, each field and slider named by its coil and value",
       async () => {
    const page = await editing();
    assert.equal(await fieldValues(page), kThreePhaseList);
    for (const [role, coil, value] of [["textbox", 1, "Orientamento"], ["textbox", 3, "Campo"],
                                       ["slider", 2, "Argomento iniziale"], ["slider", 3, "Frequenza"]])
      assert.equal(await editorControl(page, role, coil, value).count(), 1, `${role} ${coil} ${value}`);
    assert.equal(await page.textContent("#preset-description"),
                 "tre bobine a 120 gradi, fasi 0/-120/-240: un campo circolare di 15 A/m che ruota in senso " +
                 "antiorario (three coils 120 degrees apart, phases 0/-120/-240: a circular field of 15 A/m " +
                 "turning counter-clockwise)");
    await page.close();
  });

  test("keys typed into a field are the field's; Enter restarts the field with the change, the address and " +
       "the history take it", async () => {
    const page = await editing();
    const before = await screen(page, "editor-before");
    const history = await entries(page);
    const field = editorControl(page, "textbox", 3, "Campo");
    await retype(page, field, "5");
    const typedAt = await stepShown(page);
    assert.ok(typedAt >= 0 && (await stepWhen(page, (s) => s > typedAt)) > typedAt, "the field turns on");
    await page.keyboard.press("Enter");
    assert.ok(await passWith(page, kUnbalanced), "the new field turns");
    const after = await screenWhen(page, "editor-unbalanced", graphicsShown, 5_000);
    const said = await analysisShown(page);
    assert.ok(differing(after, before, ...kCaptions) > 0, "the captions show the new coils");
    assert.equal(said["a-unbalance"], "0.2");
    assert.equal(address(page), `?coils=${kUnbalanced}`);
    assert.equal(await entries(page), history + 1, "one history entry");
    assert.equal(await page.evaluate(() => document.querySelector('#preset-buttons [aria-pressed="true"]')
                                             ?.textContent), "unbalanced", "the preset it makes is named");
    const applied = await page.evaluate(() => window.vortiApplied);
    assert.equal(applied?.coils, kUnbalanced);
    console.log(`web: a change of one value shows its field ${applied.ms.toFixed(0)} ms after Enter ` +
                "(to the first animation step of the new field)");
    await page.close();
  });

  test("a slider follows its field only within its range: a value outside it leaves the slider as it was",
       async () => {
    const page = await editing();
    const field = editorControl(page, "textbox", 1, "Campo");
    const slider = editorControl(page, "slider", 1, "Campo");
    const shown = [];
    for (const typed of ["0", "100", "abc", "15"]) {
      await retype(page, field, typed);
      shown.push(await slider.inputValue());
    }
    assert.deepEqual(shown, ["10", "10", "10", "15"]);
    await page.close();
  });

  test("a value that the dialog refuses is marked on its field with the reason naming the coil; Enter or " +
       "Applica then change nothing, the field turning on", async () => {
    const page = await editing();
    const field = editorControl(page, "textbox", 2, "Orientamento");
    await retype(page, field, "0");
    assert.equal(await field.getAttribute("aria-invalid"), "true");
    const reason = await page.evaluate(() =>
        document.getElementById(document.getElementById("coil-2-value-0").getAttribute("aria-describedby"))
            ?.textContent);
    assert.equal(reason, "bobina 2: orientamento uguale a quello della bobina 1; bobine vicine vogliono " +
                         "orientamenti diversi (coil 2: orientation the same as coil 1's; neighbouring coils " +
                         "need different orientations)");
    const before = address(page);
    const at = await stepShown(page);
    await page.keyboard.press("Enter");
    await page.click("#apply");
    assert.ok((await stepWhen(page, (s) => s > at + 10)) > at + 10, "the field turns on");
    assert.equal(address(page), before);
    assert.equal((await analysisShown(page))["a-coils"], kThreePhaseList);
    assert.equal(await page.evaluate(() => document.activeElement?.id), "coil-2-value-0",
                 "the focus back on the refused field");
    await retype(page, field, "120");
    assert.equal(await field.getAttribute("aria-invalid"), null, "set right, the mark goes");
    assert.equal(await page.textContent("#editor-error"), "");
    await page.close();
  });

  test("a slider moved with an arrow key applies its value, the field above it shows it", async () => {
    const page = await editing();
    await editorControl(page, "slider", 2, "Argomento iniziale").focus();
    await page.keyboard.press("ArrowRight");
    const moved = "0,10,50,0;120,10,50,-119;240,10,50,-240";
    assert.ok(await passWith(page, moved));
    assert.equal(await fieldValues(page), moved);
    assert.equal(address(page), `?coils=${moved}`);
    assert.equal(await page.evaluate(() => document.activeElement?.id), "coil-2-value-3-slider");
    await page.close();
  });

  test("the third coil switched off by Space, then Applica: two coils, coil 3's controls off", async () => {
    const page = await editing();
    await page.focus("#third-coil");
    await page.keyboard.press("Space");
    await page.focus("#apply");
    await page.keyboard.press("Enter");
    assert.ok(await passWith(page, "0,10,50,0;120,10,50,-120"));
    assert.equal((await analysisShown(page))["a-kind"], "ellittico (elliptical)");
    assert.ok(await page.evaluate(() => ["coil-3-value-0", "coil-3-value-0-slider"]
                                            .every((id) => document.getElementById(id).disabled)));
    await page.close();
  });

  test("Back returns to the field before each change, in place, its values in the editor; Forward comes " +
       "again", async () => {
    const page = await editing();
    const history = await entries(page);
    const changes = [[3, "Campo", "5", kUnbalanced], [1, "Frequenza", "60", "0,10,60,0;120,10,50,-120;240,5,50,-240"]];
    for (const [coil, value, text, coils] of changes) {
      await retype(page, editorControl(page, "textbox", coil, value), text);
      await page.keyboard.press("Enter");
      assert.ok(await passWith(page, coils), coils);
    }
    assert.equal(await entries(page), history + 2);
    for (const [coils, query] of [[kUnbalanced, `?coils=${kUnbalanced}`], [kThreePhaseList, "?preset=three-phase"]]) {
      await page.goBack();
      assert.ok(await passWith(page, coils), `back to ${coils}`);
      assert.equal(address(page), query);
      assert.equal(await fieldValues(page), coils);
    }
    await page.goForward();
    assert.ok(await passWith(page, kUnbalanced), "forward again");
    assert.equal(await entries(page), history + 2, "the same entries: no page loaded anew");
    await page.close();
  });

  test("a preset's button fills the editor and starts its field, its name in the address, what it shows " +
       "said; the open-phase and unbalanced presets among them", async () => {
    const page = await editing();
    for (const [name, coils, kind, description] of [
      ["open-phase", "0,10,50,0;120,10,50,180", "pulsante (pulsating)", "trifase con una fase interrotta"],
      ["unbalanced", kUnbalanced, "ellittico (elliptical)", "trifase con la bobina 3 a 5 A/m"],
    ]) {
      await page.click(`#preset-buttons button >> text='${name}'`);
      assert.ok(await passWith(page, coils), name);
      assert.equal((await analysisShown(page))["a-kind"], kind);
      assert.equal(new URL(page.url()).searchParams.get("preset"), name);
      const panel = await page.evaluate(() => ({
        fields: [1, 2].map((k) => [0, 1, 2, 3].map((v) => document.getElementById(`coil-${k}-value-${v}`).value)
                                               .join(",")).join(";"),
        third: document.getElementById("third-coil").checked,
        description: document.getElementById("preset-description").textContent,
        title: document.querySelector('#preset-buttons [aria-pressed="true"]')?.title,
      }));
      assert.ok(coils.startsWith(panel.fields), JSON.stringify(panel));
      assert.equal(panel.third, coils.split(";").length === 3);
      assert.ok(panel.description.startsWith(description) && panel.title.startsWith(description),
                JSON.stringify(panel));
    }
    await page.close();
  });

  test("typed by hand, a pass shows in the editor; a change asked while the dialog is typed, or once the " +
       "program has ended, starts the page again on it", async () => {
    const page = await b.open();
    await screenWhen(page, "editor-title", titleShown, 10_000);
    await typeAnswers(page, kThreePhase);
    assert.ok(await passWith(page, kThreePhaseList));
    await unfold(page, "editor-section");
    assert.equal(await fieldValues(page), kThreePhaseList);
    await page.focus("#screen");
    await page.keyboard.press("x");
    await screenWhen(page, "editor-dialog", titleShown, 10_000);
    await editorControl(page, "textbox", 1, "Frequenza").fill("60");
    await Promise.all([page.waitForURL(/coils=0,10,60,0/, { timeout: 10_000 }), page.click("#apply")]);
    assert.ok(graphicsShown(await screenWhen(page, "editor-reloaded", graphicsShown, 15_000)));
    assert.ok(await passWith(page, "0,10,60,0;120,10,50,-120;240,10,50,-240"));
    // Ended by ESC, the program asks nothing more: a change starts the page again on it too.
    await page.focus("#screen");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 10_000 });
    await editorControl(page, "textbox", 2, "Campo").fill("7");
    await Promise.all([page.waitForURL(/coils=0,10,60,0;120,7,50/, { timeout: 10_000 }), page.click("#apply")]);
    assert.ok(await passWith(page, "0,10,60,0;120,7,50,-120;240,10,50,-240", 15_000));
    await page.close();
  });
});
