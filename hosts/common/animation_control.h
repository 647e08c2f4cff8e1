// A host's hold on the animation (the page's panel, the window's): which step the picture shows, the pause
// and single steps while paused. The program polls the keyboard once per animation step, after the step's
// last pixel, and only there: the step shown is the count of polls since the animation began, less one. After
// a poll that leaves a key (or a Ctrl-Break) for the program the animation ends, as the program stops at the
// key it finds; the pause ends with it.
#pragma once

#include <cstdint>

namespace vorti {

class AnimationControl {
 public:
  // At the start of a key poll: the index of the step that it follows, 0 for an animation's first.
  int64_t BeginPoll();
  // At the end of the poll: whether a key is there for the program.
  void EndPoll(bool key_arrived);

  // Between an animation's first poll and the end of its last.
  bool Running() const { return running_; }
  // The index of the step that the picture shows, or -1 when no animation runs.
  int64_t StepShown() const { return running_ ? step_ : -1; }
  // How many animations have begun.
  int64_t Animations() const { return animations_; }

  // Holds the animation at its polls, or lets it go on; ignored while none runs. Returns whether it is held.
  bool SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // While held: one step more. Ignored otherwise; each call is one step.
  void AskStep();
  // Whether a step has been asked and not yet taken; takes it.
  bool TakeStep();

 private:
  bool running_ = false;
  int64_t step_ = -1;
  int64_t animations_ = 0;
  bool paused_ = false;
  int64_t steps_asked_ = 0;
};

}  // namespace vorti
