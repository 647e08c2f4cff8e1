/*
 * Calls the host's Poll and WaitForKey directly to pin down when scheduled input reaches the
 * machine, and checks the screen helpers against text written through the console. Running out of
 * keys is a death test because the host then ends the process.
 */
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/text_console.h"

namespace vorti {
namespace {

TEST(TestHostTest, KeysArriveAfterTheirPolls) {
  TestHost host;
  std::vector<int> seen;
  host.OnPoll([&](int poll) { seen.push_back(poll); });
  // "b" is scheduled before "c" but due after it, so "acb" shows that the due poll decides the
  // order.
  host.Type("a").TypeAfterPolls(2, "b").TypeAfterPolls(1, "c");
  EXPECT_EQ(TheMachine().Keys.size(), 1u);
  host.Poll(TheMachine());  // poll 0
  EXPECT_EQ(TheMachine().Keys.size(), 1u);
  host.Poll(TheMachine());  // poll 1: "c", due after 1 poll
  host.Poll(TheMachine());  // poll 2: "b"
  EXPECT_EQ(std::string(TheMachine().Keys.begin(), TheMachine().Keys.end()), "acb");
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(host.Polls(), 3);

  // Three polls have passed, so this is due at index 6: polls 3 to 5 add nothing, and the fourth
  // call brings five keys.
  host.TypeAfterPolls(3, "later");  // counted from now
  host.Poll(TheMachine());
  host.Poll(TheMachine());
  host.Poll(TheMachine());
  EXPECT_EQ(TheMachine().Keys.size(), 3u);
  host.Poll(TheMachine());
  EXPECT_EQ(TheMachine().Keys.size(), 8u);
}

TEST(TestHostTest, AWaitDeliversTheNextKeysAtOnce) {
  TestHost host;
  host.TypeAfterPolls(1000, "x").TypeAfterPolls(2000, "y");
  host.WaitForKey(TheMachine(), std::nullopt);
  EXPECT_EQ(std::string(TheMachine().Keys.begin(), TheMachine().Keys.end()), "x");
  EXPECT_EQ(host.Waits(), 1);
  host.CtrlBreakAfterPolls(5);  // due before "y"
  TheMachine().Keys.clear();
  host.WaitForKey(TheMachine(), std::nullopt);
  EXPECT_TRUE(TheMachine().CtrlBreak);
  EXPECT_TRUE(TheMachine().Keys.empty());
  TheMachine().CtrlBreak = false;
  host.WaitForKey(TheMachine(), std::nullopt);
  EXPECT_EQ(std::string(TheMachine().Keys.begin(), TheMachine().Keys.end()), "y");
  TheMachine().Keys.clear();
  host.WaitForKey(TheMachine(), Host::Clock::now());  // a deadline: returns with nothing
  EXPECT_TRUE(TheMachine().Keys.empty());
}

TEST(TestHostDeathTest, WaitingForAKeyThatNeverComesEndsTheProcess) {
  // The first ReadLine uses up the typed line; the second waits with nothing scheduled and no
  // deadline.
  EXPECT_EXIT(
      {
        TestHost host;
        host.Type("ab\r");
        ReadLine();
        ReadLine();
      },
      testing::ExitedWithCode(kNoMoreKeysExitCode), "^test host: no more keys\n$");
}

TEST(TestHostTest, ScreenHelpersReadTheCells) {
  TestHost host;
  SetBackgroundColour(1);
  SetTextColour(14);
  MoveCursor(78, 24);
  WriteText("\x85\xf8");
  EXPECT_EQ(TextRow(24).substr(77), "\x85\xf8 ");
  EXPECT_EQ(TextRowUtf8(24).substr(77), "à° ");
  // Index 76 is column 77, so only the middle two of these four cells were written.
  EXPECT_EQ(ForegroundRow(24).substr(76), "7EE7");
  EXPECT_EQ(BackgroundRow(24).substr(76), "0110");
  EXPECT_EQ(CellCharacter(79, 24), 0xF8);
  EXPECT_EQ(CellAttribute(79, 24), 0x1E);
  // Each row is 80 characters and a newline; the two written characters take two bytes each in
  // UTF-8, hence the 2.
  EXPECT_EQ(ScreenUtf8().size(), 25 * 81 + 2);
  EXPECT_EQ(NoCharacterKey(KeyCode::Up), std::string("\0H", 2));
}

}  // namespace
}  // namespace vorti
