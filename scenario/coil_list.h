// A coil table written on one line, as the dialog's answers of one pass:
//
//   orientation,field,frequency,phase;orientation,field,frequency,phase[;...]     2 or 3 coils
//
// e.g. "0,10,50,0;120,10,50,-120;240,10,50,-240". Each value is one answer in the dialog's own syntax and is
// typed exactly as written, blanks included. A list is accepted exactly when the dialog would accept every
// one of its answers at the first try: the same conversions, the same checks on the converted values.
#pragma once

#include <cstddef>
#include <span>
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

// Why a list is refused, for a panel to say it in words of its own.
enum class Refusal {
  None,
  EmptyList,        // no coils at all
  CoilCount,        // Count coils, not 2 or 3
  EmptyCoil,        // the coil has no values
  ValueCount,       // the coil has Count values, not 4
  TooLong,          // the answer has Count characters, more than the dialog's line takes
  NoNumber,         // the answer is empty, or blanks only
  BadCharacter,     // the answer's character Count (from 1) is not allowed there
  EndsEarly,        // the number stops before it is whole: a sign alone, an "e" without its exponent
  OutOfRange,       // beyond the program's numbers
  Sentinel,         // coil 1's orientation is 10001.1, the value that the dialog compares coil 1 with
  SameOrientation,  // the same orientation as the coil before
  NotPositive,      // a field or a frequency of 0 or below
  BelowSmallest,    // a field or a frequency below the smallest number, which converts to 0
};

struct CoilList {
  std::vector<CoilAnswers> Coils;  // 2 or 3 when Ok()
  // Empty when the list is accepted; otherwise one line that names the coil and the value and says why, e.g.
  // coil 2, field "0": must be greater than 0
  std::string Error;
  // The same, for a panel's words: why, which coil (from 1; 0 for the list as a whole), which of its answers
  // (0 orientation, 1 field, 2 frequency, 3 phase; -1 for none), the answer as given, and the count or the
  // position that Why names.
  Refusal Why = Refusal::None;
  int Coil = 0;
  int Value = -1;
  std::string Text;
  size_t Count = 0;
  bool Ok() const { return Error.empty(); }
};

CoilList ParseCoilList(std::string_view list);

// The same checks on the answers of 2 or 3 coils given one by one, four a coil in the dialog's order, as the
// fields of a form hold them: an answer may hold any character, "," and ";" among them (and is refused for
// it). Other counts than 8 and 12 are refused as a count of coils.
CoilList CheckCoilAnswers(std::span<const std::string_view> answers);

// The coils as a list that ParseCoilList takes back, each answer as typed.
std::string CoilListOf(const std::vector<CoilAnswers>& coils);

// The keyboard bytes that answer the dialog with these coils: the count, then each coil's four answers in the
// order the dialog asks them, each followed by Enter ("\r"). Coils as ParseCoilList accepts them.
std::string DialogKeys(const std::vector<CoilAnswers>& coils);

}  // namespace vorti::scenario
