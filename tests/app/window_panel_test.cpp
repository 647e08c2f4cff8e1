// What the window's panel learns of the app, with the real program: coils taken at the first question (a line
// half typed there cleared first) and while the field turns become the next pass, and are refused half way
// through the questions or when the dialog would refuse them; the pass as the classroom model has it, the
// explorer's parts, and each step's tip against the program's own resultant.
#include "app/window_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "classroom/words.h"
#include "core/program.h"
#include "core/state.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

constexpr std::string_view kThreePhase = "0,10,50,0;120,10,50,-120;240,10,50,-240";
constexpr std::string_view kTwoPhase = "0,10,50,0;90,10,50,90";

std::string Keys(std::string_view list) {
  return scenario::DialogKeys(scenario::ParseCoilList(list).Coils);
}

class WindowPanelTest : public ::testing::Test {
 protected:
  WindowPanel model_;
};

TEST_F(WindowPanelTest, CoilsAreTakenAtTheFirstQuestionAndWhileTheFieldTurns) {
  std::vector<std::string> taken;
  TestHost host;
  int animations = 0;
  // The program starts with its first question: half an answer typed there, then the panel's coils.
  host.Type("3");
  host.OnWait([&](int wait) {
    if (wait != 0) return;
    ASSERT_TRUE(DialogAsksCoilCount(TheMachine()));
    const panel::Take take = model_.TakeCoils(TheMachine(), kTwoPhase);
    ASSERT_TRUE(take.Taken()) << take.Refusal.English;
    EXPECT_EQ(take.Keys, "\x1B" + Keys(kTwoPhase));
    host.Type(take.Keys);
  });
  int poll_in_animation = 0;
  host.OnPoll([&](int) {
    if (poll_in_animation++ == 0) {
      const std::optional<panel::Pass> pass = model_.PassOfAnimation(TheMachine(), {});
      ASSERT_TRUE(pass);
      taken.push_back(pass->Scenario);
      ++animations;
    }
    // Three steps into the first pass, the next coils; three into the second, ESC.
    if (poll_in_animation == 3 && animations == 1) {
      const panel::Take take = model_.TakeCoils(TheMachine(), kThreePhase);
      ASSERT_TRUE(take.Taken()) << take.Refusal.English;
      EXPECT_EQ(take.Keys, "\r" + Keys(kThreePhase));
      host.Type(take.Keys);
      poll_in_animation = 0;
    } else if (poll_in_animation == 3) {
      host.Type(kEsc);
    }
  });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(taken, (std::vector<std::string>{"two-phase", "three-phase"}));
}

TEST_F(WindowPanelTest, CoilsAreRefusedHalfWayThroughTheQuestionsOrWhereTheDialogWould) {
  std::vector<panel::Take> takes;
  TestHost host;
  // The count and the first coil's orientation answered: the dialog asks the first coil's field.
  host.Type("2\r0\r");
  host.OnWait([&](int wait) {
    if (wait != 0) return;
    EXPECT_FALSE(DialogAsksCoilCount(TheMachine()));
    takes.push_back(model_.TakeCoils(TheMachine(), kTwoPhase));
    takes.push_back(model_.TakeCoils(TheMachine(), "0,10,50,0"));
    host.Type("10\r50\r0\r90\r10\r50\r90\r");
  });
  host.OnPoll([&](int) { host.Type(kEsc); });
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_EQ(takes.size(), 2u);
  EXPECT_FALSE(takes[0].Taken());
  EXPECT_NE(takes[0].Refusal.English.find("answer the questions begun first"), std::string::npos);
  // Refused as the dialog would refuse it, in the classroom model's words.
  EXPECT_FALSE(takes[1].Taken());
  const std::optional<classroom::Words> why = classroom::CoilRefusal(scenario::ParseCoilList("0,10,50,0"));
  ASSERT_TRUE(why);
  EXPECT_EQ(takes[1].Refusal.Italian, why->Italian);
  EXPECT_EQ(takes[1].Refusal.English, why->English);
}

TEST_F(WindowPanelTest, ThePassAndItsStepsAreTheProgramsOwn) {
  std::optional<panel::Pass> pass;
  int compared = 0;
  TestHost host;
  host.Type(Keys(kThreePhase)).TypeAfterPolls(199, kEsc).OnPoll([&](int poll) {
    if (poll == 0) pass = model_.PassOfAnimation(TheMachine(), {2, 0.05});
    ASSERT_TRUE(pass);
    const panel::StepNumbers step = model_.StepOf(poll, {2, 0.05});
    // Poll p comes after step p.
    EXPECT_NEAR(step.Time, State.TimeNow.ToDouble(), 1e-12) << poll;
    EXPECT_NEAR(step.Tip.X, State.SumX.ToDouble(), 1e-9) << poll;
    EXPECT_NEAR(step.Tip.Y, State.SumY.ToDouble(), 1e-9) << poll;
    ASSERT_EQ(step.Coils.size(), 3u);
    EXPECT_NEAR(step.Coils[0].X + step.Coils[1].X + step.Coils[2].X, step.Tip.X, 1e-9);
    // A rotating field of one frequency: H+ and H- sum to the tip; two pole pairs, two north poles.
    ASSERT_TRUE(step.Forward && step.Backward);
    EXPECT_NEAR(step.Forward->Y + step.Backward->Y, step.Tip.Y, 1e-9);
    EXPECT_EQ(step.NorthDeg.size(), 2u);
    EXPECT_EQ(step.SouthDeg.size(), 2u);
    EXPECT_TRUE(step.RotorDeg);
    ++compared;
  });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(compared, 200);
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->Scenario, "three-phase");
  EXPECT_EQ(pass->CoilList, kThreePhase);
  // The editor's answers, coil by coil.
  ASSERT_EQ(pass->Coils.size(), 3u);
  EXPECT_EQ(pass->Coils[1], (std::array<std::string, 4>{"120", "10", "50", "-120"}));
  // The readouts as the page has them, the step's among them for the panel to fill.
  bool step_row = false;
  for (const panel::Readout& r : pass->Readouts) step_row = step_row || r.Key == "step";
  EXPECT_TRUE(step_row);
  EXPECT_EQ(pass->Readouts.front().Value.English, "circular");
  // The path closed over a period, its tip 15 A/m from the middle; the explorer's parts.
  ASSERT_GT(pass->Path.size(), 100u);
  EXPECT_NEAR(pass->Path.front().X, pass->Path.back().X, 1e-9);
  EXPECT_NEAR(std::hypot(pass->Path[37].X, pass->Path[37].Y), 15, 1e-9);
  EXPECT_EQ(pass->CoilAxes.size(), 3u);
  EXPECT_DOUBLE_EQ(pass->LargestCoil, 10);
  EXPECT_NEAR(pass->Largest, 15, 1e-9);
  EXPECT_TRUE(pass->RotatingFields && pass->FieldPoles && pass->Rotor);
  EXPECT_FALSE(pass->MachineNote);
}

}  // namespace
}  // namespace vorti
