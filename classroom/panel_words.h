// The words that both panels show, the page's and the window's, once: Italian for the class, English beside
// it, each under a key. Constant data in this header alone, so that the window's panel (a host) reads it
// without linking the classroom model, and the page has it from index.html, which the page generator writes
// from index.html.in and this table at build time: the page's program carries none of it.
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
    {"full_screen", "Schermo intero", "full screen"},
    {"leave_full_screen", "Esci dallo schermo intero", "leave"},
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

// The word of a key, known while compiling: a key that the table lacks does not compile.
consteval const PanelWord& PanelWordOf(std::string_view key) {
  const PanelWord* word = FindPanelWord(key);
  return word ? *word : detail::NoSuchPanelWord();
}

}  // namespace vorti::classroom
