// The panel beside the picture: the presets, the animation's controls (pause, one step, the speed, full
// screen, save the picture), the field's analysis with the tip's path, and what the questions accept. It talks
// to the program's module through the exported functions and the Module hooks listed in
// hosts/web/web_host.h, and to the page through window.vortiScreen (page.js); it runs after page.js has made
// window.Module, before the module starts. It tells screen_text.js of the field through events on document
// (CustomEvent, in detail): vorti:field-start {summary} when a field starts, with what it does in words;
// vorti:field-end; vorti:hold {held} when the field is held or let go; vorti:step for one step more.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const Module = window.Module;
  const screen = window.vortiScreen;
  const canvas = $("screen");
  const query = new URLSearchParams(window.location.search);

  // The module's functions are there once it has loaded, and mean nothing after the program has ended.
  function call(name, ...args) {
    const f = Module["_" + name];
    if (typeof f !== "function" || document.body.dataset.state === "ended") return undefined;
    return f(...args);
  }
  // Back to the screen after a click with the mouse or a tap, so that typing goes on there; a control used
  // from the keyboard (a click with no pointer) keeps the focus, as on any page.
  const refocus = (event) => {
    if (event.detail > 0) canvas.focus({ preventScroll: true });
  };
  const tell = (name, detail) => document.dispatchEvent(new CustomEvent("vorti:" + name, { detail }));

  // ----- Presets: each starts the page again with its coils, the address naming it.
  Module.onPresets = (json) => {
    const box = $("preset-buttons");
    box.replaceChildren();
    for (const preset of JSON.parse(json)) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = preset.name;
      button.lang = "en";
      button.title = preset.description + " (" + preset.coils + ")";
      button.setAttribute("aria-pressed", String(query.get("preset") === preset.name));
      button.addEventListener("click", () => {
        // A new page, not the old one's module started again: nothing of the last run stays behind.
        const address = new URL(window.location.href);
        address.searchParams.delete("coils");
        address.searchParams.set("preset", preset.name);
        window.location.assign(address);
      });
      box.append(button);
    }
  };

  // ----- Pause, one step, speed.
  const pause = $("pause"), step = $("step");
  let held = false;
  function showHold() {
    pause.replaceChildren(...(held ? ["Continua ", english("(go on)")] : ["Pausa ", english("(pause)")]));
    pause.setAttribute("aria-pressed", String(held));
    step.disabled = !held;
  }
  function english(text) {
    const span = document.createElement("span");
    span.className = "en";
    span.lang = "en";
    span.textContent = text;
    return span;
  }
  pause.addEventListener("click", (event) => {
    held = call("vorti_set_paused", held ? 0 : 1) === 1;
    showHold();
    tell("hold", { held });
    refocus(event);
  });
  step.addEventListener("click", (event) => {
    call("vorti_step");
    tell("step");
    refocus(event);
  });

  // Steps per second: those of the module's list (the window's wheel steps them too), then 0, as fast as the
  // browser lets it; ?rate's value joins them when it is not one of them. The slider waits for the module.
  const speeds = [];
  const asked = query.get("rate");
  let rate = asked !== null && /^[0-9]+$/.test(asked) ? Number(asked) : 60;
  const speed = $("speed"), speedValue = $("speed-value");
  speed.disabled = true;
  function showSpeed() {
    speedValue.replaceChildren(...(rate === 0 ? ["max"] : [String(rate)]));
    // Read out as the speed, not as the slider's position among them.
    speed.setAttribute("aria-valuetext", rate === 0 ? "massima (as fast as it can)" : rate + " passi al secondo");
  }
  function takeSpeeds() {
    for (let i = 0, s; (s = call("vorti_step_rate", i)) >= 0; i++) speeds.push(s);
    if (!speeds.includes(rate)) {
      speeds.splice(speeds.findIndex((s) => s === 0 || s > rate), 0, rate);
    }
    speed.max = String(speeds.length - 1);
    speed.value = String(speeds.indexOf(rate));
    speed.disabled = false;
  }
  Module.onRuntimeInitialized = takeSpeeds;
  speed.addEventListener("input", () => {
    rate = speeds[Number(speed.value)];
    showSpeed();
    call("vorti_set_rate", rate);
    // The address keeps the speed, for a link or a start again.
    const address = new URL(window.location.href);
    address.searchParams.set("rate", String(rate));
    window.history.replaceState(null, "", address);
  });
  // Let go of with the mouse or a finger; the arrow keys keep it.
  speed.addEventListener("pointerup", () => canvas.focus({ preventScroll: true }));
  showSpeed();

  // ----- Full screen: the whole page, so that the panel stays at hand.
  const full = $("full-screen");
  if (!document.fullscreenEnabled) {
    full.disabled = true;
    full.title = "Questo browser non lo permette (this browser does not allow it)";
  }
  full.addEventListener("click", (event) => {
    const done = document.fullscreenElement ? document.exitFullscreen()
                                            : document.documentElement.requestFullscreen();
    done.catch((error) => console.warn("vortimagnetic: full screen: " + error)).finally(() => refocus(event));
  });
  document.addEventListener("fullscreenchange", () => {
    full.replaceChildren(...(document.fullscreenElement ? ["Esci dallo schermo intero ", english("(leave)")]
                                                        : ["Schermo intero ", english("(full screen)")]));
    screen.fit();
  });

  // ----- Save picture: 640 x 480 as a PNG, named after the scenario and the step.
  let scenario = null;
  let stepShown = -1;
  $("save").addEventListener("click", (event) => {
    const out = document.createElement("canvas");
    out.width = 640;
    out.height = 480;
    const context = out.getContext("2d", { alpha: false });
    // The text screen's 400 rows stretched to 480 as the canvas shows them: by whole rows.
    context.imageSmoothingEnabled = false;
    context.drawImage(screen.picture, 0, 0, 640, 480);
    let name = "vortimagnetic-text-screen.png";
    if (stepShown >= 0) name = "vortimagnetic-" + (scenario ? scenario + "-" : "") + "step-" + stepShown + ".png";
    out.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
    }, "image/png");
    refocus(event);
  });

  // ----- The field's analysis (classroom/pass.h's PassJson) and the tip moving on its path. The rows and the
  // notes, their words in Italian and English, come with the pass: the panel only lays them out.
  const number = (x) => String(Number(x.toPrecision(6)));
  // Italian, and the English beside it where it says something else.
  function words([it, en]) {
    return it === en ? [it] : [it + " ", english("(" + en + ")")];
  }

  let pass = null;  // the pass's JSON
  let inEnglish = false;  // the language of the notes and the questions
  let tip = null;   // [x, y] in A/m
  let time = NaN;
  function showAnalysis() {
    const rows = $("a-values");
    if (!pass) {
      rows.replaceChildren(Object.assign(document.createElement("p"), { textContent: "—" }));
      showNotes();
      return;
    }
    rows.replaceChildren(...pass.readouts.map((r) => {
      const row = document.createElement("p");
      const value = document.createElement("b");
      value.id = "a-" + r.key.replaceAll("_", "-");
      value.append(...words(r.value));
      row.append(...words(r.label), ": ", value);
      return row;
    }));
    showNotes();
  }
  // A note is a sentence or two: in one language at a time, the questions' (English one click away).
  function showNotes() {
    $("a-notes").replaceChildren(...(pass?.notes ?? []).map(([it, en]) => {
      const p = document.createElement("p");
      p.className = "note";
      p.lang = inEnglish ? "en" : "it";
      p.textContent = inEnglish ? en : it;
      return p;
    }));
  }
  // What the field does, in words for a screen reader: the panel's rows that say it (its kind and sense,
  // its magnitude, its speed), then the notes, in the panel's words.
  function fieldSummary() {
    const said = ([it, en]) => (it === en ? it : it + " (" + en + ")");
    const rows = (pass?.readouts ?? []).filter((r) => ["kind", "rotation", "magnitude", "speed"].includes(r.key))
                     .map((r) => said(r.label) + ": " + said(r.value));
    const notes = (pass?.notes ?? []).map(([it, en]) => (inEnglish ? en : it));
    // Sentences, each with its full stop.
    return [rows.join("; "), ...notes].filter((part) => part !== "")
        .map((part) => (/[.!?]$/.test(part) ? part : part + ".")).join(" ");
  }

  function showStep() {
    const shown = $("a-step");
    if (!shown) return;
    shown.replaceChildren(stepShown < 0 ? "—"
                                        : stepShown + (Number.isFinite(time) ? ", t = " + number(time) + " s" : ""));
  }

  const drawing = $("tip-path");
  const path = document.createElement("canvas");  // the axes and the path, drawn once a pass
  let scale = 1;  // drawing pixels per A/m
  let drawAsked = false;
  function sizeDrawing() {
    const ratio = window.devicePixelRatio || 1;
    const side = Math.round(drawing.clientWidth * ratio) || 128;
    if (drawing.width !== side) drawing.width = drawing.height = side;
    path.width = path.height = side;
    const c = path.getContext("2d");
    c.fillStyle = "#000";
    c.fillRect(0, 0, side, side);
    c.strokeStyle = "#555";
    c.lineWidth = 1;
    c.beginPath();
    c.moveTo(side / 2, 0);
    c.lineTo(side / 2, side);
    c.moveTo(0, side / 2);
    c.lineTo(side, side / 2);
    c.stroke();
    const points = pass?.path;
    if (!points || points.length === 0) {
      c.fillStyle = "#888";
      c.font = Math.round(side / 6) + "px system-ui, sans-serif";
      c.textAlign = "center";
      c.fillText("—", side / 2, side / 2 - side / 12);
      return;
    }
    let largest = 0;
    for (const [x, y] of points) largest = Math.max(largest, Math.hypot(x, y));
    scale = largest > 0 ? side * 0.45 / largest : 1;
    c.strokeStyle = "#5555ff";
    c.lineWidth = Math.max(1, side / 128);
    c.beginPath();
    points.forEach(([x, y], i) => {
      const px = side / 2 + x * scale, py = side / 2 - y * scale;
      if (i === 0) c.moveTo(px, py);
      else c.lineTo(px, py);
    });
    c.stroke();
  }
  function draw() {
    drawAsked = false;
    showStep();
    const c = drawing.getContext("2d");
    c.drawImage(path, 0, 0);
    if (!tip || !pass?.path) return;
    const side = drawing.width;
    const x = side / 2 + tip[0] * scale, y = side / 2 - tip[1] * scale;
    c.strokeStyle = "#fff";
    c.lineWidth = Math.max(1, side / 96);
    c.beginPath();
    c.moveTo(side / 2, side / 2);
    c.lineTo(x, y);
    c.stroke();
    c.fillStyle = "#ffff55";
    c.beginPath();
    c.arc(x, y, Math.max(2, side / 40), 0, 2 * Math.PI);
    c.fill();
  }
  function askDraw() {
    if (drawAsked) return;
    drawAsked = true;
    requestAnimationFrame(draw);
  }
  window.addEventListener("resize", () => {
    sizeDrawing();
    askDraw();
  });

  Module.onAnimation = (json) => {
    pass = JSON.parse(json);
    scenario = pass.scenario;
    tip = null;
    held = false;
    pause.disabled = false;
    showHold();
    showAnalysis();
    sizeDrawing();
    askDraw();
    tell("field-start", { summary: fieldSummary() });
  };
  // numbers: all of the step's, named by pass.step_numbers, for a view that draws more than the tip.
  Module.onStep = (index, t, x, y, numbers) => {
    stepShown = index;
    time = t;
    tip = Number.isFinite(x) && Number.isFinite(y) ? [x, y] : null;
    askDraw();
  };
  Module.onAnimationEnd = () => {
    stepShown = -1;
    time = NaN;
    tip = null;
    held = false;
    showHold();
    pause.disabled = true;
    askDraw();
    tell("field-end");
  };

  // ----- What the questions accept (and the notes say), in Italian, English one click away.
  const language = $("help-language");
  language.addEventListener("click", (event) => {
    inEnglish = language.getAttribute("aria-pressed") !== "true";
    showNotes();
    language.setAttribute("aria-pressed", String(inEnglish));
    language.textContent = inEnglish ? "Italiano" : "English";
    language.lang = inEnglish ? "it" : "en";
    document.querySelector('#questions ul[lang="it"]').hidden = inEnglish;
    document.querySelector('#questions ul[lang="en"]').hidden = !inEnglish;
    refocus(event);
  });

  showHold();
  showAnalysis();
  sizeDrawing();
  draw();
})();
