/*
 * Feeds scripted input to the machine and reads its text screen back. Scheduled keys and
 * Ctrl-Breaks share one list ordered by poll index: Poll delivers those that are due, while
 * WaitForKey takes the earliest whatever its index. The row helpers go through the two cell
 * readers, which turn positions counted from 1 into the machine's, counted from 0.
 */
#include "tests/support/test_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"

namespace vorti {

std::string NoCharacterKey(uint8_t code) {
  // The count constructor keeps the zero byte, which a "\0" literal would lose as its terminator.
  return std::string(1, '\0') + static_cast<char>(code);
}

TestHost::TestHost() {
  AttachHost(*this);
}

TestHost::~TestHost() {
  DetachHost(*this);
}

TestHost& TestHost::Type(std::string_view keys) {
  Machine& machine = TheMachine();
  machine.Keys.insert(machine.Keys.end(), keys.begin(), keys.end());
  return *this;
}

TestHost& TestHost::TypeAfterPolls(int polls, std::string_view keys) {
  Schedule(polls, std::string(keys), false);
  return *this;
}

TestHost& TestHost::CtrlBreakAfterPolls(int polls) {
  // Zero takes effect at once; scheduled, it would be held back until the next poll or wait.
  if (polls == 0) {
    TheMachine().CtrlBreak = true;
  } else {
    Schedule(polls, {}, true);
  }
  return *this;
}

void TestHost::Schedule(int polls, std::string keys, bool ctrl_break) {
  Arrival arrival{polls_ + polls, std::move(keys), ctrl_break};
  // upper_bound places an arrival behind those due at the same poll, so their keys keep the order
  // of the calls.
  auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), arrival.at_poll,
                                [](int at, const Arrival& a) { return at < a.at_poll; });
  arrivals_.insert(later, std::move(arrival));
}

void TestHost::Deliver(Machine& machine, const Arrival& arrival) {
  machine.Keys.insert(machine.Keys.end(), arrival.keys.begin(), arrival.keys.end());
  if (arrival.ctrl_break) machine.CtrlBreak = true;
}

void TestHost::Poll(Machine& machine) {
  // Counted before the callback runs, so anything the callback schedules is counted from the next
  // poll.
  const int poll = polls_++;
  if (on_poll_) on_poll_(poll);
  while (!arrivals_.empty() && arrivals_.front().at_poll <= poll) {
    Deliver(machine, arrivals_.front());
    arrivals_.erase(arrivals_.begin());
  }
}

void TestHost::WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) {
  const int wait = waits_++;
  if (on_wait_) on_wait_(wait);
  if (machine.KeyArrived()) return;
  // One arrival per wait, and polls_ stays as it is, so the others keep their due polls.
  if (!arrivals_.empty()) {
    Deliver(machine, arrivals_.front());
    arrivals_.erase(arrivals_.begin());
    return;
  }
  if (deadline) return;  // no key would come before it: the time passes at once
  std::fputs("test host: no more keys\n", stderr);
  // _exit skips the stdio flush, so buffered output would be lost without this.
  std::fflush(stdout);
  _exit(kNoMoreKeysExitCode);
}

void TestHost::HandBack() noexcept {
  ++hand_backs_;
  if (on_hand_back_) on_hand_back_();
}

std::string TextRow(int row) {
  std::string text;
  for (int column = 1; column <= Machine::kColumns; ++column)
    text += static_cast<char>(CellCharacter(column, row));
  return text;
}

std::string TextRowUtf8(int row) {
  return Cp437ToUtf8(TextRow(row));
}

std::string ForegroundRow(int row) {
  std::string digits;
  for (int column = 1; column <= Machine::kColumns; ++column)
    digits += "0123456789ABCDEF"[CellAttribute(column, row) & 0x0F];
  return digits;
}

std::string BackgroundRow(int row) {
  std::string digits;
  for (int column = 1; column <= Machine::kColumns; ++column)
    digits += static_cast<char>('0' + (CellAttribute(column, row) >> 4 & 0x07));
  return digits;
}

std::string ScreenUtf8() {
  std::string screen;
  for (int row = 1; row <= Machine::kRows; ++row) screen += TextRowUtf8(row) + "\n";
  return screen;
}

uint8_t CellCharacter(int column, int row) {
  return TheMachine().Cell(column - 1, row - 1).Character;
}
uint8_t CellAttribute(int column, int row) {
  return TheMachine().Cell(column - 1, row - 1).Attribute;
}

}  // namespace vorti
