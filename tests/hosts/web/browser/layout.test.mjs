// The page's sizes: its text at least 16 px on a projector's 1920 x 1080 and larger still with "Caratteri
// grandi"; the browser's zoom and its own text size followed; the page whole at 1366 x 768 with the key pad
// shown, and on a phone held upright.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { browserForTests, graphicsShown, outputDir, screenWhen } from "./harness.mjs";

// The smallest text of the panel and of the line of help, in CSS px; whether the panel scrolls, whether the
// page does; the picture's box.
const sizes = (page) => page.evaluate(() => {
  const texts = [...document.querySelectorAll("#panel p, #panel li, #panel button, #panel label, #panel h2, #help")]
                    .filter((e) => e.getClientRects().length > 0);
  const panel = document.getElementById("panel");
  const r = document.getElementById("screen").getBoundingClientRect();
  return {
    smallest: Math.min(...texts.map((e) => parseFloat(getComputedStyle(e).fontSize))),
    panelScrolls: panel.scrollHeight > panel.clientHeight + 1,
    pageScrolls: document.documentElement.scrollWidth > window.innerWidth ||
                 document.documentElement.scrollHeight > window.innerHeight,
    screen: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width },
  };
});

describe("the page's sizes", () => {
  const b = browserForTests();

  async function preset(options, name) {
    const context = await b.newContext(options);
    const page = await b.open("?preset=three-phase", null, context);
    await screenWhen(page, name, graphicsShown, 15_000);
    await page.waitForFunction(() => document.getElementById("a-coils")?.textContent !== "—");
    return { context, page };
  }

  test("on a 1920 x 1080 projector the text is at least 16 px, the page whole; larger text makes it " +
       "larger still", async () => {
    const { context, page } = await preset({ viewport: { width: 1920, height: 1080 } }, "layout-1920");
    const normal = await sizes(page);
    assert.ok(normal.smallest >= 16, `${normal.smallest} px`);
    assert.ok(!normal.panelScrolls && !normal.pageScrolls, JSON.stringify(normal));
    await page.screenshot({ path: `${outputDir}/page-1920x1080.png` });
    await page.click("#large-text");
    const large = await sizes(page);
    assert.ok(large.smallest >= 22 && !large.pageScrolls, JSON.stringify(large));
    await page.screenshot({ path: `${outputDir}/page-1920x1080-large-text.png` });
    console.log(`web: at 1920 x 1080 the page's text is ${normal.smallest.toFixed(1)} px, ` +
                `${large.smallest.toFixed(1)} px as larger text`);
    await context.close();
  });

  test("the browser's zoom and its text size make the text larger", async () => {
    const at100 = await preset({ viewport: { width: 1366, height: 768 } }, "layout-100");
    const normal = (await sizes(at100.page)).smallest;
    // The browser's text size set to 20 px instead of 16 px: the root's font.
    await at100.page.evaluate(() => { document.documentElement.style.fontSize = "20px"; });
    const larger = (await sizes(at100.page)).smallest;
    assert.ok(larger >= normal * 1.2, `${normal} px, then ${larger} px`);
    await at100.context.close();
    // 200 % of 1366 x 768: half as many CSS pixels, each two device pixels.
    const at200 = await preset({ viewport: { width: 683, height: 384 }, deviceScaleFactor: 2 }, "layout-200");
    const zoomed = await sizes(at200.page);
    assert.ok(zoomed.smallest * 2 >= normal * 1.9, `${normal} px at 100 %, ${zoomed.smallest} CSS px at 200 %`);
    assert.ok(zoomed.screen.left >= 0 && zoomed.screen.right <= 683 && zoomed.screen.bottom <= 384,
              JSON.stringify(zoomed));
    await at200.page.screenshot({ path: `${outputDir}/page-1366x768-at-200.png` });
    await at200.context.close();
  });

  test("at 1366 x 768 the page is whole with the key pad shown, the picture beside it", async () => {
    const { context, page } = await preset({ viewport: { width: 1366, height: 768 } }, "layout-1366-keypad");
    await page.click("#keypad-shown");
    const s = await sizes(page);
    const keypad = await page.locator("#keypad").boundingBox();
    assert.ok(!s.panelScrolls && !s.pageScrolls, JSON.stringify(s));
    assert.ok(keypad.x >= s.screen.right && keypad.x + keypad.width <= 1366 && s.screen.width >= 640,
              `${JSON.stringify(s.screen)} ${JSON.stringify(keypad)}`);
    await page.screenshot({ path: `${outputDir}/page-1366x768-keypad.png` });
    await context.close();
  });

  test("on a phone held upright the picture and the key pad fit its width, the panel below them", async () => {
    const { context, page } = await preset({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                             isMobile: true, deviceScaleFactor: 3 }, "layout-phone");
    const s = await sizes(page);
    const keypad = await page.locator("#keypad").boundingBox();
    const panel = await page.locator("#panel").boundingBox();
    assert.ok(s.screen.left >= 0 && s.screen.right <= 390 && s.screen.width >= 350, JSON.stringify(s.screen));
    assert.ok(keypad.y >= s.screen.bottom && keypad.y + keypad.height <= 844 && panel.y >= keypad.y + keypad.height,
              `${JSON.stringify(keypad)} ${JSON.stringify(panel)}`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390, "no sideways scrolling");
    await page.screenshot({ path: `${outputDir}/page-390x844.png` });
    await context.close();
  });
});
