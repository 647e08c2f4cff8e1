// The words of the panels, the page's and the window's, once: Italian for the class, English beside it, each
// under a key. Constant data in this header alone, so that the window's panel (a host) reads it without
// linking the classroom model, and the page has it from index.html, which the page generator writes from
// index.html.in and this table at build time, as HTML where the template names a word and whole as JSON for
// the page's scripts: the page's program carries none of it.
#pragma once

#include <span>
#include <string_view>

namespace vorti::classroom {

struct PanelWord {
  std::string_view Key;  // "section.presets", "pause", ...
  std::string_view Italian;
  std::string_view English;
  // A key's name that the words mention ("ESC"), which the page marks as a key (<kbd>).
  std::string_view KeyName = {};
};

inline constexpr PanelWord kPanelWords[] = {
    // The sections' titles, in the order the window shows them.
    {"section.presets", "Esempi", "presets"},
    {"section.animation", "Animazione", "animation"},
    {"section.field", "Il campo", "the field"},
    {"section.explorer", "Esploratore", "explorer"},
    {"section.coils", "Bobine", "coils"},
    {"section.questions", "Le domande", "the questions"},
    {"section.keys", "Tasti e mouse", "keys and mouse"},
    // The animation's controls.
    {"pause", "Pausa", "pause"},
    {"go_on", "Continua", "go on"},
    {"step", "Un passo", "step"},
    {"steps_per_second", "Passi al secondo", "steps/s"},
    // The speed shown at its fastest (as fast as the browser or the display lets it), and the speed said to a
    // screen reader: after the number of steps, and at its fastest.
    {"speed.max", "max", "maximum"},
    {"speed.steps_said", "passi al secondo", "steps per second"},
    {"speed.max_said", "massima", "as fast as it can"},
    {"full_screen", "Schermo intero", "full screen"},
    {"leave_full_screen", "Esci dallo schermo intero", "leave"},
    {"full_screen.not_allowed", "Questo browser non lo permette", "this browser does not allow it"},
    {"save_picture", "Salva immagine", "save picture"},
    // The explorer's switches, and its machine.
    {"explorer.rotating_fields", "I due campi rotanti H+ e H\u2212", "the two rotating fields"},
    {"explorer.frame", "Visto da un sistema che ruota con H+", "seen from a frame turning with H+, Park"},
    {"explorer.machine", "Macchina: coppie polari e scorrimento", "machine: pole pairs and slip"},
    {"machine.pole_pairs", "Coppie polari p", "pole pairs"},
    {"machine.slip", "Scorrimento s", "slip"},
    {"machine.synchronous_speed", "Velocità di sincronismo n_s = 60 f / p", "synchronous speed"},
    {"machine.rotor_speed", "Velocità del rotore n = (1 \u2212 s) n_s", "rotor speed"},
    {"machine.rotor_frequency", "Frequenza del rotore s f", "rotor frequency"},
    {"unit.rpm", "giri/min", "rpm"},
    // The explorer's legend: a coil's word follows its h1, h2, h3 and precedes its number.
    {"legend.coil", "bobina", "coil"},
    {"legend.resultant", "H risultante", "H, the resultant"},
    {"legend.path", "percorso della punta", "the tip's path"},
    {"legend.forward", "H+ diretto, antiorario", "H+ forward, counter-clockwise"},
    {"legend.backward", "H\u2212 inverso, orario", "H\u2212 backward, clockwise"},
    // What the questions accept.
    {"hint.point", "Numeri con il punto, non la virgola: 2.5", "Numbers with a point, not a comma: 2.5"},
    {"hint.units", "Senza unità di misura: 50, non 50 Hz", "No units: 50, not 50 Hz"},
    {"hint.above_zero", "Campo e frequenza maggiori di 0", "Field and frequency above 0"},
    {"hint.orientation", "Orientamento diverso da quello della bobina precedente",
     "An orientation different from the previous coil's"},
    {"hint.clear_line", "ESC cancella la riga che si sta scrivendo", "ESC clears the line being typed",
     "ESC"},
    {"hint.stop_end", "Un tasto qualsiasi ferma il campo; per finire, ESC mentre il campo ruota",
     "Any key stops the field; to end, press ESC while the field turns", "ESC"},
    // Each language's name in itself: the questions' button names the one it switches to.
    {"language", "Italiano", "English"},
    // The page's line of help under the screen: while the field turns or the questions are asked, by touch
    // with the key pad shown or on the keyboard with the screen focused, and how to focus it.
    {"help.touch.field_turns", "Un tocco sull'immagine o Ferma fermano il campo; ESC chiude il programma.",
     "a tap on the picture or Ferma stops the field; ESC ends the program"},
    {"help.touch.answers", "Rispondi con il tastierino, ogni risposta seguita da Invio.",
     "answer with the key pad, each answer followed by Enter"},
    {"help.keys.field_turns",
     "Un tasto qualsiasi ferma il campo, ESC chiude il programma; Tab esce dallo schermo.",
     "any key stops the field, ESC ends the program; Tab leaves the screen"},
    {"help.keys.answers", "Scrivi le risposte, ognuna seguita da Invio; Tab esce dallo schermo.",
     "type the answers, each followed by Enter; Tab leaves the screen"},
    {"help.focus", "Per scrivere sullo schermo: un clic o un tocco su di esso, o Tab fin lì.",
     "to type into the screen: click or tap it, or Tab to it"},
    // How the page's program ends, or fails to start; the exit code follows "ended"'s English.
    {"page.ended", "Il programma è terminato.", "the program has ended, exit code"},
    {"page.stopped", "Il programma si è fermato per un errore:", "the program stopped on an error"},
    {"page.needs_server", "un browser carica il programma solo da un server web: vedi il README",
     "a browser loads the program only from a web server: see the README"},
    {"page.module_missing", "vortimagnetic.js manca accanto a questa pagina.",
     "vortimagnetic.js is missing next to this page"},
};

inline constexpr std::span<const PanelWord> PanelWords() {
  return kPanelWords;
}

// The word of a key, or nullptr for a key that the table lacks.
inline constexpr const PanelWord* FindPanelWord(std::string_view key) {
  for (const PanelWord& word : kPanelWords)
    if (word.Key == key) return &word;
  return nullptr;
}

namespace detail {
// Never defined: reached only by a key that the table lacks, which then fails to compile.
const PanelWord& NoSuchPanelWord();
}  // namespace detail

// The word of a key, known while compiling: a key that the table lacks does not compile. By its index, not
// FindPanelWord's pointer: g++'s undefined-behaviour sanitizer checks a pointer against null at run time,
// which a constant evaluation cannot do.
consteval const PanelWord& PanelWordOf(std::string_view key) {
  for (size_t i = 0; i < std::size(kPanelWords); ++i)
    if (kPanelWords[i].Key == key) return kPanelWords[i];
  return detail::NoSuchPanelWord();
}

}  // namespace vorti::classroom
