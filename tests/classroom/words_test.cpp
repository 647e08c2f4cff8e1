#include "classroom/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorti::classroom {
namespace {

using analysis::AnalyseField;
using analysis::Coil;

std::string EnglishNotes(const std::vector<Coil>& coils) {
  std::string text;
  for (const Words& note : Notes(MakePass(coils))) text += note.English + "|";
  return text;
}

// Each pass has the lines that apply to it; numbers read the same in both languages.
TEST(WordsTest, ReadoutsOfAPassInTheirOrder) {
  const struct {
    std::vector<Coil> coils;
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
      lines.push_back(r.Key + ": " + r.Value.Italian +
                      (r.Value.English == r.Value.Italian ? "" : " (" + r.Value.English + ")"));
    }
    EXPECT_EQ(lines, c.lines);
  }
  const std::vector<Readout> rows = Readouts(MakePass(cases[0].coils), cases[0].machine);
  EXPECT_EQ(rows[2].Label.Italian, "H+ diretto");
  EXPECT_EQ(rows[2].Label.English, "forward");
}

TEST(WordsTest, NotesSayWhatTheScreenAndTheMachineCannotShow) {
  const struct {
    std::vector<Coil> coils;
    std::string notes;
  } cases[] = {
      {{{0, 10, 50, 0}, {90, 10, 50, -90}}, ""},
      {{{0, 10, 50, 0}, {90, 10, 2450, 0}},
       "The coils' frequencies differ: the field does not turn at one speed and has no synchronous speed.|"},
      {{{0, 10, 50, 0}, {90, 10, 2500, 0}},
       "Coil 2 changes 50 or more times as fast as the slowest coil. The animation draws 100 steps per "
       "period "
       "of the slowest coil, which is 2 or fewer per period of coil 2: the screen shows some other, slower "
       "field, not the real one (aliasing).|The coils' frequencies differ: the field does not turn at one "
       "speed "
       "and has no synchronous speed.|"},
      {{{0, 10, 1, 0}, {90, 10, 60, 0}, {45, 1, 75, 0}},
       "Coils 2 and 3 change 50 or more times as fast as the slowest coil. The animation draws 100 steps per "
       "period of the slowest coil, which is 2 or fewer per period of coils 2 and 3: the screen shows some "
       "other, slower field, not the real one (aliasing).|The coils' frequencies differ: the field does not "
       "turn at one speed and has no synchronous speed.|"},
      {{{0, 10, 50, 0}, {90, 10, 50.01, 0}},
       "The coils' frequencies differ: the field does not turn at one speed and has no synchronous "
       "speed.|The "
       "path does not repeat: it is drawn over 0.2 s.|"},
      {{{0, 10, 50, 0}, {120, 10, 50, 180}},
       "A pulsating field is the sum of two equal fields turning in opposite senses (Leblanc): it has no "
       "synchronous speed and gives a rotor at rest no torque to start.|"},
      // Axes that follow each other clockwise: the negative sequence makes the forward field.
      {{{0, 10, 50, 0}, {240, 10, 50, -120}, {120, 5, 50, -240}},
       "The axes are 120 degrees apart, clockwise in the order typed: the negative sequence makes the "
       "forward "
       "field (H+ = 1.5 x 1.66667 A/m), the positive sequence the backward one (H- = 1.5 x 8.33333 A/m), the "
       "zero sequence no field at all.|"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnglishNotes(c.coils), c.notes);
  // Each in Italian too.
  const std::vector<Words> notes = Notes(MakePass(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 5000, 0}}));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(
      notes[0].Italian,
      "Attenzione: la bobina 2 oscilla 50 o più volte più in fretta della più lenta. L'animazione disegna "
      "100 "
      "passi per periodo della bobina più lenta, cioè 2 o meno per periodo della bobina 2: lo schermo mostra "
      "un altro campo, più lento, non quello vero (aliasing).");
}

// The report takes the English as it stands: plain ASCII.
TEST(WordsTest, TheEnglishIsAscii) {
  const std::vector<std::vector<Coil>> tables = {{{0, 10, 1, 0}, {90, 10, 60, 0}, {45, 1, 75, 0}},
                                                 {{0, 10, 50, 0}, {90, 10, 50, 0}},
                                                 {{0, 10, 50, 0}, {180, 10, 50, 0}},
                                                 {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 5, 50, -240}},
                                                 {{0, 10, 50, 0}, {90, 10, 50, -120}, {240, 5, 50, -240}}};
  for (const std::vector<Coil>& coils : tables) {
    const analysis::FieldAnalysis a = AnalyseField(coils);
    for (const std::optional<Words>& note :
         {AliasingNote(a), MachineNote(a), MachineDrawingNote(a), SequencesNote(a)}) {
      if (!note) continue;
      for (const char c : note->English) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << note->English;
    }
  }
}

}  // namespace
}  // namespace vorti::classroom
