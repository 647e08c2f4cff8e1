// The cursor's blink: on for 8/70 s from the start, off for as long, and so on; only while a line is read on
// the text screen; and the time of its next change, so that a host sleeps until then and no longer.
#include "hosts/common/cursor_blink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vorti {
namespace {

using namespace std::chrono_literals;
using Clock = CursorBlink::Clock;

constexpr Clock::time_point kStart(1h);
constexpr Clock::duration kPhase = CursorBlink::kPhase;

class CursorBlinkTest : public ::testing::Test {
 protected:
  CursorBlinkTest() { machine_->ReadingLine = true; }

  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();  // too big for the stack
  CursorBlink blink_{kStart};
};

TEST_F(CursorBlinkTest, OnAndOffEightFramesOfTheVgaEach) {
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(kPhase).count(), 114'285);
  struct Case {
    Clock::duration Since;
    bool Shown;
    Clock::duration NextChange;  // since the start
  };
  const Case cases[] = {
      {0ns, true, kPhase},
      {kPhase - 1ns, true, kPhase},
      {kPhase, false, 2 * kPhase},
      {2 * kPhase - 1ns, false, 2 * kPhase},
      {2 * kPhase, true, 3 * kPhase},
      {701 * kPhase + 5ms, false, 702 * kPhase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(c.Since).count()) +
                 " us");
    EXPECT_EQ(blink_.Shown(*machine_, kStart + c.Since), c.Shown);
    EXPECT_EQ(blink_.NextChange(*machine_, kStart + c.Since), kStart + c.NextChange);
  }
}

TEST_F(CursorBlinkTest, NoCursorUnlessALineIsReadOnTheTextScreen) {
  struct Case {
    DisplayMode Mode;
    bool ReadingLine;
  };
  for (const Case c : {Case{DisplayMode::Text, false}, Case{DisplayMode::Graphics, true},
                       Case{DisplayMode::Graphics, false}}) {
    machine_->Mode = c.Mode;
    machine_->ReadingLine = c.ReadingLine;
    EXPECT_FALSE(blink_.Shown(*machine_, kStart));
    EXPECT_EQ(blink_.NextChange(*machine_, kStart), std::nullopt);
  }
}

}  // namespace
}  // namespace vorti
