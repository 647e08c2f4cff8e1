// The panel beside the picture: the presets, the coil editor, the animation's controls (pause, one step, the
// speed, full screen, save the picture), the explorer view with the machine, the field's analysis, and what
// the questions accept. It talks to the program's module through the exported functions and the Module hooks
// listed in hosts/web/web_host.h, and to the page through window.vortiScreen (page.js); it runs after page.js
// has made window.Module, before the module starts. It draws and wires controls: every number and word of the
// field comes from the module. It tells screen_text.js of the field through events on document (CustomEvent,
// in detail): vorti:field-start {summary} when a field starts, with what it does in words; vorti:field-end;
// vorti:hold {held} when the field is held or let go; vorti:step for one step more.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const Module = window.Module;
  const screen = window.vortiScreen;
  const word = screen.word;  // word(key), a word of the panels' table (page.js's), [Italian, English]
  const canvas = $("screen");
  const query = new URLSearchParams(window.location.search);

  let ready = false;  // the module's runtime is up: its functions may be called
  // The module's functions are there once it has loaded, and mean nothing after the program has ended.
  function call(name, ...args) {
    const f = Module["_" + name];
    if (typeof f !== "function" || document.body.dataset.state === "ended") return undefined;
    return f(...args);
  }
  // The app's functions that take text: each text as UTF-8 in the module's memory, a pointer and a length;
  // a reply of JSON read back up to its NUL.
  const encoder = new TextEncoder(), decoder = new TextDecoder();
  function ask(name, json, ...texts) {
    if (!ready || document.body.dataset.state === "ended") return undefined;
    const given = texts.map((text) => {
      const bytes = encoder.encode(text);
      const at = Module._malloc(bytes.length + 1);
      Module.HEAPU8.set(bytes, at);
      return [at, bytes.length];
    });
    try {
      const reply = Module["_" + name](...given.flat());
      if (!json) return reply;
      const heap = Module.HEAPU8;
      return JSON.parse(decoder.decode(heap.subarray(reply, heap.indexOf(0, reply))));
    } finally {
      for (const [at] of given) Module._free(at);
    }
  }
  // Back to the screen after a click with the mouse or a tap, so that typing goes on there; a control used
  // from the keyboard (a click with no pointer) keeps the focus, as on any page.
  const refocus = (event) => {
    if (event.detail > 0) canvas.focus({ preventScroll: true });
  };
  const tell = (name, detail) => document.dispatchEvent(new CustomEvent("vorti:" + name, { detail }));
  const english = screen.english;
  // Italian, and the English beside it where it says something else: as the page's nodes, or as one text (a
  // title, what a screen reader is told).
  function words([it, en]) {
    return it === en ? [it] : [it + " ", english("(" + en + ")")];
  }
  const said = ([it, en]) => (it === en ? it : it + " (" + en + ")");
  const number = (x) => String(Number(x.toPrecision(6)));

  // The address of a field: ?preset=NAME or ?coils=LIST, the page's other options kept. The list's commas
  // and semicolons stay readable: the query reads them back as they are.
  function addressOf(target) {
    const address = new URL(window.location.href);
    address.searchParams.delete("preset");
    address.searchParams.delete("coils");
    if (target.preset) address.searchParams.set("preset", target.preset);
    else address.searchParams.set("coils", target.coils);
    address.search = address.searchParams.toString().replaceAll("%2C", ",").replaceAll("%3B", ";");
    return address;
  }

  // ----- The coil editor: 2 or 3 coils, each value a field with the common range on a slider below it; the
  // values, their ranges and the words are the module's (vorti_editor), the editor made once it runs.
  const fields = [];   // fields[coil][value], coil from 0
  const sliders = [];
  const third = $("third-coil");
  const editorError = $("editor-error");
  // A coil's values follow each other for the keyboard and a screen reader (a group each), where the eye sees
  // them in a column: each cell placed on the grid by its row and column.
  function makeEditor(table) {
    const grid = $("coil-grid");
    const cell = (className, row, column, ...children) => {
      const div = document.createElement("div");
      div.className = className;
      div.style.gridArea = row + " / " + column;
      div.append(...children);
      return div;
    };
    table.values.forEach((value, v) => {
      const head = cell("value-head", v + 2, 1, value.label[0] + " [" + value.unit + "] ",
                        english("(" + value.label[1] + ")"));
      head.id = "value-" + v + "-head";
      grid.append(head);
    });
    for (let k = 0; k < 3; k++) {
      const coil = document.createElement("div");
      coil.className = "coil coil-" + (k + 1);
      coil.setAttribute("role", "group");
      coil.setAttribute("aria-labelledby", "coil-" + (k + 1) + "-head");
      const head = cell("coil-head", 1, k + 2, ...words(table.coil.map((word) => word + " " + (k + 1))));
      head.id = "coil-" + (k + 1) + "-head";
      coil.append(head);
      table.values.forEach((value, v) => {
        const field = document.createElement("input");
        // A phone's decimal keypad has no minus sign.
        Object.assign(field, { type: "text", id: "coil-" + (k + 1) + "-value-" + v, autocomplete: "off",
                               spellcheck: false, inputMode: value.negative ? "text" : "decimal" });
        const slider = document.createElement("input");
        Object.assign(slider, { type: "range", id: field.id + "-slider", min: value.min, max: value.max,
                                step: value.step });
        for (const control of [field, slider])
          control.setAttribute("aria-labelledby", "coil-" + (k + 1) + "-head value-" + v + "-head");
        field.addEventListener("input", () => {
          showSlider(k, v);
          check();
        });
        slider.addEventListener("input", () => {
          field.value = slider.value;
          check();
        });
        // Let go (or moved by a key): the change applies.
        slider.addEventListener("change", apply);
        (fields[k] ??= [])[v] = field;
        (sliders[k] ??= [])[v] = slider;
        coil.append(cell("value", v + 2, k + 2, field, slider));
      });
      grid.append(coil);
    }
    $("apply").replaceChildren(...words(table.apply));
    showThird();
  }
  // The slider follows its field where the field holds a number of its range; elsewhere (a refused value,
  // which the browser would put at an end of the range) it stays on the last one it showed.
  function showSlider(k, v) {
    const slider = sliders[k][v], text = fields[k][v].value, x = Number(text);
    if (text.trim() !== "" && x >= Number(slider.min) && x <= Number(slider.max)) slider.value = String(x);
  }
  function showThird() {
    if (fields.length === 0) return;
    for (const control of [...fields[2], ...sliders[2]]) control.disabled = !third.checked;
    $("coil-grid").classList.toggle("two-coils", !third.checked);
  }
  third.addEventListener("change", () => {
    showThird();
    check();
  });
  // A coil list into the fields; a third coil that the list lacks keeps its values for the switch.
  function fill(list) {
    const coils = list.split(";").map((coil) => coil.split(","));
    coils.forEach((values, k) => values.forEach((text, v) => {
      if (fields[k]?.[v]) {
        fields[k][v].value = text;
        showSlider(k, v);
      }
    }));
    third.checked = coils.length === 3;
    showThird();
    check();
  }
  // The fields' answers as vorti_check_coils takes them.
  function answers() {
    const count = third.checked ? 3 : 2;
    return fields.slice(0, count).flat().map((field) => field.value + "\n").join("");
  }
  // Marks the field that the dialog would refuse, and says why; gives the module's verdict (none before the
  // module runs).
  function check() {
    const verdict = ask("vorti_check_coils", true, answers());
    for (const field of fields.flat()) {
      field.removeAttribute("aria-invalid");
      field.removeAttribute("aria-describedby");
    }
    editorError.replaceChildren();
    if (!verdict?.refusal) return verdict;
    const { coil, value } = verdict.refusal;
    const field = coil > 0 && value >= 0 ? fields[coil - 1][value] : null;
    if (field) {
      field.setAttribute("aria-invalid", "true");
      field.setAttribute("aria-describedby", "editor-error");
    }
    editorError.append(...words(verdict.refusal.words));
    return verdict;
  }

  // ----- Restarting the field: a key stops the one that turns, and the dialog's answers are typed.
  let restarting = false;  // typed, its animation not yet begun
  let waiting = null;      // the newest change asked meanwhile: it follows once the restart has begun
  let appliedAt = NaN;     // performance.now() of the change whose first step is awaited
  let fromEditor = false;  // the pass that runs is the editor's (or the address's): the fields hold it
  function restart(target, push) {
    if (restarting) {
      waiting = { target, push };
      return;
    }
    appliedAt = performance.now();
    if (ask("vorti_restart", false, target.coils) === 1) {
      restarting = true;
      if (push) window.history.pushState({ vorti: target }, "", addressOf(target));
      return;
    }
    // No field turns (the dialog is being typed, or the program has ended): a new page.
    if (push) window.location.assign(addressOf(target));
    else window.location.reload();
  }
  function apply(event) {
    event?.preventDefault();
    if (fields.length === 0) return;  // the module has not yet made the editor
    const verdict = check();
    if (!verdict) {
      // No program to ask (it has ended, or not yet begun): the new page's own start checks the coils.
      const count = third.checked ? 3 : 2;
      const coils = fields.slice(0, count).map((coil) => coil.map((field) => field.value).join(",")).join(";");
      window.location.assign(addressOf({ coils }));
      return;
    }
    if (verdict.refusal) {
      const { coil, value } = verdict.refusal;
      if (coil > 0 && value >= 0) fields[coil - 1][value].focus();
      return;
    }
    restart({ coils: verdict.list }, true);
  }
  $("editor").addEventListener("submit", apply);
  // Back and Forward: the field of that entry, again in place.
  window.addEventListener("popstate", (event) => {
    const target = event.state?.vorti;
    if (!target) {
      window.location.reload();
      return;
    }
    fill(target.coils);
    restart(target, false);
  });

  // ----- Presets: each fills the editor and starts its field, the address naming it.
  let presets = [];
  const presetDescription = $("preset-description");
  function showPresets(scenario) {
    for (const button of $("preset-buttons").children)
      button.setAttribute("aria-pressed", String(button.dataset.name === scenario));
    const shown = presets.find((preset) => preset.name === scenario);
    presetDescription.replaceChildren(...(shown ? words(shown.words) : []));
  }
  Module.onPresets = (json) => {
    presets = JSON.parse(json);
    const box = $("preset-buttons");
    box.replaceChildren();
    for (const preset of presets) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = preset.name;
      button.lang = "en";
      button.dataset.name = preset.name;
      button.title = preset.words[0] + " (" + preset.coils + ")";
      button.addEventListener("click", (event) => {
        fill(preset.coils);
        restart({ coils: preset.coils, preset: preset.name }, true);
        refocus(event);
      });
      box.append(button);
    }
    showPresets(query.get("preset"));
    const asked = presets.find((preset) => preset.name === query.get("preset"))?.coils ?? query.get("coils");
    fromEditor = asked !== null;
    // The first preset's three coils first, for the third coil's switch to find values of its own.
    fill(presets[0].coils);
    if (asked !== null) fill(asked);
  };

  // ----- Pause, one step, speed.
  const pause = $("pause"), step = $("step");
  let held = false;
  function showHold() {
    pause.replaceChildren(...words(word(held ? "go_on" : "pause")));
    pause.setAttribute("aria-pressed", String(held));
    step.disabled = !held;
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
    speedValue.replaceChildren(rate === 0 ? word("speed.max")[0] : String(rate));
    // Read out as the speed, not as the slider's position among them.
    speed.setAttribute("aria-valuetext",
                       rate === 0 ? said(word("speed.max_said")) : rate + " " + word("speed.steps_said")[0]);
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
  Module.onRuntimeInitialized = () => {
    ready = true;
    makeEditor(ask("vorti_editor", true));
    takeSpeeds();
    check();
  };
  // The address keeps what the panel changes, for a link or a start again.
  function keep(name, value) {
    const address = new URL(window.location.href);
    address.searchParams.set(name, value);
    window.history.replaceState(window.history.state, "", address);
  }
  speed.addEventListener("input", () => {
    rate = speeds[Number(speed.value)];
    showSpeed();
    call("vorti_set_rate", rate);
    keep("rate", String(rate));
  });
  // Let go of with the mouse or a finger; the arrow keys keep it.
  speed.addEventListener("pointerup", () => canvas.focus({ preventScroll: true }));
  showSpeed();

  // ----- Full screen: the whole page, so that the panel stays at hand.
  const full = $("full-screen");
  if (!document.fullscreenEnabled) {
    full.disabled = true;
    full.title = said(word("full_screen.not_allowed"));
  }
  full.addEventListener("click", (event) => {
    const done = document.fullscreenElement ? document.exitFullscreen()
                                            : document.documentElement.requestFullscreen();
    done.catch((error) => console.warn("vortimagnetic: full screen: " + error)).finally(() => refocus(event));
  });
  document.addEventListener("fullscreenchange", () => {
    full.replaceChildren(...words(word(document.fullscreenElement ? "leave_full_screen" : "full_screen")));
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

  // ----- The field's analysis (classroom/pass.h's PassJson). The rows and the notes, their words in Italian
  // and English, come with the pass: the panel only lays them out.
  let pass = null;        // the pass's JSON
  let at = {};            // the index of each step number, by its name
  let numbers = null;     // the step's numbers
  let inEnglish = false;  // the language of the notes and the questions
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
  function note(element, pair) {
    element.replaceChildren(...(pair ? [inEnglish ? pair[1] : pair[0]] : []));
    element.lang = inEnglish ? "en" : "it";
  }
  function showNotes() {
    $("a-notes").replaceChildren(...(pass?.notes ?? []).map((pair) => {
      const p = document.createElement("p");
      p.className = "note";
      note(p, pair);
      return p;
    }));
    showExplorerNotes();
  }
  // What the field does, in words for a screen reader: the panel's rows that say it (its kind and sense,
  // its magnitude, its speed), then the notes, in the panel's words.
  function fieldSummary() {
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

  // ----- The explorer: the coils' axes and vectors, the resultant and its path, to scale; H+ and H- on
  // their circles; the same seen from the frame turning with H+; the machine's poles and rotor.
  const explorer = $("explorer");
  const machineDrawing = $("machine-drawing");
  const showRotating = $("show-rotating"), showFrame = $("show-frame"), showMachine = $("show-machine");
  const kCoilColours = ["#ffff55", "#ff5555", "#55ff55"];  // the program's h1, h2, h3, light for contrast
  const kForward = "#55ffff", kBackward = "#ff55ff", kPath = "#5555ff", kResultant = "#ffffff";
  const value = (name) => (numbers && name in at ? numbers[at[name]] : NaN);
  const vector = (name) => [value(name + "_x_a_m"), value(name + "_y_a_m")];
  let drawAsked = false;

  function sized(drawing) {
    const ratio = window.devicePixelRatio || 1;
    const side = Math.round(drawing.clientWidth * ratio) || drawing.width;
    if (drawing.width !== side) drawing.width = drawing.height = side;
    const c = drawing.getContext("2d");
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.fillStyle = "#000";
    c.fillRect(0, 0, side, side);
    return [c, side];
  }
  function arrow(c, from, to, colour, width) {
    const [x0, y0] = from, [x1, y1] = to;
    const length = Math.hypot(x1 - x0, y1 - y0);
    c.strokeStyle = c.fillStyle = colour;
    c.lineWidth = width;
    c.beginPath();
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
    c.stroke();
    if (length < width * 3) return;
    const head = Math.min(length / 3, width * 4), angle = Math.atan2(y1 - y0, x1 - x0);
    c.beginPath();
    c.moveTo(x1, y1);
    c.lineTo(x1 - head * Math.cos(angle - 0.4), y1 - head * Math.sin(angle - 0.4));
    c.lineTo(x1 - head * Math.cos(angle + 0.4), y1 - head * Math.sin(angle + 0.4));
    c.closePath();
    c.fill();
  }
  function drawVectors() {
    const [c, side] = sized(explorer);
    const middle = side / 2;
    c.strokeStyle = "#555";
    c.lineWidth = 1;
    c.beginPath();
    c.moveTo(middle, 0);
    c.lineTo(middle, side);
    c.moveTo(0, middle);
    c.lineTo(side, middle);
    c.stroke();
    if (!pass) {
      c.fillStyle = "#888";
      c.font = Math.round(side / 6) + "px system-ui, sans-serif";
      c.textAlign = "center";
      c.fillText("—", middle, middle - side / 12);
      return;
    }
    const e = pass.explorer;
    const largest = Math.max(e.largest_a_m, e.largest_coil_a_m);
    const scale = largest > 0 ? side * 0.45 / largest : 1;  // pixels per A/m
    // Seen from the frame turning with H+, everything is turned back by the frame's angle.
    const frame = showFrame.checked && e.frame_path ? value("frame_deg") * Math.PI / 180 : 0;
    const turned = ([x, y]) => {
      const cos = Math.cos(frame), sin = Math.sin(frame);
      return [x * cos + y * sin, -x * sin + y * cos];
    };
    const place = (v) => {
      const [x, y] = turned(v);
      return [middle + x * scale, middle - y * scale];
    };
    const line = Math.max(1, side / 180);
    c.setLineDash([line * 3, line * 3]);
    e.coil_axes.forEach((axis, k) => {
      const far = side / scale;
      c.strokeStyle = kCoilColours[k] + "80";
      c.lineWidth = line;
      c.beginPath();
      c.moveTo(...place([-axis[0] * far, -axis[1] * far]));
      c.lineTo(...place([axis[0] * far, axis[1] * far]));
      c.stroke();
    });
    c.setLineDash([]);
    // The path seen from the frame is the model's own: it is not the path turned.
    const path = showFrame.checked && e.frame_path ? e.frame_path : pass.path;
    c.strokeStyle = kPath;
    c.lineWidth = line * 1.5;
    c.beginPath();
    path.forEach(([x, y], i) => {
      const px = middle + x * scale, py = middle - y * scale;
      if (i === 0) c.moveTo(px, py);
      else c.lineTo(px, py);
    });
    c.stroke();
    if (!numbers) return;
    const origin = [middle, middle];
    e.coil_axes.forEach((axis, k) => {
      const v = vector("coil_" + (k + 1));
      if (Number.isFinite(v[0])) arrow(c, origin, place(v), kCoilColours[k], line * 2);
    });
    const forward = vector("forward"), backward = vector("backward");
    if (showRotating.checked && Number.isFinite(forward[0])) {
      const tip = place(forward);
      c.setLineDash([line * 2, line * 3]);
      c.lineWidth = line;
      c.strokeStyle = kForward;
      c.beginPath();
      c.arc(middle, middle, Math.hypot(...forward) * scale, 0, 2 * Math.PI);
      c.stroke();
      c.strokeStyle = kBackward;
      c.beginPath();
      c.arc(tip[0], tip[1], Math.hypot(...backward) * scale, 0, 2 * Math.PI);
      c.stroke();
      c.setLineDash([]);
      arrow(c, origin, tip, kForward, line * 2.5);
      arrow(c, tip, place([forward[0] + backward[0], forward[1] + backward[1]]), kBackward, line * 2.5);
    }
    const resultant = vector("resultant");
    if (Number.isFinite(resultant[0])) {
      arrow(c, origin, place(resultant), kResultant, line * 3);
      c.beginPath();
      c.arc(...place(resultant), line * 3, 0, 2 * Math.PI);
      c.fill();
    }
  }
  function drawMachine() {
    if (!showMachine.checked) return;
    const [c, side] = sized(machineDrawing);
    const middle = side / 2, outer = side * 0.48, bore = side * 0.36, rotor = side * 0.3;
    c.fillStyle = "#444";
    c.beginPath();
    c.arc(middle, middle, outer, 0, 2 * Math.PI);
    c.arc(middle, middle, bore, 0, 2 * Math.PI, true);
    c.fill();
    const e = pass?.explorer;
    const north = value("field_north_deg");
    if (e?.field_poles && Number.isFinite(north)) {
      // 2p poles round the bore, N and S by turns, where the field points out of the rotor and back.
      const p = e.pole_pairs, half = Math.min(0.7 * Math.PI / (2 * p), 0.45);
      c.font = "bold " + Math.round(side / 14) + "px system-ui, sans-serif";
      c.textAlign = "center";
      c.textBaseline = "middle";
      for (let k = 0; k < 2 * p; k++) {
        const angle = (north + k * 180 / p) * Math.PI / 180;
        c.fillStyle = k % 2 === 0 ? "#ff5555" : "#5599ff";
        c.beginPath();
        c.arc(middle, middle, outer - (outer - bore) * 0.15, -angle - half, -angle + half);
        c.arc(middle, middle, bore, -angle + half, -angle - half, true);
        c.fill();
        if (p > 6) continue;
        const r = (outer + bore) / 2;
        c.fillStyle = "#000";
        c.fillText(k % 2 === 0 ? "N" : "S", middle + r * Math.cos(angle), middle - r * Math.sin(angle));
      }
    }
    const mark = value("rotor_deg");
    if (e?.rotor && Number.isFinite(mark)) {
      c.fillStyle = "#2a2a2a";
      c.strokeStyle = "#888";
      c.lineWidth = Math.max(1, side / 160);
      c.beginPath();
      c.arc(middle, middle, rotor, 0, 2 * Math.PI);
      c.fill();
      c.stroke();
      const angle = mark * Math.PI / 180;
      arrow(c, [middle, middle], [middle + rotor * 0.92 * Math.cos(angle), middle - rotor * 0.92 * Math.sin(angle)],
            "#ffff55", Math.max(2, side / 60));
    }
  }
  const explorerSection = $("explorer-section");
  function draw() {
    drawAsked = false;
    showStep();
    // Folded away, the explorer is not drawn.
    if (!explorerSection.open) return;
    drawVectors();
    drawMachine();
  }
  function askDraw() {
    if (drawAsked) return;
    drawAsked = true;
    requestAnimationFrame(draw);
  }
  window.addEventListener("resize", askDraw);

  function legend() {
    const items = [];
    const item = (colour, label) => {
      const li = document.createElement("li");
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = colour;
      li.append(swatch, ...words(label));
      items.push(li);
    };
    (pass?.explorer.coil_axes ?? []).forEach((_, k) => {
      const h = "h" + (k + 1) + ", ";
      item(kCoilColours[k], word("legend.coil").map((coil) => h + coil + " " + (k + 1)));
    });
    item(kResultant, word("legend.resultant"));
    item(kPath, word("legend.path"));
    if (showRotating.checked && pass?.explorer.rotating_fields) {
      item(kForward, word("legend.forward"));
      item(kBackward, word("legend.backward"));
    }
    $("explorer-legend").replaceChildren(...items);
  }
  function showExplorerNotes() {
    const e = pass?.explorer;
    note($("explorer-note"), (showRotating.checked || showFrame.checked) ? e?.rotating_fields_note : null);
    note($("machine-note"), e?.machine_note);
  }
  // The machine's numbers: n_s = 60 f / p, n = (1 - s) n_s, s and the rotor's frequency s f.
  function showMachineValues() {
    const a = pass?.analysis;
    const rows = [];
    if (a && a.synchronous_rpm !== null) {
      const rpm = " " + word("unit.rpm")[0];
      for (const [label, text] of [
        [word("machine.synchronous_speed"), number(a.synchronous_rpm) + rpm],
        [word("machine.rotor_speed"), number(a.rotor_rpm) + rpm],
        [word("machine.slip"), number(a.slip)],
        [word("machine.rotor_frequency"), number(a.rotor_frequency_hz) + " Hz"],
      ]) {
        const dt = document.createElement("dt"), dd = document.createElement("dd");
        dt.append(...words(label));
        dd.textContent = text;
        rows.push(dt, dd);
      }
    }
    $("machine-values").replaceChildren(...rows);
  }
  function showExplorer() {
    $("machine").hidden = !showMachine.checked;
    legend();
    showExplorerNotes();
    showMachineValues();
    askDraw();
  }
  for (const toggle of [showRotating, showFrame, showMachine]) toggle.addEventListener("change", showExplorer);
  // The editor and the explorer stay unfolded, or folded, for the pages that follow.
  for (const fold of [$("editor-section"), explorerSection]) {
    fold.open = screen.settings.get(fold.id) === "open";
    fold.addEventListener("toggle", () => {
      screen.settings.set(fold.id, fold.open ? "open" : "closed");
      askDraw();
    });
  }

  // ----- The machine's pole pairs and slip: fields, with sliders for the common range.
  const polePairs = $("pole-pairs"), slip = $("slip");
  const polePairsSlider = $("pole-pairs-slider"), slipSlider = $("slip-slider");
  const machineError = $("machine-error");
  polePairs.value = query.get("pole-pairs") ?? "1";
  slip.value = query.get("slip") ?? "0";
  function setMachine() {
    for (const [field, slider] of [[polePairs, polePairsSlider], [slip, slipSlider]]) {
      field.removeAttribute("aria-invalid");
      if (field.value.trim() !== "" && Number.isFinite(Number(field.value))) slider.value = field.value;
    }
    machineError.replaceChildren();
    const verdict = ask("vorti_set_machine", true, polePairs.value, slip.value);
    if (!verdict) return;
    if (verdict.refusal) {
      (verdict.refusal.value === "pole_pairs" ? polePairs : slip).setAttribute("aria-invalid", "true");
      machineError.append(...words(verdict.refusal.words));
      return;
    }
    keep("pole-pairs", polePairs.value);
    keep("slip", slip.value);
  }
  polePairsSlider.value = polePairs.value;
  slipSlider.value = slip.value;
  for (const [field, slider] of [[polePairs, polePairsSlider], [slip, slipSlider]]) {
    field.addEventListener("input", setMachine);
    slider.addEventListener("input", () => {
      field.value = slider.value;
      setMachine();
    });
  }

  Module.onAnimation = (json) => {
    pass = JSON.parse(json);
    at = Object.fromEntries(pass.step_numbers.map((name, i) => [name, i]));
    numbers = null;
    scenario = pass.scenario;
    held = false;
    pause.disabled = false;
    showHold();
    showAnalysis();
    showPresets(scenario);
    // A pass typed in the dialog by hand: the editor shows it, ready to be changed.
    if (!restarting && !fromEditor) fill(pass.coils);
    fromEditor = false;
    // The page's first field: its entry in the history, for Back to come to it again.
    if (!window.history.state?.vorti) window.history.replaceState({ vorti: { coils: pass.coils } }, "");
    if (restarting) {
      restarting = false;
      const next = waiting;
      waiting = null;
      if (next) restart(next.target, next.push);
    }
    showExplorer();
    tell("field-start", { summary: fieldSummary() });
  };
  Module.onMachine = (json) => {
    pass = JSON.parse(json);
    showAnalysis();
    showExplorer();
  };
  Module.onStep = (index, t, x, y, all) => {
    stepShown = index;
    time = t;
    numbers = all;
    // From the change applied to the first step of its field.
    if (!restarting && Number.isFinite(appliedAt)) {
      window.vortiApplied = { ms: performance.now() - appliedAt, coils: pass.coils };
      appliedAt = NaN;
    }
    askDraw();
  };
  Module.onAnimationEnd = () => {
    stepShown = -1;
    time = NaN;
    numbers = null;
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
    language.textContent = word("language")[inEnglish ? 0 : 1];
    language.lang = inEnglish ? "it" : "en";
    document.querySelector('#questions ul[lang="it"]').hidden = inEnglish;
    document.querySelector('#questions ul[lang="en"]').hidden = !inEnglish;
    refocus(event);
  });

  showHold();
  showAnalysis();
  showExplorer();
  draw();
})();
