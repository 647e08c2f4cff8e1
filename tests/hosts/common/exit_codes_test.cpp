/*
 * Checks ExitCodeLines on a small table made here, which fixes the help's format for both readers,
 * then checks the rows of the real kExitCodes.
 */
#include "hosts/common/exit_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorti {
namespace {

TEST(ExitCodesTest, EachHelpListsItsRowsAndJoinsAGroup) {
  // Codes 200 and 203 share their meanings and so one line; an empty last field, as for 3 and 4,
  // leaves the row out of the page's help.
  constexpr ExitCodeMeaning kTable[] = {
      {0, "ended", "ended"},     {3, "headless only", ""}, {4, "headless too", ""},
      {255, "broken", "broken"}, {200, "fatal", "fatal!"}, {203, "fatal", "fatal!"},
  };
  EXPECT_EQ(ExitCodeLines(ExitCodeReader::CommandLine, kTable),
            "  0    ended\n"
            "  3    headless only\n"
            "  4    headless too\n"
            "  255  broken\n"
            "  200, 203  fatal\n");
  EXPECT_EQ(ExitCodeLines(ExitCodeReader::Page, kTable),
            "  0    ended\n"
            "  255  broken\n"
            "  200, 203  fatal!\n");
}

// A code that means two things, or a page meaning with no command line one, would make the helps disagree.
TEST(ExitCodesTest, EachCodeHasOneRowAndTheCommandLineNamesIt) {
  std::set<int> codes;
  for (const ExitCodeMeaning& row : kExitCodes) {
    EXPECT_TRUE(codes.insert(row.Code).second) << row.Code;
    EXPECT_FALSE(row.CommandLine.empty()) << row.Code;
  }
  // The loop above would pass with a row missing, even on an empty table; this one finds such a
  // gap.
  for (int code :
       {0, 1, kExitCommandLine, kExitScriptUsedUp, kExitKeyDuringSteps, kExitSnapshotFailed,
        kExitTerminalGone, kExitNoHost, kExitDisplayGone, kExitOutputFailed, 255, 200, 203, 205, 207})
    EXPECT_EQ(codes.count(code), 1u) << code;
}

}  // namespace
}  // namespace vorti
