// A host's hold on the animation: the step that the picture shows counted from the polls, an animation's
// end at the poll that leaves a key, and the pause with its single steps.
#include "hosts/common/animation_control.h"

#include <gtest/gtest.h>

namespace vorti {
namespace {

// polls key polls that find no key.
void Steps(AnimationControl& control, int polls) {
  for (int i = 0; i < polls; ++i) {
    control.BeginPoll();
    control.EndPoll(false);
  }
}

TEST(AnimationControlTest, CountsTheStepsOfEachAnimationFromItsFirstPoll) {
  AnimationControl control;
  EXPECT_EQ(control.StepShown(), -1);
  EXPECT_EQ(control.Animations(), 0);
  for (int64_t expected = 0; expected < 3; ++expected) {
    EXPECT_EQ(control.BeginPoll(), expected);
    EXPECT_EQ(control.StepShown(), expected);
    control.EndPoll(false);
  }
  EXPECT_TRUE(control.Running());
  // The poll after step 3 finds a key: the program stops there, and the next poll begins a new animation.
  EXPECT_EQ(control.BeginPoll(), 3);
  control.EndPoll(true);
  EXPECT_FALSE(control.Running());
  EXPECT_EQ(control.StepShown(), -1);
  EXPECT_EQ(control.BeginPoll(), 0);
  EXPECT_EQ(control.Animations(), 2);
}

TEST(AnimationControlTest, PausesOnlyARunningAnimationAndStepsOnlyWhilePaused) {
  AnimationControl control;
  // In the dialog there is nothing to hold: the next animation starts running.
  EXPECT_FALSE(control.SetPaused(true));
  Steps(control, 1);
  EXPECT_FALSE(control.Paused());

  control.AskStep();  // running: no step to take
  EXPECT_FALSE(control.TakeStep());

  EXPECT_TRUE(control.SetPaused(true));
  control.AskStep();
  control.AskStep();
  EXPECT_TRUE(control.TakeStep());
  EXPECT_TRUE(control.TakeStep());
  EXPECT_FALSE(control.TakeStep());

  // Going on drops the steps asked and not taken; pausing again does not bring them back.
  control.AskStep();
  EXPECT_FALSE(control.SetPaused(false));
  EXPECT_TRUE(control.SetPaused(true));
  EXPECT_FALSE(control.TakeStep());
}

TEST(AnimationControlTest, TheKeyThatEndsTheAnimationEndsItsPause) {
  AnimationControl control;
  Steps(control, 5);
  control.SetPaused(true);
  control.AskStep();
  control.BeginPoll();
  control.EndPoll(true);
  EXPECT_FALSE(control.Paused());
  EXPECT_FALSE(control.TakeStep());
  EXPECT_EQ(control.BeginPoll(), 0);
  EXPECT_FALSE(control.Paused());
}

}  // namespace
}  // namespace vorti
