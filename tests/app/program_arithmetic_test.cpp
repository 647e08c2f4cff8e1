// What the program's own arithmetic makes of a coil table, against the program itself: the field that the
// analysis then describes is the one the program computes at every step, and the runtime error it foresees
// is the one with which the program ends, in the same step.
#include "app/program_arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/field_analysis.h"
#include "core/program.h"
#include "core/state.h"
#include "platform/graphics_kernel.h"
#include "scenario/coil_list.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

std::vector<scenario::CoilAnswers> Answers(const std::string& list) {
  scenario::CoilList coils = scenario::ParseCoilList(list);
  EXPECT_TRUE(coils.Ok()) << list << ": " << coils.Error;
  return coils.Coils;
}

analysis::FieldAnalysis Analyse(const std::string& list) {
  const std::vector<scenario::CoilAnswers> answers = Answers(list);
  std::vector<analysis::Coil> coils;
  for (const scenario::CoilAnswers& c : answers)
    coils.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
  return analysis::AnalyseField(coils, RunProgramArithmetic(answers));
}

// Angles that the program's Reals cannot hold: the analysis describes the field that the program computes,
// at every step it draws, not the one the typed angles would give.
TEST(ProgramArithmeticTest, TheAnalysedFieldIsTheOneThatTheProgramComputes) {
  const struct {
    const char* list;
    analysis::FieldKind kind;
    double smallest, largest;  // A/m
  } cases[] = {
      // The program's sine of an argument of 1e17 degrees is 0 at every step: coil 2 adds nothing, and coil 1
      // alone swings along the horizontal.
      {"0,10,50,0;90,10,50,1e17", analysis::FieldKind::Pulsating, 0, 10},
      {"0,10,50,0;90,10,50,1e14", analysis::FieldKind::Pulsating, 0, 10},
      // Its cosine and sine of an orientation of 1e17 degrees are both 0: the coil has no axis.
      {"0,10,50,0;1e17,10,50,90", analysis::FieldKind::Pulsating, 0, 10},
      // At 1e12 degrees its axis is 1.2 degrees off and 0.4 % long.
      {"0,10,50,0;1e12,10,50,90", analysis::FieldKind::Elliptical, 8.99598, 10.9524},
      // 2 pi f t of 1e30 Hz holds nothing of a turn at the steps of a 50 Hz coil.
      {"0,10,50,0;90,10,1e30,0", analysis::FieldKind::Pulsating, 0, 10},
      // What the program holds exactly stays as typed.
      {"0,10,50,0;90,10,50,-90", analysis::FieldKind::Circular, 10, 10},
      {"0,10,50,720;450,10,50,-450", analysis::FieldKind::Circular, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::optional<analysis::FieldAnalysis> analysis;
    double sampled_min = INFINITY, sampled_max = 0, worst = 0;
    int compared = 0, worst_step = 0;
    TestHost host;
    host.Type(scenario::DialogKeys(Answers(c.list))).TypeAfterPolls(199, kEsc).OnPoll([&](int poll) {
      if (!analysis) analysis = Analyse(c.list);
      const analysis::Vector2 tip = analysis::ResultantAt(*analysis, State.TimeNow.ToDouble());
      const double off =
          std::max(std::abs(tip.X - State.SumX.ToDouble()), std::abs(tip.Y - State.SumY.ToDouble()));
      if (off > worst) worst = off, worst_step = poll;
      sampled_min = std::min(sampled_min, State.ResultantMagnitude.ToDouble());
      sampled_max = std::max(sampled_max, State.ResultantMagnitude.ToDouble());
      ++compared;
    });
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(compared, 200);
    EXPECT_LT(worst, 1e-9) << "A/m off the program's resultant at step " << worst_step;
    EXPECT_EQ(analysis->Kind, c.kind);
    EXPECT_NEAR(*analysis->Smallest, c.smallest, 1e-4);
    EXPECT_NEAR(*analysis->Largest, c.largest, 1e-4);
    // 100 steps a turn come within 1 - cos(pi / 100) of the extremes.
    EXPECT_NEAR(sampled_min, c.smallest, 0.01 * c.largest);
    EXPECT_NEAR(sampled_max, c.largest, 0.01 * c.largest);
  }
}

TEST(ProgramArithmeticTest, HowItHoldsEachCoil) {
  const struct {
    const char* list;
    int coil;  // from 1
    bool axis, no_field;
    double departure_from, departure_to;  // 0, 0: none
  } cases[] = {
      {"0,10,50,0;90,10,50,1e17", 2, false, true, 0.99, 1.01},
      {"0,10,50,0;1e17,10,50,90", 2, true, true, 0, 0},
      {"0,10,50,0;1e12,10,50,90", 2, true, false, 0, 0},
      // Beyond its precision, and drawn: its sine is off by 2 %, in steps.
      {"0,10,50,0;90,10,50,1e12", 2, false, false, 0.01, 0.05},
      {"0,10,50,1e9;90,10,50,0", 1, false, false, 1e-5, 1e-4},
      // Within a millionth.
      {"0,10,50,1e6;90,10,50,0", 1, false, false, 0, 0},
      {"0,10,50,0;90,10,50,-90", 2, false, false, 0, 0},
      {"0,10,50,-359.9;90,10,50,0", 1, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const analysis::ProgramArithmetic program = RunProgramArithmetic(Answers(c.list));
    ASSERT_EQ(program.Coils.size(), 2u);
    EXPECT_FALSE(program.Stop);
    const analysis::CoilAsComputed& coil = program.Coils[c.coil - 1];
    EXPECT_EQ(coil.Axis.has_value(), c.axis);
    EXPECT_EQ(coil.NoField, c.no_field);
    if (c.departure_to == 0) {
      EXPECT_FALSE(coil.PhaseDeparture);
    } else {
      ASSERT_TRUE(coil.PhaseDeparture);
      EXPECT_GT(*coil.PhaseDeparture, c.departure_from);
      EXPECT_LT(*coil.PhaseDeparture, c.departure_to);
    }
    const analysis::CoilAsComputed& other = program.Coils[2 - c.coil];
    EXPECT_FALSE(other.Axis || other.NoField || other.PhaseDeparture);
  }
}

// Border values that the dialog accepts; the runtime error foreseen, and what the program does.
struct Border {
  const char* list;
  std::optional<int> code;      // none: runs on
  std::optional<int64_t> step;  // the step it stops in; none: in the static scene
};

const Border kBorders[] = {
    // The resultant's square beyond the Reals: 1.31e19^2 is, 1.3e19^2 is not.
    {"0,1.31e19,50,0;90,1.31e19,50,-90", 205, 0},
    {"0,1.3e19,50,0;90,1.3e19,50,-90", std::nullopt, std::nullopt},
    // Pulsating from 0: its magnitude grows past 1.304e19 in step 19.
    {"0,1e19,50,0;90,1e19,50,0", 205, 19},
    // The scene's window 2 * FieldScale, its period 1 / f, its direction line's angle (1e38 * pi).
    {"0,1e38,50,0;90,10,50,0", 205, std::nullopt},
    {"0,10,50,0;90,10,3e-39,0", 205, std::nullopt},
    {"0,10,50,0;1e38,10,50,0", 205, std::nullopt},
    // The step's angles: the phase in radians, 2 pi f.
    {"0,10,50,0;90,10,50,1e38", 205, 0},
    {"0,10,50,0;90,10,1e38,0", 205, 0},
    // SumY / SumX: a phase of 1e-30 degrees leaves SumX at 1.7e-32 in step 0.
    {"0,1,50,1e-30;90,1e7,50,90", 205, 0},
    // The time graph's column of a step beyond 266 periods of 1e33 s.
    {"0,10,1e-33,0;90,10,50,0", 205, 26604},
    // Values too small to see, and runs on.
    {"0,10,50,0;90,3e-39,50,0", std::nullopt, std::nullopt},
};

TEST(ProgramArithmeticTest, ForeseesTheRuntimeErrorOfBorderValues) {
  for (const Border& b : kBorders) {
    SCOPED_TRACE(b.list);
    const analysis::ProgramArithmetic program = RunProgramArithmetic(Answers(b.list));
    ASSERT_EQ(program.Stop.has_value(), b.code.has_value());
    if (!b.code) continue;
    EXPECT_EQ(program.Stop->Code, *b.code);
    EXPECT_EQ(program.Stop->Step, b.step);
  }
}

// The program on the same coils: it ends with the error in the step foreseen, after that many polls; the
// text size tells the scene (size 1) from the animation (size 2).
TEST(ProgramArithmeticDeathTest, TheProgramEndsAsForeseen) {
  for (const Border& b : kBorders) {
    SCOPED_TRACE(b.list);
    const std::string keys = scenario::DialogKeys(Answers(b.list));
    if (!b.code) {
      // It runs on at least through the steps where the others stop.
      TestHost host;
      host.Type(keys).TypeAfterPolls(400, kEsc);
      EXPECT_EQ(RunProgram(), 0);
      EXPECT_EQ(host.Polls(), 401);
      continue;
    }
    const std::string ended = b.step ? "polls " + std::to_string(*b.step) + " in the animation\n"
                                     : std::string("polls 0 in the scene\n");
    EXPECT_EXIT(
        {
          TestHost host;
          host.Type(keys).OnHandBack([&host] {
            std::fprintf(stderr, "polls %d in the %s\n", host.Polls(),
                         TextHeight("x") == 16 ? "animation" : "scene");
          });
          RunProgram();
        },
        testing::ExitedWithCode(*b.code), ended);
  }
}

// The page asks while its program runs: the program's state is as it was before.
TEST(ProgramArithmeticTest, LeavesTheProgramsStateAsItWas) {
  StartUp();
  State.CoilFieldMax[1] = Real(7);
  State.CoilCount = 3;
  State.ThreeCoils = true;
  State.StepIndex = 1234;
  State.TimeNow = Real(5);
  State.FieldScale = Real(9);
  State.VectorRegion.Right = 77;
  RunProgramArithmetic(Answers("0,1e19,50,0;90,1e19,50,0"));
  EXPECT_EQ(State.CoilFieldMax[1], Real(7));
  EXPECT_EQ(State.CoilFieldMax[2], Real());
  EXPECT_EQ(State.CoilCount, 3);
  EXPECT_TRUE(State.ThreeCoils);
  EXPECT_EQ(State.StepIndex, 1234);
  EXPECT_EQ(State.TimeNow, Real(5));
  EXPECT_EQ(State.FieldScale, Real(9));
  EXPECT_EQ(State.VectorRegion.Right, 77);
  EXPECT_EQ(State.StepsPerPeriod, 100);
}

}  // namespace
}  // namespace vorti
