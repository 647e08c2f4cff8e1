// The screen in words, for screen readers, from what the module tells of it (vorti:screen-text, page.js): the
// canvas's description says what the screen shows now (the question and the answer typed so far, or the
// field's readouts); the screen's rows follow it as text; and a polite log announces the question when it is
// asked, an answer refused (the program only asks again), the field when it starts (panel.js's summary of
// its analysis) and stops, and the end. The readouts, which change at every step, are announced at most once
// every few seconds while the field turns, and at once when it is held or stepped.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const now = $("screen-now"), rows = $("screen-rows"), said = $("screen-said"), readouts = $("screen-readouts");
  const kReadoutsEvery = 5_000;  // ms
  const kRowsEvery = 1_000;      // ms: the graphics' rows, whose readouts change at every step
  const kSaidKept = 6;

  function english(text) {
    const span = document.createElement("span");
    span.lang = "en";
    span.textContent = text;
    return span;
  }
  const bilingual = (italian, inEnglish) => [italian + " ", english("(" + inEnglish + ")")];

  // An announcement: a new paragraph of the log, which a screen reader reads when it comes.
  function say(...parts) {
    const p = document.createElement("p");
    p.append(...parts);
    said.append(p);
    while (said.childElementCount > kSaidKept) said.firstElementChild.remove();
  }

  let shownRows = [];
  function showRows(lines) {
    const kept = lines.filter((line) => line.trim() !== "");
    if (kept.length === shownRows.length && kept.every((line, i) => line === shownRows[i])) return;
    shownRows = kept;
    rows.replaceChildren(...kept.map((line) => {
      const p = document.createElement("p");
      p.textContent = line.trim();
      return p;
    }));
  }

  let asked = null;       // the line being read, or last read: {line, lineRow, question, answer}
  let values = "";        // the readouts as the screen shows them now
  let spokenAt = -Infinity;
  let sayValuesNext = false;  // at the next step's readouts: a step asked for
  let held = false;
  let graphics = null;    // the last graphics screen, its rows not shown yet
  let rowsAt = -Infinity;
  let rowsTimer = 0;

  function describeGraphics() {
    now.replaceChildren(...bilingual(
        "Il campo ruota: in alto i campi delle bobine nel tempo; in basso a sinistra i loro vettori e il " +
            "campo risultante; a destra le equazioni e i valori",
        "the field turns: at the top the coils' fields over time; at the bottom left their vectors and the " +
            "resultant; on the right the equations and the readouts"),
        values ? ": " + values : ".");
  }
  function showGraphics() {
    clearTimeout(rowsTimer);
    rowsTimer = 0;
    if (!graphics) return;
    showRows(graphics.rows);
    describeGraphics();
    rowsAt = performance.now();
    graphics = null;
  }
  function sayValues(...before) {
    if (!values) return;
    readouts.replaceChildren(...before, values);
    spokenAt = performance.now();
  }

  document.addEventListener("vorti:screen-text", ({ detail: text }) => {
    if (text.graphics) {
      if (text.redrawn.length > 0) values = text.redrawn.join("; ");
      graphics = text;
      const wait = rowsAt + kRowsEvery - performance.now();
      if (wait <= 0) showGraphics();
      else if (!rowsTimer) rowsTimer = setTimeout(showGraphics, wait);
      if (sayValuesNext && text.redrawn.length > 0) {
        sayValuesNext = false;
        showGraphics();
        sayValues();
      } else if (!held && performance.now() - spokenAt >= kReadoutsEvery) {
        sayValues();
      }
      return;
    }
    graphics = null;
    clearTimeout(rowsTimer);
    rowsTimer = 0;
    showRows(text.rows);
    if (!text.reading) {
      now.replaceChildren(...bilingual("Schermo di testo.", "text screen"));
      return;
    }
    if (!asked || text.line !== asked.line) {
      // Asked again on its row: the program refused the answer, and says nothing.
      if (asked && text.lineRow === asked.lineRow && text.question === asked.question) {
        const answer = asked.answer.trim() !== "" ? " «" + asked.answer + "»" : "";
        say(...bilingual("Risposta" + answer + " non accettata, di nuovo", "refused, asked again"),
            ": " + text.question);
      } else {
        say(text.question);
      }
    }
    asked = { line: text.line, lineRow: text.lineRow, question: text.question, answer: text.answer };
    now.replaceChildren(...bilingual("Domanda", "question"), ": " + text.question + " ",
                        ...bilingual("Risposta scritta", "answer typed"),
                        ": " + (text.answer !== "" ? text.answer : "—"));
  });

  document.addEventListener("vorti:field-start", ({ detail }) => {
    asked = null;
    values = "";
    held = false;
    readouts.replaceChildren();
    spokenAt = performance.now();
    say(...bilingual("Il campo ruota", "the field turns"), (detail.summary ? ": " + detail.summary : ".") + " ",
        ...bilingual("Un tasto lo ferma, ESC chiude il programma.", "any key stops it, ESC ends the program"));
  });
  document.addEventListener("vorti:field-end", () => {
    held = false;
    sayValuesNext = false;
    values = "";
    say(...bilingual("Campo fermato.", "the field has stopped"));
  });
  document.addEventListener("vorti:hold", ({ detail }) => {
    held = detail.held;
    if (held) {
      showGraphics();
      sayValues(...bilingual("In pausa", "held"), ": ");
    }
  });
  document.addEventListener("vorti:step", () => { sayValuesNext = true; });
  document.addEventListener("vorti:ended", ({ detail }) => {
    showGraphics();
    say(detail.text);
  });
})();
