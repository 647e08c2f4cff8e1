/*
 * Checks the wording shown for a set of coils and for input that is turned down, by comparing
 * whole strings. Coil tables go through MakePass, and the resulting pass feeds both Readouts
 * (keyed values) and Notes (explanatory sentences). Typed answers and coil lists go through the
 * scenario checks, whose result CoilRefusal turns into an optional pair of Italian and English
 * texts, empty when the input is accepted. Presets and single notes are checked at the end, the
 * latter from a FieldAnalysis directly. The cases share no state, so their order is free.
 */
#include "classroom/words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorti::classroom {
namespace {

using analysis::AnalyseField;
using analysis::Coil;

// Joins the English notes in the order Notes gives them, each closed by "|". The closing mark
// shows where one note ends, so a lost, extra or reordered note changes the string, and a pass
// with no notes gives an empty one.
std::string EnglishNotes(const std::vector<Coil>& coils) {
  std::string text;
  for (const Words& note : Notes(MakePass(coils))) text += note.English + "|";
  return text;
}

// Each pass has the lines that apply to it; numbers read the same in both languages.
TEST(WordsTest, ReadoutsOfAPassInTheirOrder) {
  // The first case can be followed by hand. H+ is 1.5 x 8.33333 = 12.5 and H- is 1.5 x 1.66667 =
  // 2.5, so the magnitude runs from 12.5 - 2.5 = 10 to 12.5 + 2.5 = 15 and the axial ratio is 10 /
  // 15. The speed is 60 x 50 / 2 = 1500, and the angular speed swings between 1500 x 10 / 15 =
  // 1000 and 1500 x 15 / 10 = 2250. The unbalance is 1.66667 / 8.33333 = 0.2.
  const struct {
    // A coil's four numbers are orientation, field, frequency and initial phase, the same order as
    // in the "coils" line.
    std::vector<Coil> coils;
    // Pole pairs, then slip. With slip 0.03 the rotor line reads 1500 x 0.97 = 1455 and 0.03 x 50
    // = 1.5 Hz. The pulsating case sets both values, yet expects no speed or rotor line, because
    // such a field has no synchronous speed.
    MachineSettings machine;
    std::vector<std::string> lines;  // key: Italian (English where it differs)
  } cases[] = {
      {{{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 5, 50, -240}},
       {2, 0.03},
       {"kind: ellittico (elliptical)", "rotation: antiorario (counter-clockwise)", "h_plus: 12.5 A/m",
        "h_minus: 2.5 A/m", "magnitude: 10 – 15 A/m", "axial_ratio: 0.666667", "major_axis: 150°",
        "speed: 1500 giri/min, p = 2", "angular_speed: 1000 – 2250 giri/min",
        "rotor: 1455 giri/min, 1.5 Hz, s = 0.03", "sequences: 8.33333, 1.66667, 1.66667 A/m",
        "unbalance: 0.2", "repeat: 0.02 s", "step: —", "coils: 0,10,50,0;120,10,50,-120;240,5,50,-240"}},
      // Circular: it turns evenly; no slip, no rotor line.
      {{{0, 10, 50, 0}, {90, 10, 50, -90}},
       {1, 0},
       {"kind: circolare (circular)", "rotation: antiorario (counter-clockwise)", "h_plus: 10 A/m",
        "h_minus: 0 A/m", "magnitude: 10 A/m", "speed: 3000 giri/min, p = 1", "repeat: 0.02 s", "step: —",
        "coils: 0,10,50,0;90,10,50,-90"}},
      {{{0, 10, 50, 0}, {120, 10, 50, 180}},
       {3, 0.5},
       {"kind: pulsante (pulsating)", "h_plus: 8.66025 A/m", "h_minus: 8.66025 A/m",
        "magnitude: 0 – 17.3205 A/m", "axial_ratio: 0", "major_axis: 150°", "repeat: 0.02 s", "step: —",
        "coils: 0,10,50,0;120,10,50,180"}},
      {{{0, 10, 50, 0}, {120, 10, 50, 0}, {240, 10, 50, 0}},
       {},
       {"kind: nullo (none: the coils cancel)", "h_plus: 0 A/m", "h_minus: 0 A/m", "sequences: 0, 0, 10 A/m",
        "repeat: 0.02 s", "step: —", "coils: 0,10,50,0;120,10,50,0;240,10,50,0"}},
      {{{0, 10, 50, 0}, {90, 10, 50.01, 0}},
       {},
       {"kind: frequenze diverse (mixed frequencies)", "repeat: mai (never)", "step: —",
        "coils: 0,10,50,0;90,10,50.01,0"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const Readout& r : Readouts(MakePass(c.coils), c.machine)) {
      // The English is added only where it differs from the Italian, so a number that starts to
      // read differently in the two languages also fails the comparison.
      lines.push_back(r.Key + ": " + r.Value.Italian +
                      (r.Value.English == r.Value.Italian ? "" : " (" + r.Value.English + ")"));
    }
    // Comparing whole vectors pins the order and the absence of lines as well as their text.
    EXPECT_EQ(lines, c.lines);
  }
  // The joined lines leave out the labels, so one is checked here. Row 2 is h_plus in the first
  // case, after kind and rotation; a readout inserted before it would shift this index.
  const std::vector<Readout> rows = Readouts(MakePass(cases[0].coils), cases[0].machine);
  EXPECT_EQ(rows[2].Label.Italian, "H+ diretto");
  EXPECT_EQ(rows[2].Label.English, "forward");
}

TEST(WordsTest, NotesSayWhatTheScreenAndTheMachineCannotShow) {
  // The second and third cases stand on either side of the aliasing limit. With 100 steps per
  // slowest period, 2450 / 50 = 49 leaves about 2.04 steps per period of the fast coil and gives
  // no warning, while 2500 / 50 = 50 leaves exactly 2 and does. The 1, 60 and 75 Hz case has two
  // fast coils, which needs the plural wording.
  const struct {
    std::vector<Coil> coils;
    std::string notes;
  } cases[] = {
      {{{0, 10, 50, 0}, {90, 10, 50, -90}}, ""},
      {{{0, 10, 50, 0}, {90, 10, 2450, 0}},
       "The coils' frequencies differ: the field does not turn at one speed and has no synchronous speed.|"},
      {{{0, 10, 50, 0}, {90, 10, 2500, 0}},
       "Coil 2 changes 50 or more times as fast as the slowest coil. The animation draws 100 steps per "
       "period of the slowest coil, which is 2 or fewer per period of coil 2: the screen shows some other, "
       "slower field, not the real one (aliasing).|The coils' frequencies differ: the field does not turn "
       "at one speed and has no synchronous speed.|"},
      {{{0, 10, 1, 0}, {90, 10, 60, 0}, {45, 1, 75, 0}},
       "Coils 2 and 3 change 50 or more times as fast as the slowest coil. The animation draws 100 steps "
       "per period of the slowest coil, which is 2 or fewer per period of coils 2 and 3: the screen shows "
       "some other, slower field, not the real one (aliasing).|The coils' frequencies differ: the field "
       "does not turn at one speed and has no synchronous speed.|"},
      {{{0, 10, 50, 0}, {90, 10, 50.01, 0}},
       "The coils' frequencies differ: the field does not turn at one speed and has no synchronous "
       "speed.|The path does not repeat: it is drawn over 0.2 s.|"},
      {{{0, 10, 50, 0}, {120, 10, 50, 180}},
       "A pulsating field is the sum of two equal fields turning in opposite senses (Leblanc): it has no "
       "synchronous speed and gives a rotor at rest no torque to start.|"},
      // Axes that follow each other clockwise: the negative sequence makes the forward field.
      {{{0, 10, 50, 0}, {240, 10, 50, -120}, {120, 5, 50, -240}},
       "The axes are 120 degrees apart, clockwise in the order typed: the negative sequence makes the "
       "forward field (H+ = 1.5 x 1.66667 A/m), the positive sequence the backward one (H- = 1.5 x 8.33333 "
       "A/m), the zero sequence no field at all.|"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnglishNotes(c.coils), c.notes);
  // Each in Italian too.
  const std::vector<Words> notes = Notes(MakePass(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 5000, 0}}));
  // Stops the test before notes[0] is read if the list has another size. Here 5000 / 50 = 100
  // calls for the aliasing note first, then the one on differing frequencies.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(
      notes[0].Italian,
      "Attenzione: la bobina 2 oscilla 50 o più volte più in fretta della più lenta. L'animazione disegna "
      "100 passi per periodo della bobina più lenta, cioè 2 o meno per periodo della bobina 2: lo schermo "
      "mostra un altro campo, più lento, non quello vero (aliasing).");
}

// What the dialog would refuse, named for the editor's fields: the coil, its value, why.
TEST(WordsTest, RefusalsNameTheCoilAndTheValue) {
  // Values are compared after conversion, not as text: "9e1" clashes with "90". In the same way
  // "1e-39" is a valid number above 0, but converts to 0 and is refused for that.
  const struct {
    // One flat list, four answers per coil, so index 5 is the field of coil 2. A list of four
    // answers is therefore one coil, and is refused for its count.
    std::vector<std::string_view> answers;
    std::string italian, english;
  } cases[] = {
      {{"0", "10", "50", "0", "0", "10", "50", "90"},
       "bobina 2: orientamento uguale a quello della bobina 1; bobine vicine vogliono orientamenti diversi",
       "coil 2: orientation the same as coil 1's; neighbouring coils need different orientations"},
      {{"0", "10", "50", "0", "90", "10", "50", "90", "9e1", "10", "50", "0"},
       "bobina 3: orientamento uguale a quello della bobina 2; bobine vicine vogliono orientamenti diversi",
       "coil 3: orientation the same as coil 2's; neighbouring coils need different orientations"},
      {{"10001.1", "10", "50", "0", "90", "10", "50", "90"},
       "bobina 1, orientamento: 10001.1 è il valore con cui il dialogo confronta la bobina 1, e lo rifiuta",
       "coil 1, orientation: 10001.1 is the value that the dialog compares coil 1 with, and it refuses it"},
      {{"0", "0", "50", "0", "90", "10", "50", "90"},
       "bobina 1: il campo deve essere maggiore di 0",
       "coil 1: the field must be greater than 0"},
      {{"0", "10", "50", "0", "90", "10", "1e-39", "90"},
       "bobina 2: la frequenza deve essere maggiore di 0 (è sotto il numero più piccolo, circa 2.9e-39, e "
       "diventa 0)",
       "coil 2: the frequency must be greater than 0 (it is below the smallest number, about 2.9e-39, and "
       "converts to 0)"},
      {{"0", "2,5", "50", "0", "90", "10", "50", "90"},
       "bobina 1, campo: il carattere 2 (',') non è ammesso lì; i numeri vogliono il punto, non la virgola",
       "coil 1, field: character 2 (',') is not allowed there; a number takes a point, not a comma"},
      {{"0", "10", "50 Hz", "0", "90", "10", "50", "90"},
       "bobina 1, frequenza: il carattere 3 (' ') non è ammesso lì; solo il numero, senza unità di misura",
       "coil 1, frequency: character 3 (' ') is not allowed there; the number alone, no units"},
      // Counted in characters, as the field shows them, not in bytes.
      {{"0", "10", "50", "0", "90°", "10", "50", "90"},
       "bobina 2, orientamento: il carattere 3 ('°') non è ammesso lì; solo il numero, senza unità di misura",
       "coil 2, orientation: character 3 ('°') is not allowed there; the number alone, no units"},
      {{"0", "10", "50", "0", "90", "10", "50", "1\t"},
       "bobina 2, argomento iniziale: il carattere 2 (U+0009) non è ammesso lì",
       "coil 2, initial phase: character 2 (U+0009) is not allowed there"},
      {{"0", "10", "50", "0", "90", "10", "50", "1e"},
       "bobina 2, argomento iniziale: il numero è incompleto",
       "coil 2, initial phase: the number ends too early"},
      {{"0", "10", "50", "", "90", "10", "50", "0"},
       "bobina 1, argomento iniziale: manca il numero",
       "coil 1, initial phase: no number"},
      {{"0", "2e38", "50", "0", "90", "10", "50", "0"},
       "bobina 1, campo: fuori dai numeri del programma (fino a circa 1.7e38, esponenti da -63 a 63)",
       "coil 1, field: beyond the program's numbers (up to about 1.7e38, exponents -63 to 63)"},
      {{"0", "10", "50", "0", "90", "10", "50",
        std::string_view("0000000000000000000000000000000000000000"
                         "0000000000000000000000000000000000000000"
                         "0000000000000000000000000000000000000000"
                         "0000000")},
       "bobina 2, argomento iniziale: 127 caratteri, la riga del dialogo ne prende al massimo 126",
       "coil 2, initial phase: 127 characters, the dialog's line takes at most 126"},
      {{"0", "10", "50", "0"}, "1 bobina: il dialogo ne accetta 2 o 3", "1 coil: the dialog takes 2 or 3"},
  };
  for (const auto& c : cases) {
    const std::optional<Words> words = CoilRefusal(scenario::CheckCoilAnswers(c.answers));
    // An accepted input gives no words, so this must stop the test before the dereferences below.
    // The English text identifies the failing row.
    ASSERT_TRUE(words) << c.english;
    EXPECT_EQ(words->Italian, c.italian);
    EXPECT_EQ(words->English, c.english);
  }
  // A coil list's refusals, as the page's address gives one.
  const struct {
    // A trailing ";" opens another coil, which then has no values. When a coil is short, the
    // values are taken from the left, so the missing ones named are the last ones.
    std::string_view list;
    // Empty where the list is accepted.
    std::optional<std::string> english;
  } lists[] = {
      {"0,1,1,0;", "coil 2: no values"},
      {"0,1,1;1,1,1,1",
       "coil 1: 3 values instead of 4 (orientation, field, frequency, initial phase); the initial phase is "
       "missing"},
      {"0,10,50",
       "coil 1: 3 values instead of 4 (orientation, field, frequency, initial phase); the initial phase is "
       "missing"},
      {"0,10,50,0;90,10",
       "coil 2: 2 values instead of 4 (orientation, field, frequency, initial phase); the frequency and "
       "initial "
       "phase are missing"},
      {"0,10,50,0,5", "coil 1: 5 values instead of 4 (orientation, field, frequency, initial phase)"},
      {"0,10,50,0;90,10,50,90", std::nullopt},
  };
  for (const auto& c : lists) {
    const std::optional<Words> words = CoilRefusal(scenario::ParseCoilList(c.list));
    // Mapping to an optional string lets one comparison cover both accepted and refused lists.
    EXPECT_EQ(words ? std::optional(words->English) : std::nullopt, c.english) << c.list;
  }
  // Italian needs its own check for the missing value, since the article elides before the vowel
  // ("l'argomento").
  EXPECT_EQ(CoilRefusal(scenario::ParseCoilList("0,10,50"))->Italian,
            "bobina 1: 3 valori invece di 4 (orientamento, campo, frequenza, argomento iniziale); manca "
            "l'argomento iniziale");
  // The argument is the upper limit that the message prints.
  EXPECT_EQ(PolePairsRefusal(1000).English, "pole pairs: a whole number from 1 to 1000");
  // Only the opening is compared. substr counts bytes, and these 33 are all ASCII, so no character
  // is split.
  EXPECT_EQ(SlipRefusal().Italian.substr(0, 33), "scorrimento: una frazione da 0 (i");
}

// Every preset says what its field does in Italian too; the English is the preset's own.
TEST(WordsTest, EveryPresetInItalianAndEnglish) {
  for (const scenario::Preset& preset : scenario::Presets()) {
    const Words words = PresetWords(preset);
    EXPECT_EQ(words.English, preset.Description);
    // Catches a preset whose Italian text is just a copy of the English.
    EXPECT_NE(words.Italian, words.English) << preset.Name;
  }
}

// The report takes the English as it stands: plain ASCII.
TEST(WordsTest, TheEnglishIsAscii) {
  // Varied on purpose, so that different notes apply: a fast coil beside a slow one, coils in
  // phase on crossed axes, opposed coils that cancel, unequal coils on even axes, and unevenly
  // spaced axes.
  const std::vector<std::vector<Coil>> tables = {{{0, 10, 1, 0}, {90, 10, 60, 0}, {45, 1, 75, 0}},
                                                 {{0, 10, 50, 0}, {90, 10, 50, 0}},
                                                 {{0, 10, 50, 0}, {180, 10, 50, 0}},
                                                 {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 5, 50, -240}},
                                                 {{0, 10, 50, 0}, {90, 10, 50, -120}, {240, 5, 50, -240}}};
  for (const std::vector<Coil>& coils : tables) {
    const analysis::FieldAnalysis a = AnalyseField(coils);
    for (const std::optional<Words>& note :
         {AliasingNote(a), MachineNote(a), MachineDrawingNote(a), SequencesNote(a), RotatingFieldsNote(a)}) {
      // A note that does not apply to this table is empty and has no text to check.
      if (!note) continue;
      // Works whether char is signed or not: a byte of a UTF-8 sequence is either negative and
      // fails the first test, or 0x80 and above and fails the second. Line breaks and tabs fail
      // too.
      for (const char c : note->English) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << note->English;
    }
  }
}

}  // namespace
}  // namespace vorti::classroom
