#include "core/fatal_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "core/real.h"

namespace vorti {
namespace {

// The message goes to standard output; the child sends it to standard error, where the death test reads it.
void ToStderr() {
  std::fflush(stdout);
  dup2(2, 1);
}

TEST(FatalErrorDeathTest, MessageAndExitCode) {
  EXPECT_EXIT(
      {
        ToStderr();
        RuntimeError(203, 0x0004, 0x00AB);
      },
      testing::ExitedWithCode(203), "^Runtime error 203 at 0004:00AB\\.\n$");
  EXPECT_EXIT(
      {
        ToStderr();
        Real r = Real(1) / Real();
        (void)r;
      },
      testing::ExitedWithCode(200), "^Runtime error 200 at 0001:0030\\.\n$");
}

void SayBye() {
  std::fputs("handed back\n", stderr);
}

TEST(FatalErrorDeathTest, HandBackComesFirstAndOnce) {
  EXPECT_EXIT(
      {
        ToStderr();
        SetHandBack(SayBye);
        RuntimeError(205, 1, 2);
      },
      testing::ExitedWithCode(205), "^handed back\nRuntime error 205 at 0001:0002\\.\n$");
  EXPECT_EXIT(
      {
        SetHandBack(SayBye);
        EndProcess(255);
      },
      testing::ExitedWithCode(255), "^handed back\n$");
}

}  // namespace
}  // namespace vorti
