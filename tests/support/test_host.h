// A host for in-process tests: it shows nothing, types the keys a test gives it, and lets the test look at
// the machine at any key poll.
//
//   TestHost host;                        // attached at once, on a fresh machine; detached when it goes away
//   host.Type("2\r");                     // keys waiting now
//   host.TypeAfterPolls(400, "\x1b");     // ESC seen by the 401st key poll of the animation from now
//   host.OnPoll([](int poll) { ... });    // poll 0 comes after the animation's first step
//   vorti::RunProgram();
//   EXPECT_EQ(TextRow(1), "...");
//
// [X] keys now, and keys or a Ctrl-Break after N more polls
// [X] graphics available or not
// [X] counts of polls, waits and hand-backs
// [X] a look at the machine at every poll, every wait and at the hand-back
// [X] no hang: a wait for a key that will never come ends the process with "test host: no more keys" on
//     standard error and exit code 97
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

namespace vorti {

// A mode in a failure by its name, not as bytes.
inline void PrintTo(DisplayMode mode, std::ostream* out) {
  *out << (mode == DisplayMode::Text ? "Text" : "Graphics");
}

inline constexpr int kNoMoreKeysExitCode = 97;

// ESC as the keys that Type takes.
inline constexpr char kEscBytes[] = {static_cast<char>(KeyCharacter::Esc)};
inline constexpr std::string_view kEsc(kEscBytes, sizeof kEscBytes);

// The keyboard queue's bytes for a key without a character, e.g. NoCharacterKey(KeyCode::Up).
std::string NoCharacterKey(uint8_t code);

class TestHost : public Host {
 public:
  TestHost();
  ~TestHost() override;
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // Keyboard bytes (code page 437; "\r" is Enter) queued in the machine now, behind those already there.
  TestHost& Type(std::string_view keys);
  // The next `polls` key polls find none of these; the poll after them does. A wait for a key before then
  // delivers them at once: the person typed them while the program waited.
  TestHost& TypeAfterPolls(int polls, std::string_view keys);
  TestHost& CtrlBreak() { return CtrlBreakAfterPolls(0); }
  TestHost& CtrlBreakAfterPolls(int polls);

  TestHost& SetCanShowGraphics(bool can) {
    can_show_graphics_ = can;
    return *this;
  }
  // Runs at every Poll, before the keys due at it are delivered, with the poll's index from 0.
  TestHost& OnPoll(std::function<void(int poll)> look) {
    on_poll_ = std::move(look);
    return *this;
  }
  // Runs at every WaitForKey, before a key is delivered, with the wait's index from 0.
  TestHost& OnWait(std::function<void(int wait)> look) {
    on_wait_ = std::move(look);
    return *this;
  }
  // Runs at every HandBack: in a death test, the last chance to show the screen.
  TestHost& OnHandBack(std::function<void()> look) {
    on_hand_back_ = std::move(look);
    return *this;
  }

  int Polls() const { return polls_; }
  int Waits() const { return waits_; }
  int HandBacks() const { return hand_backs_; }

  void Poll(Machine& machine) override;
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override;
  bool CanShowGraphics() const override { return can_show_graphics_; }
  void HandBack() noexcept override;

 private:
  struct Arrival {
    int at_poll;  // the index of the poll that delivers it
    std::string keys;
    bool ctrl_break;
  };
  void Schedule(int polls, std::string keys, bool ctrl_break);
  static void Deliver(Machine& machine, const Arrival& arrival);

  std::vector<Arrival> arrivals_;  // in order of at_poll
  int polls_ = 0;
  int waits_ = 0;
  int hand_backs_ = 0;
  bool can_show_graphics_ = true;
  std::function<void(int)> on_poll_;
  std::function<void(int)> on_wait_;
  std::function<void()> on_hand_back_;
};

// The text screen of TheMachine(), rows and columns from 1 as on the screen.
std::string TextRow(int row);        // 80 code page 437 bytes
std::string TextRowUtf8(int row);    // the same, readable in a test's failure message
std::string ForegroundRow(int row);  // one hex digit per cell
std::string BackgroundRow(int row);  // one digit per cell
std::string ScreenUtf8();            // 25 lines, for a failure message
uint8_t CellCharacter(int column, int row);
uint8_t CellAttribute(int column, int row);

}  // namespace vorti
