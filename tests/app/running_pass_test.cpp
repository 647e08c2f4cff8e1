// The pass that the panels learn of, read from the program's state at the animation's first poll: by preset
// and by hand, with refused answers and answers that no dialog row holds whole; each step's geometry against
// the program's own resultant.
#include "app/running_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/state.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

class RunningPassTest : public ::testing::Test {
 protected:
  // Runs the program, on a fresh machine, on keys, then ESC once the animation has drawn `steps` steps;
  // returns the pass read at the animation's first poll.
  std::optional<classroom::Pass> Run(const std::string& keys, int steps = 1) {
    std::optional<classroom::Pass> pass;
    TestHost host;
    host.Type(keys).TypeAfterPolls(steps - 1, kEsc).OnPoll([&](int poll) {
      if (poll == 0) pass = RunningPass();
      if (look) look(poll, *pass);
    });
    EXPECT_EQ(RunProgram(), 0);
    return pass;
  }

  std::function<void(int poll, const classroom::Pass&)> look;
};

TEST_F(RunningPassTest, EveryPresetIsKnownByItsName) {
  for (const scenario::Preset& preset : scenario::Presets()) {
    const std::optional<classroom::Pass> pass =
        Run(scenario::DialogKeys(scenario::ParseCoilList(preset.Coils).Coils));
    ASSERT_TRUE(pass) << preset.Name;
    // The presets' values are written as the program holds them.
    EXPECT_EQ(pass->CoilList, preset.Coils);
    EXPECT_EQ(pass->Scenario, preset.Name);
  }
}

TEST_F(RunningPassTest, APassIsTheValuesThatTheDialogTookHoweverTheyWereTyped) {
  const struct {
    std::string keys;
    std::string list;
    std::string scenario;
  } cases[] = {
      // Refused answers asked again; other written forms of the three-phase preset's values.
      {"4\r 3\r0\r0\r10\r50\r0\r0\r12e1\r1e1\r5e1\r-120\r+240\r10.\r50\r-2.4E2\r",
       "0,10,50,0;120,10,50,-120;240,10,50,-240", "three-phase"},
      // A refused answer that wrapped, leaving its rest at the start of the prompt's row.
      {"2\r0\r" + std::string(40, '1') + "x\r10\r50\r0\r90\r10\r50\r90\r", "0,10,50,0;90,10,50,90",
       "two-phase"},
      // An answer that reaches the row's last column.
      {"2\r0\r10\r50\r" + std::string(28, '0') + "1\r90\r10\r50\r90\r", "0,10,50,1;90,10,50,90", "coils"},
      // More digits than the program holds: its value, to 12 digits.
      {"2\r0\r10\r50\r0.33333333333333333333\r90\r10\r50\r90\r", "0,10,50,0.333333333333;90,10,50,90",
       "coils"},
  };
  for (const auto& c : cases) {
    const std::optional<classroom::Pass> pass = Run(c.keys);
    ASSERT_TRUE(pass) << c.list;
    EXPECT_EQ(pass->CoilList, c.list);
    EXPECT_EQ(pass->Scenario, c.scenario);
  }
  const std::optional<classroom::Pass> typed = Run(cases[0].keys);
  EXPECT_EQ(typed->Analysis.Kind, analysis::FieldKind::Circular);
  EXPECT_NEAR(*typed->Analysis.PositiveField, 15, 1e-9);
}

TEST_F(RunningPassTest, ALaterPassIsItsOwn) {
  std::vector<std::string> lists;
  TestHost host;
  host.Type("3\r0\r10\r50\r0\r120\r10\r50\r-120\r240\r10\r50\r-240\r")
      .TypeAfterPolls(3, "x2\r0\r5\r60\r0\r90\r5\r60\r90\r")
      .TypeAfterPolls(5, kEsc)
      .OnPoll([&](int) {
        const std::string list = RunningPass().CoilList;
        if (lists.empty() || lists.back() != list) lists.push_back(list);
      });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(lists,
            (std::vector<std::string>{"0,10,50,0;120,10,50,-120;240,10,50,-240", "0,5,60,0;90,5,60,90"}));
}

TEST_F(RunningPassTest, EachStepsGeometryIsTheProgramsResultant) {
  for (const char* name : {"three-phase", "two-frequencies"}) {
    const scenario::Preset& preset = *scenario::FindPreset(name);
    int compared = 0;
    look = [&](int poll, const classroom::Pass& pass) {
      // Poll p comes after step p, and after the program counted it.
      EXPECT_EQ(State.StepIndex, poll + 1);
      const classroom::StepGeometry step = classroom::GeometryAtStep(pass, poll, {});
      EXPECT_NEAR(step.Time, State.TimeNow.ToDouble(), 1e-12) << name << " " << poll;
      EXPECT_NEAR(step.Resultant.X, State.SumX.ToDouble(), 1e-9) << name << " step " << poll;
      EXPECT_NEAR(step.Resultant.Y, State.SumY.ToDouble(), 1e-9) << name << " step " << poll;
      // The program keeps the last coil's field of the step.
      EXPECT_NEAR(step.Coils.back().X, State.CoilX.ToDouble(), 1e-9) << name << " step " << poll;
      EXPECT_NEAR(step.Coils.back().Y, State.CoilY.ToDouble(), 1e-9) << name << " step " << poll;
      ++compared;
    };
    Run(scenario::DialogKeys(scenario::ParseCoilList(preset.Coils).Coils), 250);
    EXPECT_EQ(compared, 250);
  }
}

// The pass describes the field that the program computes, and where it will stop.
TEST_F(RunningPassTest, ThePassIsTheFieldThatTheProgramComputes) {
  const auto keys = [](const char* list) {
    return scenario::DialogKeys(scenario::ParseCoilList(list).Coils);
  };
  // Coil 2's phase is beyond the program's Reals: its field is 0, and the tip follows coil 1 alone.
  double worst = 0;
  look = [&](int, const classroom::Pass& pass) {
    const classroom::StepGeometry step = classroom::GeometryAtStep(pass, State.StepIndex - 1, {});
    worst = std::max({worst, std::abs(step.Resultant.X - State.SumX.ToDouble()),
                      std::abs(step.Resultant.Y - State.SumY.ToDouble())});
  };
  std::optional<classroom::Pass> pass = Run(keys("0,10,50,0;90,10,50,1e17"), 150);
  ASSERT_TRUE(pass);
  EXPECT_LT(worst, 1e-9);
  EXPECT_EQ(pass->Analysis.Kind, analysis::FieldKind::Pulsating);
  std::string json = classroom::PassJson(*pass, {});
  for (const char* part :
       {"\"notes\": [[\"La bobina 2 non dà campo nel programma: il suo argomento iniziale di 1e+17°",
        "\"Coil 2 adds no field in the program: its initial phase 1e+17 deg"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json.substr(0, 3000);

  // The program will stop in step 19; the pass is read at its first poll and ESC ends it before.
  look = nullptr;
  pass = Run(keys("0,1e19,50,0;90,1e19,50,0"), 2);
  ASSERT_TRUE(pass && pass->Analysis.Stop);
  EXPECT_EQ(pass->Analysis.Stop->Step, 19);
  json = classroom::PassJson(*pass, {});
  for (const char* part :
       {"\"runtime_error\": 205, \"runtime_error_step\": 19, ",
        "\"The program will stop with runtime error 205 (floating-point overflow) in its step 19: "
        "it shows 19 steps first.\"]"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json.substr(0, 3000);
}

}  // namespace
}  // namespace vorti
