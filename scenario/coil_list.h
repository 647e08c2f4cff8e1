// A coil table written on one line, as the dialog's answers of one pass:
//
//   orientation,field,frequency,phase;orientation,field,frequency,phase[;...]     2 or 3 coils
//
// e.g. "0,10,50,0;120,10,50,-120;240,10,50,-240". Each value is one answer in the dialog's own syntax and is
// typed exactly as written, blanks included. A list is accepted exactly when the dialog would accept every
// one of its answers at the first try: the same conversions, the same checks on the converted values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorti::scenario {

// One answer: the text that will be typed, and its value as the double nearest to that decimal (the
// program holds it as a Real, within about 1e-12 of this).
struct Answer {
  std::string Text;
  double Value = 0;
};

struct CoilAnswers {
  Answer Orientation;  // degrees
  Answer FieldMax;     // A/m
  Answer Frequency;    // Hz
  Answer Phase;        // degrees
};

struct CoilList {
  std::vector<CoilAnswers> Coils;  // 2 or 3 when Ok()
  // Empty when the list is accepted; otherwise one line that names the coil and the value and says why, e.g.
  // coil 2, field "0": must be greater than 0
  std::string Error;
  bool Ok() const { return Error.empty(); }
};

CoilList ParseCoilList(std::string_view list);

// The keyboard bytes that answer the dialog with these coils: the count, then each coil's four answers in the
// order the dialog asks them, each followed by Enter ("\r"). Coils as ParseCoilList accepts them.
std::string DialogKeys(const std::vector<CoilAnswers>& coils);

}  // namespace vorti::scenario
