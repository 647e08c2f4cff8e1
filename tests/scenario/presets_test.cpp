/*
 * Checks the presets by two routes: their coil lists are parsed and handed to the field analysis,
 * whose results are held against the table kPromises, and they are turned into keys for the
 * dialog, whose screen rows are held against the text of the answers. Table and preset list are
 * compared in both directions, so a preset added without a row here fails, as does a row whose
 * preset is gone. Numeric values matter on the first route, spelling on the second.
 */
#include "scenario/presets.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/field_analysis.h"
#include "scenario/coil_list.h"
#include "tests/scenario/dialog_run.h"

namespace vorti::scenario {
namespace {

using analysis::FieldKind;
using analysis::Rotation;

analysis::FieldAnalysis Analyse(const CoilList& list) {
  std::vector<analysis::Coil> coils;
  for (const CoilAnswers& c : list.Coils)
    coils.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
  return analysis::AnalyseField(coils);
}

// What each name promises.
const struct Promise {
  std::string name;
  FieldKind kind;
  Rotation sense;
  // Largest and smallest field strength: equal for a circle, smallest 0 for a pulsating field. For
  // an ellipse they are the sum and the difference of the forward and backward fields, as 12.5 +
  // 2.5 = 15 and 12.5 - 2.5 = 10 for "unbalanced". A row gives both or neither, since the test
  // reads the smallest once the largest is there.
  std::optional<double> largest;  // A/m
  std::optional<double> smallest;
  std::optional<double> repeat_period;  // s
} kPromises[] = {
    {"three-phase", FieldKind::Circular, Rotation::CounterClockwise, 15, 15, 0.02},
    {"three-phase-reversed", FieldKind::Circular, Rotation::Clockwise, 15, 15, 0.02},
    {"two-phase", FieldKind::Circular, Rotation::Clockwise, 10, 10, 0.02},
    {"elliptical", FieldKind::Elliptical, Rotation::Clockwise, 10, 5, 0.02},
    {"pulsating", FieldKind::Pulsating, Rotation::None, 14.142135623730951, 0, 0.02},
    {"two-frequencies", FieldKind::MixedFrequencies, Rotation::None, std::nullopt, std::nullopt, 0.02},
    // One current through the two coils left, in opposite senses: sqrt(3) x 10 A/m along 150 degrees.
    {"open-phase", FieldKind::Pulsating, Rotation::None, 10 * 1.7320508075688772, 0, 0.02},
    // The forward field 1.5 x 25/3, the backward one 1.5 x 5/3.
    {"unbalanced", FieldKind::Elliptical, Rotation::CounterClockwise, 15, 10, 0.02},
};

TEST(PresetsTest, EveryPresetIsAcceptedAndItsFieldDoesWhatItsNameSays) {
  // Filled by the first loop and read in the second, which looks for presets without a row.
  std::set<std::string> promised;
  for (const Promise& p : kPromises) {
    SCOPED_TRACE(p.name);
    promised.insert(p.name);
    const Preset* preset = FindPreset(p.name);
    ASSERT_NE(preset, nullptr);
    const CoilList list = ParseCoilList(preset->Coils);
    ASSERT_TRUE(list.Ok()) << list.Error;
    const analysis::FieldAnalysis a = Analyse(list);
    EXPECT_EQ(a.Kind, p.kind);
    EXPECT_EQ(a.Sense, p.sense);
    EXPECT_EQ(a.Largest.has_value(), p.largest.has_value());
    if (a.Largest && p.largest) {
      EXPECT_NEAR(*a.Largest, *p.largest, 1e-12);
      EXPECT_NEAR(*a.Smallest, *p.smallest, 1e-12);
    }
    EXPECT_EQ(a.RepeatPeriod.has_value(), p.repeat_period.has_value());
    if (a.RepeatPeriod && p.repeat_period) {
      EXPECT_NEAR(*a.RepeatPeriod, *p.repeat_period, 1e-15);
    }
  }
  std::set<std::string> names;
  for (const Preset& p : Presets()) {
    EXPECT_TRUE(names.insert(std::string(p.Name)).second) << "twice: " << p.Name;
    EXPECT_EQ(promised.count(std::string(p.Name)), 1u) << "no promise checked for " << p.Name;
    EXPECT_FALSE(p.Description.empty());
    EXPECT_EQ(p.Description.find('\n'), std::string_view::npos) << p.Name;
  }
  // Lookup goes by the exact name: an underscore for the hyphen finds nothing.
  EXPECT_EQ(FindPreset("three_phase"), nullptr);
  EXPECT_EQ(FindPreset(""), nullptr);
}

// Each preset typed into the program's own dialog: taken at the first try, every answer on its row as typed.
TEST(PresetsTest, KeysTypedIntoTheDialogShowEachAnswerAsTyped) {
  for (const Preset& p : Presets()) {
    SCOPED_TRACE(std::string(p.Name));
    const CoilList list = ParseCoilList(p.Coils);
    ASSERT_TRUE(list.Ok());
    const DialogRun run = TypeIntoDialog(DialogKeys(list.Coils));
    EXPECT_TRUE(run.TookEveryAnswerAsTyped());
    EXPECT_EQ(run.Rows[10], DialogRow(0, 0, std::to_string(list.Coils.size())));
    for (size_t k = 0; k < list.Coils.size(); ++k) {
      // The dialog numbers coils from 1, the vector from 0; coil 0 stands for the question about
      // the count.
      const int coil = static_cast<int>(k) + 1;
      const CoilAnswers& c = list.Coils[k];
      // Text is compared, not Value, so a row showing an equal number in another spelling would
      // fail.
      EXPECT_EQ(run.Rows[DialogRowNumber(coil, 1)], DialogRow(coil, 1, c.Orientation.Text));
      EXPECT_EQ(run.Rows[DialogRowNumber(coil, 2)], DialogRow(coil, 2, c.FieldMax.Text));
      EXPECT_EQ(run.Rows[DialogRowNumber(coil, 3)], DialogRow(coil, 3, c.Frequency.Text));
      EXPECT_EQ(run.Rows[DialogRowNumber(coil, 4)], DialogRow(coil, 4, c.Phase.Text));
    }
    // Coil 3's rows stay blank with two coils.
    if (list.Coils.size() == 2) {
      for (int q = 1; q <= 4; ++q) EXPECT_EQ(run.Rows[DialogRowNumber(3, q)], std::string(80, ' '));
    }
  }
}

}  // namespace
}  // namespace vorti::scenario
