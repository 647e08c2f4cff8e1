// The page around the program's screen: the copy of the page for use offline, the picture on the canvas at
// its size, where the keys go, the line of help under the screen, the key pad for a touch screen, the larger
// text for a classroom, the page's "ended" state, and the Module that the program's module
// (vortimagnetic.js) starts with. panel.js (the panel) and screen_text.js (the screen in words) run after it,
// before the module starts.
//
// The keys go where the focus is: the program takes the keys typed while its screen (the canvas) has the
// focus, as any control of a page takes its own; Tab and Shift+Tab always move the focus, the page's
// buttons and slider keep Space, Enter and the arrows. A click or a tap on the screen gives it the focus,
// and so does a click on a control of the page's, so that typing goes on where it was.
//
// What the page hears of the program goes to the others as events on document (CustomEvent, in detail):
//   vorti:screen-text   what the screen says (Module.onScreenText, hosts/web/web_host.h)
//   vorti:ended         the program has ended: {text}, why, as the page shows it
// and panel.js adds vorti:field-start {summary}, vorti:field-end, vorti:hold {held} and vorti:step.
"use strict";
(() => {
  // The service worker keeps a copy of the page for use offline. Browsers run one only for a page from https
  // or localhost: elsewhere the page runs without it, and says so on the console alone.
  if (window.isSecureContext && "serviceWorker" in navigator) {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("service_worker.js")
          .catch((error) => console.warn("vortimagnetic: no copy for use offline: " + error));
    });
  } else {
    console.warn("vortimagnetic: no copy for use offline: service workers need a page from https or localhost");
  }

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen"), stage = $("stage"), area = $("screen-area"), keypad = $("keypad");
  const help = $("help"), ended = $("ended"), output = $("output");
  const tell = (name, detail) => document.dispatchEvent(new CustomEvent("vorti:" + name, { detail }));
  const running = () => document.body.dataset.state === "running";

  // Italian, then its English in a lighter grey.
  function english(text) {
    const span = document.createElement("span");
    span.className = "en";
    span.lang = "en";
    span.textContent = text;
    return span;
  }
  const bilingual = ([italian, inEnglish]) => [italian + " ", english("(" + inEnglish + ")")];

  // The panels' words (classroom/panel_words.h), which index.html carries: word(key) is [Italian, English],
  // its key a string literal in the call, where the test suite finds it in the table. A key that the table
  // lacks is a fault of the page's, thrown.
  const panelWords = JSON.parse($("panel-words").textContent);
  function word(key) {
    if (!Object.hasOwn(panelWords, key)) throw new Error("vortimagnetic: no word \"" + key + "\" in the page");
    return panelWords[key];
  }

  // The settings that a start again keeps (a new address, a link opened later), where the browser lets the
  // page keep anything: without its storage they last as long as the page.
  const settings = {
    get(name) {
      try {
        return window.localStorage.getItem("vortimagnetic-" + name);
      } catch {
        return null;
      }
    },
    set(name, value) {
      try {
        window.localStorage.setItem("vortimagnetic-" + name, value);
      } catch {}
    },
  };

  // The program's picture as it gave it: 640 x 480, or 640 x 400 for the text screen. The canvas shows it
  // sharp at any size: drawn at the smallest whole factor that covers the canvas's place on the screen, each
  // picture pixel a block of whole device pixels, then scaled down to its place by the browser, smoothly.
  const picture = document.createElement("canvas");
  picture.width = 640;
  picture.height = 480;
  const pictureContext = picture.getContext("2d", { alpha: false });
  const screenContext = canvas.getContext("2d", { alpha: false });
  let place = { width: 640, height: 480 };  // device pixels

  function redraw() {
    const across = Math.max(1, Math.ceil(place.width / picture.width));
    const down = Math.max(1, Math.ceil(place.height / picture.height));
    if (canvas.width !== picture.width * across || canvas.height !== picture.height * down) {
      canvas.width = picture.width * across;
      canvas.height = picture.height * down;
    }
    // Reset with every new size of the canvas.
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, canvas.width, canvas.height);
  }

  // The largest 4:3 area, in whole device pixels, that fits the picture's place above the line of help,
  // beside the key pad or above it, whichever leaves the picture larger.
  let helpHeight = 0;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    helpHeight = help.getBoundingClientRect().height;
    const below = (ended.hidden ? help : ended).offsetHeight + 24;
    let width = stage.clientWidth - 16;
    let height = window.innerHeight - below;
    if (!keypad.hidden) {
      const pad = keypad.getBoundingClientRect();
      const gap = parseFloat(getComputedStyle(area).columnGap) || 0;
      const beside = Math.min(width - pad.width - gap, height * 4 / 3);
      const under = Math.min(width, (height - pad.height - gap) * 4 / 3);
      area.classList.toggle("keypad-below", under > beside);
      if (under > beside) height -= pad.height + gap;
      else width -= pad.width + gap;
    }
    width = Math.max(4, width * ratio);
    height = Math.max(3, height * ratio);
    const w = Math.floor(Math.min(width, height * 4 / 3) / 4) * 4;
    place = { width: w, height: w * 3 / 4 };
    canvas.style.width = place.width / ratio + "px";
    canvas.style.height = place.height / ratio + "px";
    // On whole device pixels: a canvas that the layout puts between two would be resampled once more.
    canvas.style.transform = "";
    const box = canvas.getBoundingClientRect();
    const shift = (at) => (Math.round(at * ratio) - at * ratio) / ratio;
    canvas.style.transform = "translate(" + shift(box.left) + "px, " + shift(box.top) + "px)";
    redraw();
  }
  window.addEventListener("resize", fit);

  // ----- Where the keys go, and the line of help that says so.
  const focusScreen = () => canvas.focus({ preventScroll: true });
  let fieldTurns = false;  // the screen shows the graphics: the field turns, or is about to
  // Whether the last hand on the page was a finger or a pen, not a mouse or a key; at first, whether the
  // screen is a touch screen, a phone's or a tablet's. The screen's ring of focus is for the keyboard.
  let touching = false;
  function touched(touch) {
    touching = touch;
    document.documentElement.classList.toggle("touching", touch);
  }
  touched(window.matchMedia("(pointer: coarse)").matches);
  document.addEventListener("pointerdown", (event) => touched(event.pointerType !== "mouse"), true);
  document.addEventListener("keydown", () => touched(false), true);

  function showHelp() {
    if (!running()) return;
    let said = word("help.focus");
    if (touching && !keypad.hidden) said = word(fieldTurns ? "help.touch.field_turns" : "help.touch.answers");
    else if (document.activeElement === canvas)
      said = word(fieldTurns ? "help.keys.field_turns" : "help.keys.answers");
    help.replaceChildren(...bilingual(said));
    // A picture moved by a fraction of a pixel would be resampled: fitted again at the least change.
    if (help.getBoundingClientRect().height !== helpHeight) fit();
  }
  canvas.addEventListener("focus", showHelp);
  canvas.addEventListener("blur", showHelp);

  // The module's functions are there once it has loaded, and mean nothing after the program has ended.
  function call(name, ...args) {
    const f = window.Module["_" + name];
    if (typeof f !== "function" || document.body.dataset.state === "ended") return undefined;
    return f(...args);
  }

  // A tap (a finger or a pen) on the picture while the field turns stops it, as a key would; a mouse's click
  // only gives the screen the focus.
  canvas.addEventListener("pointerdown", (event) => {
    focusScreen();
    if (event.pointerType !== "mouse" && fieldTurns) call("vorti_stop_field");
  });
  // A click beside the picture too, on the page's black.
  document.body.addEventListener("click", (event) => {
    if ([document.body, stage, area].includes(event.target)) focusScreen();
  });

  // ----- The key pad: shown at the start where the page has a touch screen, or by its button in the panel;
  // the choice is kept.
  const keypadShown = $("keypad-shown");
  const stop = keypad.querySelector('[data-key="stop"]');
  const codes = { Backspace: 8, Enter: 13, Escape: 27 };
  function showKeypad(shown) {
    keypad.hidden = !shown;
    keypadShown.setAttribute("aria-pressed", String(shown));
    fit();
    showHelp();
  }
  keypad.addEventListener("click", (event) => {
    const key = event.target.closest("button[data-key]")?.dataset.key;
    if (key === undefined) return;
    if (key === "stop") call("vorti_stop_field");
    else call("vorti_press_key", codes[key] ?? key.charCodeAt(0));
    // A click with the mouse gives the focus back to the screen, for the keyboard; Space or Enter on a key
    // leaves it there.
    if (event.detail > 0 && !touching) focusScreen();
  });
  keypadShown.addEventListener("click", () => {
    const shown = keypad.hidden;
    settings.set("keypad", shown ? "shown" : "hidden");
    showKeypad(shown);
  });

  // ----- Larger text, for a classroom's projector; kept as the key pad is.
  const largeText = $("large-text");
  function showLargeText(large) {
    document.documentElement.classList.toggle("large-text", large);
    largeText.setAttribute("aria-pressed", String(large));
    // Everything that the page and the panel size from the text.
    window.dispatchEvent(new Event("resize"));
  }
  largeText.addEventListener("click", () => {
    const large = !document.documentElement.classList.contains("large-text");
    settings.set("large-text", large ? "on" : "off");
    showLargeText(large);
  });

  // ----- The program.
  // The page's query goes to the program as its names and values in turn: ?rate=30&help is rate, 30, help
  // and an empty value. The program takes the page's options only and says what it refuses. Each is
  // percent-encoded, for a NUL (%00) to reach the program rather than end the string it is handed.
  const args = [];
  for (const [name, value] of new URLSearchParams(window.location.search))
    args.push(encodeURIComponent(name), encodeURIComponent(value));
  // The program's exit code for a query that it refused (kExitCommandLine in hosts/common/exit_codes.h).
  const queryRefused = 2;
  let exitCode = null;

  const lines = [];
  function print(line) {
    lines.push(line);
    output.textContent = lines.join("\n");
  }

  function end(...words) {
    if (document.body.dataset.state === "ended") return;
    document.body.dataset.state = "ended";
    help.hidden = true;
    keypad.hidden = true;  // nothing to type into any more
    const text = $("ended-text");
    text.replaceChildren(...words);
    ended.hidden = false;
    fit();
    $("again").focus();
    tell("ended", { text: text.textContent });
  }
  // Started again on a refused query, the page would only refuse it again: it starts without it.
  $("again").addEventListener("click", () => {
    if (exitCode !== queryRefused) {
      window.location.reload();
      return;
    }
    const address = new URL(window.location.href);
    address.search = "";
    window.location.assign(address);
  });

  // Without the program's module there is nothing to run: the line of help says why.
  window.addEventListener("error", (event) => {
    const script = event.target;
    if (script instanceof HTMLScriptElement && new URL(script.src).pathname.endsWith("/vortimagnetic.js"))
      help.replaceChildren(...bilingual(word("page.module_missing")));
  }, true);

  window.Module = {
    arguments: args,
    print,
    printErr(line) {
      console.error(line);
      print(line);
    },
    onPicture(image) {
      if (picture.height !== image.height) picture.height = image.height;
      pictureContext.putImageData(image, 0, 0);
      // The program gives at most one picture a displayed frame, in the frame's requestAnimationFrame.
      redraw();
      if (document.body.dataset.state !== "loading") return;
      document.body.dataset.state = "running";
      window.vortiFirstPicture = performance.now();
      showHelp();
      fit();
    },
    onScreenText(text) {
      fieldTurns = text.graphics;
      stop.disabled = !fieldTurns;
      showHelp();
      tell("screen-text", text);
    },
    onExit(code) {
      exitCode = code;
      const [italian, inEnglish] = word("page.ended");
      end(...bilingual([italian, inEnglish + " " + code]));
    },
    onAbort(what) {
      const served = window.location.protocol === "file:" ? " (" + word("page.needs_server")[1] + ")" : "";
      end(...bilingual(word("page.stopped")), " ", english(what + served));
    },
  };

  // For the panel (panel.js): the picture, to save it, the page's fit, when the panel changes the page, the
  // settings, for the panel's own, and the panels' words.
  window.vortiScreen = { picture, fit, settings, word, english };

  showKeypad(settings.get("keypad") === "shown" ||
             (settings.get("keypad") === null && window.matchMedia("(any-pointer: coarse)").matches));
  showLargeText(settings.get("large-text") === "on");
  fit();
  focusScreen();
})();
