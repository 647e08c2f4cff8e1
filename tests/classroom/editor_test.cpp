/*
 * Holds the coil editor's table and its JSON to the rules that the rest of the program sets. The
 * values of the table are measured against the presets, whose coil lists are parsed and matched by
 * position: orientation, field, frequency, phase. The other tests compare JSON text: the table
 * itself, then the results of checking a coil's answers and a machine's settings, where a refusal
 * carries its place and its words, Italian before English.
 */
#include "classroom/editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace vorti::classroom {
namespace {

// Every preset's coil shows on the sliders as it is: each value within its slider's range and on its step.
TEST(EditorTest, TheSlidersHoldEveryPresetsValues) {
  const EditorTable& table = Editor();
  // An assertion that ends the test, because the loop over the presets reads Values[0] to
  // Values[3].
  ASSERT_EQ(table.Values.size(), 4u);
  for (const EditorValue& value : table.Values) {
    SCOPED_TRACE(value.Label.English);
    ASSERT_LT(value.Min, value.Max);
    // A step of 0 would make the divisions below meaningless.
    ASSERT_GT(value.Step, 0);
    // Both ends are steps of the slider.
    const double steps = (value.Max - value.Min) / value.Step;
    // Compared exactly, so the quotient has to come out whole in doubles: a slider from 0.5 to 20
    // by 0.5 gives 39.
    EXPECT_EQ(steps, std::round(steps));
  }
  for (const scenario::Preset& preset : scenario::Presets()) {
    const scenario::CoilList list = scenario::ParseCoilList(preset.Coils);
    ASSERT_TRUE(list.Ok()) << preset.Name;
    for (size_t k = 0; k < list.Coils.size(); ++k) {
      const scenario::CoilAnswers& coil = list.Coils[k];
      // In the order of table.Values, since the index v picks both the answer and its slider.
      const double answers[4] = {coil.Orientation.Value, coil.FieldMax.Value, coil.Frequency.Value,
                                 coil.Phase.Value};
      for (size_t v = 0; v < 4; ++v) {
        const EditorValue& value = table.Values[v];
        const double x = answers[v];
        SCOPED_TRACE(std::string(preset.Name) + ", coil " + std::to_string(k + 1) + ", " +
                     std::string(value.Label.English));
        EXPECT_GE(x, value.Min);
        EXPECT_LE(x, value.Max);
        // Steps are counted from Min, not from 0: with Min 0.5 and Step 0.5, a value of 10 is step
        // 19.
        const double steps = (x - value.Min) / value.Step;
        EXPECT_EQ(steps, std::round(steps));
        // A preset that needs a minus sign is typed where the field allows one.
        EXPECT_TRUE(x >= 0 || value.Negative);
      }
    }
  }
}

// The words both editors show, in Italian and English, each language its own.
TEST(EditorTest, TheEditorsWordsAreInBothLanguages) {
  const EditorTable& table = Editor();
  std::vector<FixedWords> all = {table.Coil, table.Apply, table.FromField};
  for (const EditorValue& value : table.Values) {
    all.push_back(value.Label);
    EXPECT_FALSE(value.Unit.empty()) << value.Label.English;
  }
  for (const FixedWords& words : all) {
    EXPECT_FALSE(words.Italian.empty()) << words.English;
    EXPECT_FALSE(words.English.empty()) << words.Italian;
    // A word spelled alike in both languages would fail here.
    EXPECT_NE(words.Italian, words.English);
  }
  EXPECT_EQ(table.Values[0].Label.English, "orientation");
  EXPECT_EQ(table.Values[3].Label.English, "initial phase");
  EXPECT_EQ(table.Apply.Italian, "Applica");
}

// A small table made by hand, so the expected text does not depend on the real editor's ranges.
// The quotes within one Italian word have to come out escaped, while the degree sign passes
// unchanged.
TEST(EditorTest, TheTableIsWrittenForThePage) {
  const EditorValue values[] = {{{"Campo", "field"}, "A/m", 0.5, 20, 0.5, false},
                                {{"Argomento", "phase"}, "°", -360, 360, 1, true}};
  const EditorTable table{
      values, {"Bobina", "coil"}, {"Applica", "apply"}, {"Dal \"campo\"", "from the field"}};
  EXPECT_EQ(
      EditorJson(table),
      "{\"values\": [{\"label\": [\"Campo\", \"field\"], \"unit\": \"A/m\", \"min\": 0.5, \"max\": 20, "
      "\"step\": 0.5, \"negative\": false}, {\"label\": [\"Argomento\", \"phase\"], \"unit\": \"°\", "
      "\"min\": -360, \"max\": 360, \"step\": 1, \"negative\": true}], \"coil\": [\"Bobina\", \"coil\"], "
      "\"apply\": [\"Applica\", \"apply\"], \"from_field\": [\"Dal \\\"campo\\\"\", \"from the field\"]}");
}

// Eight answers make two coils: commas part the values, a semicolon the coils. Accepted answers
// are kept as typed, down to the leading space and the plus sign.
TEST(EditorTest, CoilCheckGivesTheListOrTheRefusal) {
  const std::vector<std::string_view> accepted = {" 90", "+10", "5e1", "-0", "0", "1.5E2", ".5", "."};
  EXPECT_EQ(CoilCheckJson(scenario::CheckCoilAnswers(accepted)),
            "{\"list\": \" 90,+10,5e1,-0;0,1.5E2,.5,.\", \"refusal\": null}");
  // Coil 2 repeats the orientation 0 of coil 1. In the refusal, coils count from 1 and values from
  // 0, hence coil 2, value 0.
  const std::vector<std::string_view> refused = {"0", "10", "50", "0", "0", "10", "50", "90"};
  EXPECT_EQ(CoilCheckJson(scenario::CheckCoilAnswers(refused)),
            "{\"list\": null, \"refusal\": {\"coil\": 2, \"value\": 0, \"words\": [\"bobina 2: orientamento "
            "uguale a quello della bobina 1; bobine vicine vogliono orientamenti diversi\", \"coil 2: "
            "orientation the same as coil 1's; neighbouring coils need different orientations\"]}}");
  // A character that JSON escapes, in the words that quote it.
  const std::vector<std::string_view> quoted = {"0", "1\"", "50", "0", "90", "10", "50", "90"};
  EXPECT_NE(CoilCheckJson(scenario::CheckCoilAnswers(quoted)).find("character 2 ('\\\"') is not allowed"),
            std::string::npos);
}

// The refused value is named by a key, so that a page can find the field without reading the
// words. With nothing refused, the refusal is null.
TEST(EditorTest, MachineCheckNamesTheRefusedValue) {
  EXPECT_EQ(MachineCheckJson(std::nullopt), "{\"refusal\": null}");
  EXPECT_EQ(MachineCheckJson(MachineRefusal{MachineValue::PolePairs, PolePairsRefusal(1000)}),
            "{\"refusal\": {\"value\": \"pole_pairs\", \"words\": [\"coppie polari: un numero intero da 1 a "
            "1000\", \"pole pairs: a whole number from 1 to 1000\"]}}");
  EXPECT_NE(MachineCheckJson(MachineRefusal{MachineValue::Slip, SlipRefusal()}).find("{\"value\": \"slip\""),
            std::string::npos);
}

}  // namespace
}  // namespace vorti::classroom
