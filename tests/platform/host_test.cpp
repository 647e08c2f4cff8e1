/*
 * Checks that one host leaves nothing behind for the next, and how the process ends with a host
 * attached, detached or missing. The first test dirties the shared machine under one TestHost and
 * reads it back under a second. The others end a child process and match its exit code and its
 * stderr.
 */
#include "platform/host.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/fatal_error.h"
#include "platform/graphics_kernel.h"
#include "platform/text_console.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

TEST(HostTest, AttachingStartsAFreshMachine) {
  {
    // The block destroys this host before the second one attaches, so every setting made here must
    // be gone afterwards.
    TestHost first;
    SetConsoleWindow(5, 5, 10, 10);
    SetBackgroundColour(4);
    ClearWindow();
    first.Type("typed");
    TheMachine().CtrlBreak = true;
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    SetColor(2);
    Line(0, 0, 10, 10);
  }
  TestHost second;
  const Machine& m = TheMachine();
  EXPECT_EQ(&TheHost(), &second);
  EXPECT_EQ(m.Mode, DisplayMode::Text);
  EXPECT_TRUE(m.Keys.empty());
  EXPECT_FALSE(m.CtrlBreak);
  EXPECT_EQ(m.Pixel(5, 5), 0);
  EXPECT_EQ(CellAttribute(5, 5), 0x07);
  WriteText(std::string(81, 'w'));  // the whole screen, light grey on black
  EXPECT_EQ(TextRow(1), std::string(80, 'w'));
  EXPECT_EQ(CellAttribute(1, 2), 0x07);
  EXPECT_EQ(GraphResult(), 0);
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  // A line from a point to itself sets that one pixel; 15 shows that the earlier colour 2 is gone.
  Line(0, 0, 0, 0);
  EXPECT_EQ(m.Pixel(0, 0), 15);
}

TEST(HostDeathTest, EveryWayOutHandsTheScreenBack) {
  EXPECT_EXIT(
      {
        TestHost host;
        host.OnHandBack([] { std::fputs("handed back\n", stderr); });
        EndProcess(3);
      },
      testing::ExitedWithCode(3), "^handed back\n$");
}

TEST(HostDeathTest, ADetachedHostIsNotHandedBack) {
  EXPECT_EXIT(
      {
        {
          TestHost host;
          host.OnHandBack([] { std::fputs("handed back\n", stderr); });
        }
        EndProcess(4);
      },
      testing::ExitedWithCode(4), "^$");
}

TEST(HostDeathTest, NoHostIsAFaultOfTheProgram) {
  EXPECT_DEATH(TheHost(), "before a host was attached");
}

}  // namespace
}  // namespace vorti
