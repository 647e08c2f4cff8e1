/*
 * Counts an animation's steps by its key polls, and keeps the pause and the single steps asked for
 * while it lasts.
 */
#include "hosts/common/animation_control.h"

namespace vorti {

int64_t AnimationControl::BeginPoll() {
  if (!running_) {
    running_ = true;
    // The increment below turns this into 0 for the first poll.
    step_ = -1;
    ++animations_;
  }
  return ++step_;
}

void AnimationControl::EndPoll(bool key_arrived) {
  if (!key_arrived) return;
  running_ = false;
  paused_ = false;
  steps_asked_ = 0;
}

bool AnimationControl::SetPaused(bool paused) {
  if (!running_) return false;
  paused_ = paused;
  steps_asked_ = 0;
  return paused_;
}

void AnimationControl::AskStep() {
  if (paused_) ++steps_asked_;
}

bool AnimationControl::TakeStep() {
  if (steps_asked_ == 0) return false;
  --steps_asked_;
  return true;
}

}  // namespace vorti
