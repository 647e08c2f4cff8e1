// The blink of the text cursor in the hosts that draw it themselves (window, browser): the VGA's, 8 frames of
// its 70 Hz on and 8 off, counted from the host's start. It shows only while a line is read on the text
// screen, where the console's cursor is.
#pragma once

#include <chrono>
#include <optional>

#include "platform/machine.h"

namespace vorti {

class CursorBlink {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kPhase = std::chrono::microseconds(1'000'000 * 8 / 70);

  explicit CursorBlink(Clock::time_point epoch) : epoch_(epoch) {}

  // Whether the cursor is drawn at now.
  bool Shown(const Machine& machine, Clock::time_point now) const;
  // When the blink next changes what Shown says; none while no cursor blinks.
  std::optional<Clock::time_point> NextChange(const Machine& machine, Clock::time_point now) const;

 private:
  static bool Blinks(const Machine& machine) {
    return machine.Mode == DisplayMode::Text && machine.ReadingLine;
  }

  Clock::time_point epoch_;  // an on phase begins here
};

}  // namespace vorti
