#include "tests/scenario/dialog_run.h"

#include <gtest/gtest.h>

#include "core/program.h"
#include "platform/machine.h"
#include "tests/support/test_host.h"

namespace vorti {

DialogRun TypeIntoDialog(std::string_view keys) {
  DialogRun run;
  TestHost host;
  host.Type(keys).TypeAfterPolls(0, "\x1b");
  // Keys run out only while the dialog still asks. "2" and "3" by turns then satisfy every question: a count,
  // a field or frequency above 0, a phase, and one of them differs from the previous coil's orientation.
  host.OnWait([&](int wait) {
    run.AskedAgain = true;
    host.Type(wait % 2 == 0 ? "2\r" : "3\r");
  });
  // The first poll comes after the animation's first step; what is still queued then was not taken by the
  // dialog. It goes, so that the ESC due at this poll ends the run.
  host.OnPoll([&](int poll) {
    if (poll != 0) return;
    for (int r = 1; r <= 25; ++r) run.Rows[r] = TextRow(r);
    run.LeftOver = !TheMachine().Keys.empty();
    TheMachine().Keys.clear();
  });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(host.Polls(), 1);
  return run;
}

int DialogRowNumber(int coil, int question) {
  // Window rows 9 (the count) and 10, 15, 20 (each coil's first question) are screen rows one lower.
  return coil == 0 ? 10 : 6 + 5 * coil + question - 1;
}

std::string DialogRow(int coil, int question, std::string_view answer) {
  // Code page 437: 248 is the degree sign, 133 a grave a.
  static const char* const kPrompts[5] = {
      "Quante bobine ( 2 o 3 ) ? ",
      "Orientamento [\xF8] rispetto l'asse orizzontale della bobina ",
      "Intensit\x85 massima del campo [A/m] nella bobina ",
      "Frequenza [Hz] del campo nella bobina ",
      "Argomento iniziale [\xF8] del campo nella bobina ",
  };
  std::string row = std::string(" ") + kPrompts[question];
  if (coil > 0) row += std::to_string(coil) + " ? ";
  row += answer;
  if (row.size() < 80) row.resize(80, ' ');
  return row;
}

}  // namespace vorti
