// axe-core's audit of the page (WCAG 2.1 A and AA, and its best practices): no violation on the title
// screen, a running preset, the help (?help, the program ended), the questions' help in English, the coil
// editor and the explorer unfolded, the key pad shown, and the larger text.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, test } from "node:test";

import { browserForTests, graphicsShown, screenWhen, titleShown } from "./harness.mjs";

const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// axe-core's violations on the page as it is now, each as its rule, impact and the elements it names.
async function violations(page) {
  await page.addScriptTag({ path: axePath });
  const found = await page.evaluate(async () => (await window.axe.run(document, {
    runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] },
  })).violations);
  return found.map((v) => `${v.id} (${v.impact}): ` +
                          v.nodes.map((n) => `${n.target.join(" ")} ${n.failureSummary.replace(/\s+/g, " ")}`)
                              .join("; "));
}

describe("axe-core", () => {
  const b = browserForTests();

  const views = [
    ["the title screen", "", async (page) => screenWhen(page, "axe-title", titleShown, 10_000)],
    ["a running preset", "?preset=three-phase", async (page) => {
      await screenWhen(page, "axe-preset", graphicsShown, 15_000);
      await page.waitForFunction(() => document.getElementById("a-coils")?.textContent !== "—");
    }],
    ["the help", "?help", async (page) => {
      await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 15_000 });
    }],
    ["the questions' help in English", "", async (page) => {
      await screenWhen(page, "axe-english", titleShown, 10_000);
      await page.click("#help-language");
      await page.waitForFunction(() => !document.querySelector('#questions ul[lang="en"]').hidden);
    }],
    ["the coil editor with a refused value, and the explorer with the machine", "?preset=unbalanced",
     async (page) => {
       await screenWhen(page, "axe-editor", graphicsShown, 15_000);
       await page.click("#editor-summary");
       await page.click("#explorer-summary");
       await page.click("#show-rotating");
       await page.click("#show-machine");
       await page.fill("#coil-2-value-0", "0");
       await page.waitForFunction(() => document.getElementById("editor-error").textContent !== "");
     }],
    ["the key pad and the larger text", "?preset=two-phase", async (page) => {
      await screenWhen(page, "axe-keypad", graphicsShown, 15_000);
      await page.click("#keypad-shown");
      await page.click("#large-text");
      await page.click("#pause");
    }],
  ];
  for (const [name, query, ready] of views) {
    test(`finds nothing on ${name}`, async () => {
      const page = await b.open(query);
      try {
        await ready(page);
        assert.deepEqual(await violations(page), []);
      } finally {
        // The key pad and the larger text are kept for the pages that follow: not for another test's.
        await page.evaluate(() => window.localStorage.clear());
        await page.close();
      }
    });
  }
});
