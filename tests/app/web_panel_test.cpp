// What the web page's panel learns of a pass: the coils read back from the dialog's rows of the real program,
// by preset and by hand with refused answers, none where the rows cannot be read whole; the tip at each step
// against the program's own resultant; the pass as JSON.
#include "app/web_panel.h"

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

class WebPanelProgramTest : public ::testing::Test {
 protected:
  // Runs the program, on a fresh machine, on keys, then ESC once the animation has drawn `steps` steps;
  // returns the pass read at the animation's first poll.
  std::optional<PanelPass> Run(const std::string& keys, int steps = 1) {
    std::optional<PanelPass> pass;
    std::optional<std::string> list;
    TestHost host;
    host.Type(keys).TypeAfterPolls(steps - 1, kEsc).OnPoll([&](int poll) {
      if (poll == 0) {
        pass = ReadPass(TheMachine());
        list = DialogCoilList(TheMachine());
      }
      if (look) look(poll, pass);
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(pass.has_value(), list.has_value());
    return pass;
  }

  std::function<void(int poll, const std::optional<PanelPass>&)> look;
};

TEST_F(WebPanelProgramTest, EveryPresetIsReadBackFromTheDialogAsItsList) {
  for (const scenario::Preset& preset : scenario::Presets()) {
    const std::optional<PanelPass> pass =
        Run(scenario::DialogKeys(scenario::ParseCoilList(preset.Coils).Coils));
    ASSERT_TRUE(pass) << preset.Name;
    EXPECT_EQ(pass->CoilList, preset.Coils);
    EXPECT_EQ(pass->Scenario, preset.Name);
  }
}

TEST_F(WebPanelProgramTest, AHandTypedPassIsReadAsTheAnswersThatTheDialogTook) {
  // Refused answers asked again on their rows; blanks before a number and other written forms kept as typed.
  const std::optional<PanelPass> pass =
      Run("4\r 3\r0\r0\r10\r50\r0\r0\r12e1\r1e1\r5e1\r-120\r+240\r10.\r50\r-2.4E2\r");
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->CoilList, "0,10,50,0;12e1,1e1,5e1,-120;+240,10.,50,-2.4E2");
  EXPECT_EQ(pass->Scenario, "coils");
  EXPECT_EQ(pass->Analysis.Kind, analysis::FieldKind::Circular);
  EXPECT_NEAR(*pass->Analysis.PositiveField, 15, 1e-9);
}

TEST_F(WebPanelProgramTest, ALaterPassIsReadAsItsOwnAnswers) {
  std::vector<std::string> lists;
  TestHost host;
  host.Type("3\r0\r10\r50\r0\r120\r10\r50\r-120\r240\r10\r50\r-240\r")
      .TypeAfterPolls(3, "x2\r0\r5\r60\r0\r90\r5\r60\r90\r")
      .TypeAfterPolls(5, kEsc)
      .OnPoll([&](int) {
        if (const std::optional<std::string> list = DialogCoilList(TheMachine()))
          if (lists.empty() || lists.back() != *list) lists.push_back(*list);
      });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(lists,
            (std::vector<std::string>{"0,10,50,0;120,10,50,-120;240,10,50,-240", "0,5,60,0;90,5,60,90"}));
}

TEST_F(WebPanelProgramTest, RowsThatMayNotHoldTheWholeAnswerAreNotRead) {
  // A refused answer that wrapped leaves its rest in the prompt's row, from column 1 on.
  EXPECT_FALSE(Run("2\r0\r" + std::string(40, '1') + "x\r10\r50\r0\r90\r10\r50\r90\r"));
  // An answer that reaches the last column may have gone on past it.
  const std::string to_the_end = std::string(28, '0') + "1";  // columns 52 to 80
  EXPECT_FALSE(Run("2\r0\r10\r50\r" + to_the_end + "\r90\r10\r50\r90\r"));
  // One column less is read.
  const std::optional<PanelPass> pass = Run("2\r0\r10\r50\r" + to_the_end.substr(1) + "\r90\r10\r50\r90\r");
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->CoilList, "0,10,50," + to_the_end.substr(1) + ";90,10,50,90");
  // A screen with no dialog.
  EXPECT_FALSE(ReadPass(Machine{}));
}

TEST_F(WebPanelProgramTest, TheTipAtEachStepIsTheProgramsResultant) {
  for (const char* name : {"three-phase", "two-frequencies"}) {
    const scenario::Preset& preset = *scenario::FindPreset(name);
    int compared = 0;
    look = [&](int poll, const std::optional<PanelPass>& pass) {
      ASSERT_TRUE(pass);
      // Poll p comes after step p, and after the program counted it.
      EXPECT_EQ(State.StepIndex, poll + 1);
      EXPECT_NEAR(StepTime(pass->PeriodScale, poll), State.TimeNow.ToDouble(), 1e-12) << name << " " << poll;
      const analysis::Vector2 tip = TipAtStep(*pass, poll);
      EXPECT_NEAR(tip.X, State.SumX.ToDouble(), 1e-9) << name << " step " << poll;
      EXPECT_NEAR(tip.Y, State.SumY.ToDouble(), 1e-9) << name << " step " << poll;
      ++compared;
    };
    Run(scenario::DialogKeys(scenario::ParseCoilList(preset.Coils).Coils), 250);
    EXPECT_EQ(compared, 250);
  }
  // The program's step index is 16 bits: after 32767 its time starts again from -32768 steps.
  EXPECT_EQ(StepTime(0.02, 32768), StepTime(0.02, -32768));
  EXPECT_DOUBLE_EQ(StepTime(0.02, 32768), -32768 * 0.02 / 100);
  EXPECT_DOUBLE_EQ(StepTime(0.02, 32767), 32767 * 0.02 / 100);
}

TEST_F(WebPanelProgramTest, ThePanelDescribesWhatTheProgramComputes) {
  const auto keys = [](const char* list) {
    return scenario::DialogKeys(scenario::ParseCoilList(list).Coils);
  };
  // Coil 2's phase is beyond the program's Reals: its field is 0, and the tip follows coil 1 alone.
  double worst = 0;
  look = [&](int, const std::optional<PanelPass>& pass) {
    ASSERT_TRUE(pass);
    const analysis::Vector2 tip = TipAtStep(*pass, State.StepIndex - 1);
    worst =
        std::max({worst, std::abs(tip.X - State.SumX.ToDouble()), std::abs(tip.Y - State.SumY.ToDouble())});
  };
  std::optional<PanelPass> pass = Run(keys("0,10,50,0;90,10,50,1e17"), 150);
  ASSERT_TRUE(pass);
  EXPECT_LT(worst, 1e-9);
  std::string json = PassJson(pass);
  EXPECT_NE(json.find("\"notes\": [\"Coil 2 adds no field in the program: its initial phase 1e+17 deg"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"kind\": \"pulsating\""), std::string::npos);

  // The program will stop in step 19; the panel reads the pass at its first poll and ESC ends it before.
  look = nullptr;
  pass = Run(keys("0,1e19,50,0;90,1e19,50,0"), 2);
  ASSERT_TRUE(pass && pass->Analysis.Stop);
  EXPECT_EQ(pass->Analysis.Stop->Step, 19);
  json = PassJson(pass);
  for (const char* part :
       {"\"runtime_error\": 205,\n  \"runtime_error_step\": 19\n",
        "\"notes\": [\"The program will stop with runtime error 205 (floating-point overflow) "
        "in its step 19: it shows 19 steps first.\"]}"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
}

TEST(WebPanelJsonTest, APassAndAnUnknownOne) {
  EXPECT_EQ(PassJson(std::nullopt),
            "{\"scenario\": null, \"coils\": null, \"period_scale_s\": null, \"analysis\": null, "
            "\"path_span_s\": null, \"path\": null, \"notes\": null}");

  PanelPass pass;
  pass.CoilList = "0,10,50,0;90,10,50,90";
  pass.Scenario = "two-phase";
  pass.PeriodScale = 0.02;
  pass.Coils = {{0, 10, 50, 0}, {90, 10, 50, 90}};
  pass.Analysis = analysis::AnalyseField(pass.Coils);
  const std::string json = PassJson(pass);
  for (const char* part : {"{\"scenario\": \"two-phase\", \"coils\": \"0,10,50,0;90,10,50,90\", "
                           "\"period_scale_s\": 0.02, \"analysis\": {",
                           "\"kind\": \"circular\"", "\"path_span_s\": 0.02, \"path\": [[0, 10], ["})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  // The path is closed: it ends where it began, one period later.
  EXPECT_TRUE(json.ends_with(", [0, 10]], \"notes\": []}")) << json.substr(json.size() - 60);
}

}  // namespace
}  // namespace vorti
