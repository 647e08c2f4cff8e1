// Keys typed into the program's own dialog on a test host: whether the dialog took them as they came, and
// the text screen when the animation started.
#pragma once

#include <string>
#include <string_view>

namespace vorti {

struct DialogRun {
  // The dialog wanted more answers than the keys held: some answer was refused and asked again (further
  // answers were then supplied until it finished).
  bool AskedAgain = false;
  // The dialog finished before it had read every key: it took fewer answers than were typed.
  bool LeftOver = false;
  bool TookEveryAnswerAsTyped() const { return !AskedAgain && !LeftOver; }
  std::string Rows[26];  // screen rows 1..25 at the animation's first key poll
};

DialogRun TypeIntoDialog(std::string_view keys);

// The screen row of a question answered as typed: question 0 is the coil count (coil 0), 1 to 4 a coil's
// orientation, field, frequency and initial argument. Padded to 80 characters; longer when the answer wraps.
int DialogRowNumber(int coil, int question);
std::string DialogRow(int coil, int question, std::string_view answer);

}  // namespace vorti
