// The pace of the animation in the hosts that set one (window, terminal, browser): one step per 1/N s, N the
// steps per second of --rate. The host asks at each key poll of the animation when the next step may begin,
// and waits until then, or less when a key comes.
#pragma once

#include <chrono>
#include <optional>

namespace vorti {

// Clock is a std::chrono clock: the hosts use the steady clock, the tests a clock that they move themselves.
template <typename Clock>
class BasicStepPacing {
 public:
  using Duration = typename Clock::duration;
  using TimePoint = typename Clock::time_point;

  // 0 steps per second (or fewer) is no pace: each step may begin at once.
  explicit BasicStepPacing(int steps_per_second)
      : period_(steps_per_second > 0 ? Duration(std::chrono::seconds(1)) / steps_per_second
                                     : Duration::zero()) {}

  bool Paced() const { return period_ != Duration::zero(); }
  Duration Period() const { return period_; }

  // Called once per step, at the poll after its last pixel: when the next step may begin. Each step's time
  // is one period after the previous step's, so that a step that came late is made up by a shorter wait
  // before the next, and the rate holds on a machine that is slow now and then. A step later than one period
  // (the first of an animation, a stall, a browser tab that was hidden) starts the count again from now:
  // the steps missed are not rushed through in a burst.
  TimePoint NextStepAt() {
    const TimePoint now = Clock::now();
    if (!Paced()) return now;
    TimePoint next = due_ ? *due_ + period_ : now;
    if (next < now - period_) next = now;
    due_ = next;
    return next;
  }

 private:
  Duration period_;
  std::optional<TimePoint> due_;  // the time that the last call gave
};

extern template class BasicStepPacing<std::chrono::steady_clock>;
using StepPacing = BasicStepPacing<std::chrono::steady_clock>;

}  // namespace vorti
