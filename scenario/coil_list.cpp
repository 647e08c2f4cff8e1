#include "scenario/coil_list.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "analysis/number_text.h"
#include "core/quoted.h"
#include "core/real.h"
#include "core/state.h"
#include "textui/answer_syntax.h"

namespace vorti::scenario {
namespace {

// The console's ReadLine takes no more characters than this; the rest of a longer answer would be lost.
constexpr size_t kLineLimit = 126;
constexpr const char* kValueNames[4] = {"orientation", "field", "frequency", "phase"};

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct Failure {
  Refusal Why;
  std::string Error;
  size_t Count = 0;
};

// Why the dialog's conversion refused an answer, from its error position.
Failure SyntaxFailure(std::string_view text, int position) {
  if (text.find_first_not_of(' ') == std::string_view::npos)
    return {Refusal::NoNumber, "no number (the answer is empty)"};
  if (static_cast<size_t>(position) <= text.size()) {
    std::string character = Quoted(text.substr(static_cast<size_t>(position) - 1, 1));
    character.front() = character.back() = '\'';
    return {
        Refusal::BadCharacter,
        "not a number: character " + std::to_string(position) + " (" + character + ") is not allowed there",
        static_cast<size_t>(position)};
  }
  // One digit more completes an answer that stops too early, and takes none back into range.
  if (RealNumberSyntax(std::string(text) + "0").Ok())
    return {Refusal::EndsEarly, "not a number: it ends too early"};
  return {Refusal::OutOfRange,
          "out of the range of the program's numbers (magnitudes up to about 1.7e38, exponents -63 to 63)"};
}

// The double nearest to an answer that the dialog's syntax has accepted: its sign, mantissa digits and
// exponent (which may be written "$" and hexadecimal digits) handed to the conversion of analysis/ as a plain
// decimal.
double NearestDouble(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  std::string plain;
  // The conversion takes no "+".
  if (text[i] == '-') plain += text[i];
  if (text[i] == '+' || text[i] == '-') ++i;
  long long after_point = 0;
  bool point = false, digits = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    plain += text[i];
    digits = true;
    if (point) ++after_point;
  }
  if (!digits) return 0;  // "." and ".e5" are 0
  long long exponent = 0;
  if (i < text.size()) exponent = WholeNumberSyntax(text.substr(i + 1)).Value;
  plain += "e" + std::to_string(exponent - after_point);
  // The syntax takes nothing beyond the largest Real; below the smallest double, 0.
  return analysis::ParseDouble(plain).value_or(0.0);
}

void Refuse(CoilList& result, Refusal why, std::string error, int coil = 0, int value = -1,
            std::string_view text = {}, size_t count = 0) {
  result.Coils.clear();
  result.Error = std::move(error);
  result.Why = why;
  result.Coil = coil;
  result.Value = value;
  result.Text = std::string(text);
  result.Count = count;
}

using CoilTexts = std::array<std::string_view, 4>;

// The dialog's checks on each answer in the order it asks them, the first refused one named.
CoilList CheckCoils(const std::vector<CoilTexts>& coils) {
  CoilList result;
  Real previous_orientation = OrientationSentinel();
  for (size_t k = 0; k < coils.size(); ++k) {
    const int number = static_cast<int>(k) + 1;
    const std::string coil = "coil " + std::to_string(number);
    CoilAnswers answers;
    Answer* slots[4] = {&answers.Orientation, &answers.FieldMax, &answers.Frequency, &answers.Phase};
    for (size_t v = 0; v < 4; ++v) {
      const std::string_view text = coils[k][v];
      const int value = static_cast<int>(v);
      const std::string where = coil + ", " + kValueNames[v] + " " + Quoted(text) + ": ";
      if (text.size() > kLineLimit) {
        Refuse(result, Refusal::TooLong,
               where + Count(text.size(), "character", "characters") + ", the dialog's line takes at most " +
                   std::to_string(kLineLimit),
               number, value, text, text.size());
        return result;
      }
      const Conversion<Real> c = RealNumberSyntax(text);
      if (!c.Ok()) {
        const Failure failure = SyntaxFailure(text, c.ErrorPosition);
        Refuse(result, failure.Why, where + failure.Error, number, value, text, failure.Count);
        return result;
      }
      const double converted = c.Value.IsZero() ? 0.0 : NearestDouble(text);
      if (v == 0) {
        // As the dialog compares: the converted Reals, coil 1's with the sentinel.
        if (c.Value == previous_orientation) {
          if (k == 0) {
            Refuse(result, Refusal::Sentinel,
                   where + "the dialog refuses 10001.1 for coil 1, the value it compares coil 1 with", number,
                   value, text);
          } else {
            Refuse(result, Refusal::SameOrientation,
                   where + "the same as coil " + std::to_string(k) + "'s orientation " +
                       Quoted(result.Coils[k - 1].Orientation.Text) +
                       "; neighbouring coils need different orientations",
                   number, value, text);
          }
          return result;
        }
        previous_orientation = c.Value;
      } else if ((v == 1 || v == 2) && !(c.Value > Real())) {
        const bool underflow = c.Value.IsZero() && NearestDouble(text) != 0;
        Refuse(result, underflow ? Refusal::BelowSmallest : Refusal::NotPositive,
               where + "must be greater than 0" +
                   (underflow ? " (it is below the smallest number, about 2.9e-39, and converts to 0)" : ""),
               number, value, text);
        return result;
      }
      *slots[v] = Answer{std::string(text), converted};
    }
    result.Coils.push_back(answers);
  }
  return result;
}

// The values that a coil of count values lacks, the last ones, as "; the phase is missing".
std::string Missing(size_t count) {
  constexpr std::string_view kMissing[] = {"; the field, frequency and phase are missing",
                                           "; the frequency and phase are missing", "; the phase is missing"};
  return count >= 1 && count <= 3 ? std::string(kMissing[count - 1]) : std::string();
}

}  // namespace

CoilList ParseCoilList(std::string_view list) {
  CoilList result;
  if (list.empty()) {
    Refuse(result, Refusal::EmptyList, "no coils: the list is empty");
    return result;
  }
  const std::vector<std::string_view> coils = Split(list, ';');
  std::vector<CoilTexts> texts;
  for (size_t k = 0; k < coils.size(); ++k) {
    const int number = static_cast<int>(k) + 1;
    const std::string coil = "coil " + std::to_string(number);
    if (coils[k].empty()) {
      Refuse(result, Refusal::EmptyCoil, coil + " is empty", number);
      return result;
    }
    const std::vector<std::string_view> values = Split(coils[k], ',');
    if (values.size() != 4) {
      Refuse(result, Refusal::ValueCount,
             coil + ": " + Count(values.size(), "value", "values") +
                 ", expected 4 (orientation,field,frequency,phase)" +
                 (values.size() > 4 ? "; a number takes a point, not a comma" : Missing(values.size())),
             number, -1, {}, values.size());
      return result;
    }
    texts.push_back({values[0], values[1], values[2], values[3]});
  }
  // After each coil's values: "0,10,50" is one coil that lacks its phase, not a list one coil short.
  if (coils.size() < 2 || coils.size() > 3) {
    Refuse(result, Refusal::CoilCount, Count(coils.size(), "coil", "coils") + ": the dialog takes 2 or 3", 0,
           -1, {}, coils.size());
    return result;
  }
  return CheckCoils(texts);
}

CoilList CheckCoilAnswers(std::span<const std::string_view> answers) {
  if (answers.size() != 8 && answers.size() != 12) {
    CoilList result;
    const size_t coils = (answers.size() + 3) / 4;
    Refuse(result, Refusal::CoilCount,
           Count(answers.size(), "answer", "answers") + ": the dialog takes 4 for each of 2 or 3 coils", 0,
           -1, {}, coils);
    return result;
  }
  std::vector<CoilTexts> texts;
  for (size_t k = 0; k < answers.size(); k += 4)
    texts.push_back({answers[k], answers[k + 1], answers[k + 2], answers[k + 3]});
  return CheckCoils(texts);
}

std::string CoilListOf(const std::vector<CoilAnswers>& coils) {
  std::string list;
  for (const CoilAnswers& c : coils) {
    if (!list.empty()) list += ';';
    list += c.Orientation.Text + "," + c.FieldMax.Text + "," + c.Frequency.Text + "," + c.Phase.Text;
  }
  return list;
}

std::string DialogKeys(const std::vector<CoilAnswers>& coils) {
  std::string keys = std::to_string(coils.size()) + "\r";
  for (const CoilAnswers& c : coils)
    for (const Answer* a : {&c.Orientation, &c.FieldMax, &c.Frequency, &c.Phase}) keys += a->Text + "\r";
  return keys;
}

}  // namespace vorti::scenario
