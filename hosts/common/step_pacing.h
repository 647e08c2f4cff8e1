// The pace of the animation in the hosts that set one (window, terminal, browser): one step per 1/N s, N the
// steps per second of --rate. The host asks at each key poll of the animation when the next step may begin,
// and waits until then, or less when a key comes.
#pragma once

#include <chrono>
#include <optional>

namespace vorti {

// The rates that a person steps through for a faster or slower animation (the window's mouse wheel), slowest
// first; after the last comes 0, as fast as the machine can.
inline constexpr int kStepRates[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 240};

// The rate notches places faster (fewer than 0: slower) along kStepRates and then 0, from steps_per_second,
// which need not be one of them (--rate=25 goes to 30 or 20). Stops at either end.
int ChangeStepRate(int steps_per_second, int notches);

// Clock is a std::chrono clock: the hosts use the steady clock, the tests a clock that they move themselves.
template <typename Clock>
class BasicStepPacing {
 public:
  using Duration = typename Clock::duration;
  using TimePoint = typename Clock::time_point;

  // 0 steps per second (or fewer) is no pace: each step may begin at once.
  explicit BasicStepPacing(int steps_per_second) : period_(PeriodOf(steps_per_second)) {
    steps_per_second_ = Paced() ? steps_per_second : 0;
  }

  bool Paced() const { return period_ != Duration::zero(); }
  Duration Period() const { return period_; }
  int StepsPerSecond() const { return steps_per_second_; }

  // A new rate from now on. The step that is waited for begins one new period after the step before it, so
  // that going from 1 step per second to 60 does not wait out the second first.
  void SetStepsPerSecond(int steps_per_second) {
    const Duration old = period_;
    period_ = PeriodOf(steps_per_second);
    steps_per_second_ = Paced() ? steps_per_second : 0;
    if (due_) *due_ += period_ - old;
  }

  // When the step that the last NextStepAt gave may begin, as a change of rate has moved it since.
  TimePoint StepAt() const { return due_ ? *due_ : Clock::now(); }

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
  static Duration PeriodOf(int steps_per_second) {
    return steps_per_second > 0 ? Duration(std::chrono::seconds(1)) / steps_per_second : Duration::zero();
  }

  Duration period_;
  int steps_per_second_ = 0;
  std::optional<TimePoint> due_;  // the time that the last call gave
};

extern template class BasicStepPacing<std::chrono::steady_clock>;
using StepPacing = BasicStepPacing<std::chrono::steady_clock>;

}  // namespace vorti
