/*
 * Puts a finished FieldAnalysis into words, through TextReport, or into a JSON object, through
 * JsonReport; the analysis is only read. Typed values go through Given, so that they read back
 * unchanged, and derived ones are rounded by Digits. TextReport lists the coils, adds the notes of
 * ProgramNotes on where the program departs from the typed values, then picks one of three endings
 * by Kind and by whether Frequency is there. That choice comes first because the writers
 * dereference optionals that AnalyseField fills only for some kinds. JsonReport needs no such
 * choice: an absent value becomes null.
 */
#include "analysis/field_report.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorti::analysis {
namespace {

// The stream's default notation drops trailing zeros and changes to an exponent when the value has
// more digits before the point than are asked for: with 6, 50 gives "50" and 1234567 gives
// "1.23457e+06".
std::string Digits(double x, int significant) {
  if (x == 0) x = 0;  // no "-0"
  std::ostringstream out;
  // The classic locale keeps the decimal point a point and the digits ungrouped, whatever the
  // global locale is; the JSON depends on it.
  out.imbue(std::locale::classic());
  out << std::setprecision(significant) << x;
  return out.str();
}

// The shortest text that reads back as x: a value as it was typed. Plain decimals from 1e-5 up to 1e15, the
// exponent form beyond.
std::string Given(double x) {
  // Negative zero compares equal to 0 as well, so it loses its sign here.
  if (x == 0) return "0";
  std::string scientific;
  int significant = 1;
  // Tries 1 digit, then 2 and so on, until the text gives the same double again. 17 significant
  // digits are enough for any finite double, so such a value leaves by the break, with significant
  // holding the count it needed.
  for (; significant <= 17; ++significant) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::scientific << std::setprecision(significant - 1) << x;
    scientific = out.str();
    std::istringstream in(scientific);
    in.imbue(std::locale::classic());
    double back = 0;
    in >> back;
    if (back == x) break;
  }
  // x must be finite: the text of an infinity or a NaN has no exponent for stoi to read.
  const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
  if (exponent < -5 || exponent >= 15) return scientific;
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // The decimals still needed after the point: 16.5 is 1.65e+01, 3 digits at exponent 1, so 1
  // decimal; 0.05 is 5e-02, so 2. For 1500, 1.5e+03, the count is -2; max makes it 0 and the fixed
  // form writes the zeros.
  out << std::fixed << std::setprecision(std::max(0, significant - 1 - exponent)) << x;
  return out.str();
}

// Six significant digits, so derived values that differ only beyond these print alike.
std::string Result(double x) {
  return Digits(x, 6);
}

// The names are values in the JSON, so whatever reads it depends on their spelling.
const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Circular:
      return "circular";
    case FieldKind::Elliptical:
      return "elliptical";
    case FieldKind::Pulsating:
      return "pulsating";
    case FieldKind::MixedFrequencies:
      return "mixed-frequencies";
    case FieldKind::None:
      break;
  }
  return "none";
}

// Rotation::None would come out as clockwise here and in RotationItalian, so callers must know
// that the field turns: JsonReport tests Sense first, and WriteOneFrequency asks only for circular
// and elliptical fields, which have a sense.
const char* RotationName(Rotation r) {
  return r == Rotation::CounterClockwise ? "counter-clockwise" : "clockwise";
}

const char* RotationItalian(Rotation r) {
  return r == Rotation::CounterClockwise ? "antiorario" : "orario";
}

// The coil of the lowest frequency among those that add a field, the first of equal ones.
size_t Slowest(const FieldAnalysis& a) {
  // A coil without an entry in AsComputed counts as typed, and so as adding.
  auto adds = [&a](size_t k) { return k >= a.AsComputed.size() || !a.AsComputed[k].NoField; };
  // The search has to start from a coil that adds a field, or a slower coil that was left out
  // could win every comparison below.
  size_t slowest = 0;
  while (slowest + 1 < a.Coils.size() && !adds(slowest)) ++slowest;
  for (size_t k = slowest + 1; k < a.Coils.size(); ++k)
    if (adds(k) && a.Coils[k].Frequency < a.Coils[slowest].Frequency) slowest = k;
  return slowest;
}

// The entries are echoed with Given, not rounded, so the report shows exactly which values were
// analysed.
void WriteCoils(std::ostringstream& out, const FieldAnalysis& a) {
  out << a.Coils.size() << (a.Coils.size() == 1 ? " coil" : " coils") << " (bobine):\n";
  for (size_t k = 0; k < a.Coils.size(); ++k) {
    const Coil& c = a.Coils[k];
    out << "  coil " << k + 1 << ": orientation " << Given(c.OrientationDeg) << " deg, field "
        << Given(c.FieldMax) << " A/m, frequency " << Given(c.Frequency) << " Hz, initial phase "
        << Given(c.PhaseDeg) << " deg\n";
  }
}

// An angle into [0, 360).
double Turn(double degrees) {
  // fmod keeps the sign of its first operand: -450 leaves -90, which becomes 270.
  const double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360 : a;
}

const char* RuntimeErrorName(int code) {
  switch (code) {
    case 200:
      return "division by zero";
    case 205:
      return "floating-point overflow";
    case 207:
      return "invalid floating-point operation";
    default:
      return "runtime error";
  }
}

std::string StopNote(const RuntimeStop& stop) {
  std::string note = "The program will stop with runtime error " + std::to_string(stop.Code) + " (" +
                     RuntimeErrorName(stop.Code) + ") ";
  // Steps count from 0, so the number of the failing step is also the number of steps shown before
  // it: a stop in step 3 follows steps 0, 1 and 2.
  if (!stop.Step) return note + "while it draws the graphics screen, before its first step.";
  if (*stop.Step == 0) return note + "in its first step (step 0): it shows none.";
  const std::string steps = std::to_string(*stop.Step);
  return note + "in its step " + steps + ": it shows " + (*stop.Step == 1 ? "1 step" : steps + " steps") +
         " first.";
}

// What the program makes of coil k where that is not its typed values, or "".
std::string CoilNote(const FieldAnalysis& a, size_t k) {
  const Coil& c = a.Coils[k];
  // Not checked against the size of AsComputed; the loop in ProgramNotes keeps k within both
  // vectors.
  const CoilAsComputed& computed = a.AsComputed[k];
  const std::string coil = "Coil " + std::to_string(k + 1);
  const std::string curve = "h" + std::to_string(k + 1);
  const std::string orientation = "orientation " + Given(c.OrientationDeg) + " deg";
  const std::string phase = "initial phase " + Given(c.PhaseDeg) + " deg";
  // Exactly (0, 0) is the mark for an angle that the program cannot hold at all, so no tolerance
  // belongs here.
  const bool no_axis = computed.Axis && computed.Axis->X == 0 && computed.Axis->Y == 0;
  if (computed.NoField) {
    // Only one cause is named, the lost axis before the phase: with cosine and sine both 0 the
    // coil has no vector, whatever its phase does.
    std::string why;
    if (no_axis) {
      why = "its " + orientation +
            " is beyond the program's precision, whose cosine and sine of it are both 0 (the screen shows no "
            "vector for the coil)";
    } else if (computed.PhaseDeparture) {
      why =
          "its " + phase +
          " is beyond the program's precision, whose sine of 2 pi f t + phase is 0 at every step (the screen "
          "shows " +
          curve + " = 0)";
    } else {
      why = "its value, " + curve +
            ", is 0 at every step (the program's 40-bit numbers hold nothing of its sine's argument, 2 pi f "
            "t + "
            "phase, or the value is below their smallest)";
    }
    return coil + " adds no field in the program: " + why + ". The analysis leaves the coil out.";
  }
  // A coil that still adds a field can have both troubles; the two texts are then joined into one
  // note.
  std::string note;
  if (computed.Axis) {
    const Vector2 axis = *computed.Axis;
    // atan2 gives angles from -180 to 180; Turn brings this one and the typed one into the same
    // range, so that the note compares like with like. An axis of (0, -1) reads 270, not -90.
    const double degrees = Turn(std::atan2(axis.Y, axis.X) * (180 / std::numbers::pi));
    const double length = std::hypot(axis.X, axis.Y);
    note = coil + "'s " + orientation + " is beyond the program's precision: its cosine and sine of it are " +
           Result(axis.X) + " and " + Result(axis.Y) + ", an axis at " + Result(degrees) + " deg" +
           (std::abs(length - 1) > 1e-6 ? " of length " + Result(length) : "") +
           " where the typed angle is " + Result(Turn(c.OrientationDeg)) +
           " deg. The analysis takes that axis, as the screen does.";
  }
  if (computed.PhaseDeparture) {
    if (!note.empty()) note += " ";
    // The departure is a fraction of the field maximum, hence the factor: 0.0123 is shown as 1.23
    // %.
    note += coil + "'s " + phase +
            " is beyond the program's precision: its sine of 2 pi f t + phase departs from a clean " +
            "sine by up to " + Digits(100 * *computed.PhaseDeparture, 3) +
            " % of the field maximum, in steps, and so does the curve " + curve +
            " on the screen. The analysis takes the phase as typed.";
  }
  return note;
}

void WriteMixed(std::ostringstream& out, const FieldAnalysis& a) {
  out << "Mixed frequencies (frequenze diverse): no single ellipse, so no H+ and H- and no sense of "
         "rotation.\n";
  const size_t slowest = Slowest(a);
  if (a.RepeatPeriod) {
    // CommonPeriod returned turns / frequency of the slowest coil, so the product gives the whole
    // number back but for rounding: for 50 and 60 Hz, 0.1 s * 50 Hz = 5 turns. This holds only if
    // Slowest looks at the same coils, those that add a field.
    const double turns = std::round(*a.RepeatPeriod * a.Coils[slowest].Frequency);
    out << "The tip's path repeats every " << Result(*a.RepeatPeriod) << " s (" << Digits(turns, 4)
        << (turns == 1 ? " turn" : " turns") << " of coil " << slowest + 1 << ", the slowest).\n";
  } else {
    out << "The tip's path does not repeat within 1000 turns of coil " << slowest + 1 << ", the slowest.\n";
  }
}

void WriteOneFrequency(std::ostringstream& out, const FieldAnalysis& a) {
  out << "One frequency, " << Given(*a.Frequency)
      << " Hz: the field is the sum of two rotating fields (campi rotanti)\n"
      << "  H+ = " << Result(*a.PositiveField)
      << " A/m turning counter-clockwise (positive sequence, sequenza diretta)\n"
      << "  H- = " << Result(*a.NegativeField)
      << " A/m turning clockwise (negative sequence, sequenza inversa)\n";
  // Must return before the magnitude line: with both rotating fields 0, AnalyseField leaves
  // AxialRatio empty.
  if (a.Kind == FieldKind::None) {
    const bool none_adds = std::all_of(a.AsComputed.begin(), a.AsComputed.end(),
                                       [](const CoilAsComputed& c) { return c.NoField; });
    // all_of is true for an empty list, so the second test keeps an analysis without entries from
    // claiming that no coil adds a field.
    out << (none_adds && !a.AsComputed.empty()
                ? "Kind: none (campo nullo): no coil adds a field in the program.\n"
                : "Kind: none (campo nullo): the coils' fields cancel at every instant.\n");
    return;
  }
  out << "Magnitude from " << Result(*a.Smallest) << " to " << Result(*a.Largest)
      << " A/m, axial ratio (rapporto assiale) " << Result(*a.AxialRatio) << "\n";
  switch (a.Kind) {
    case FieldKind::Circular:
      out << "Kind: circular (circolare), turning " << RotationName(a.Sense) << " ("
          << RotationItalian(a.Sense) << ")\n";
      break;
    case FieldKind::Elliptical:
      out << "Kind: elliptical (ellittico), turning " << RotationName(a.Sense) << " ("
          << RotationItalian(a.Sense) << "), major axis (asse maggiore) at " << Result(*a.MajorAxisDeg)
          << " deg\n";
      break;
    // Only pulsating fields get here: None has returned above, and TextReport sends mixed
    // frequencies to WriteMixed.
    default:
      out << "Kind: pulsating (pulsante): the field does not turn, it swings along the line at "
          << Result(*a.MajorAxisDeg) << " deg\n";
      break;
  }
  // Empty for a pulsating field, which has no speed of rotation.
  if (a.RevolutionsPerSecond) {
    out << "Speed: " << Result(*a.RevolutionsPerSecond) << " revolutions per second, "
        << Result(*a.RevolutionsPerMinute) << " per minute with one pole pair\n";
  }
  out << "The tip's path repeats every " << Result(*a.RepeatPeriod) << " s.\n";
}

// JSON has no infinities: what the double cannot hold is null, though finite entries never reach that.
std::string JsonGiven(double x) {
  return std::isfinite(x) ? Given(x) : "null";
}

// Twelve digits against the six of the text. An exponent form such as 1e-07 is a valid JSON number
// too.
std::string JsonResult(const std::optional<double>& x) {
  return x && std::isfinite(*x) ? Digits(*x, 12) : "null";
}

// Nothing is escaped, so s must hold no quote, backslash or control character; the fixed names
// passed here have none.
std::string JsonString(const char* s) {
  return std::string("\"") + s + "\"";
}

}  // namespace

std::vector<std::string> ProgramNotes(const FieldAnalysis& analysis) {
  std::vector<std::string> notes;
  // The stop comes first, then the coils in their order. The list is empty when the program runs
  // through and takes every coil as typed.
  if (analysis.Stop) notes.push_back(StopNote(*analysis.Stop));
  for (size_t k = 0; k < analysis.Coils.size() && k < analysis.AsComputed.size(); ++k)
    if (std::string note = CoilNote(analysis, k); !note.empty()) notes.push_back(std::move(note));
  return notes;
}

std::string TextReport(const FieldAnalysis& analysis) {
  std::ostringstream out;
  WriteCoils(out, analysis);
  for (const std::string& note : ProgramNotes(analysis)) out << note << "\n";
  if (analysis.Kind == FieldKind::MixedFrequencies) {
    WriteMixed(out, analysis);
  } else if (!analysis.Frequency) {
    // Here the frequencies differ but no coil adds a field, so AnalyseField returned before
    // filling H+ and H-; WriteOneFrequency would read empty optionals.
    out << "Kind: none (campo nullo): no coil adds a field in the program.\n";
  } else {
    WriteOneFrequency(out, analysis);
  }
  return out.str();
}

std::string JsonReport(const FieldAnalysis& a) {
  // Numbers reach this stream as finished text from the helpers or to_string, so its own locale
  // does not touch them.
  std::ostringstream out;
  out << "{\n  \"format\": 1,\n  \"coils\": [";
  for (size_t k = 0; k < a.Coils.size(); ++k) {
    const Coil& c = a.Coils[k];
    out << (k == 0 ? "\n" : ",\n") << "    {\"orientation_deg\": " << JsonGiven(c.OrientationDeg)
        << ", \"field_max_a_m\": " << JsonGiven(c.FieldMax)
        << ", \"frequency_hz\": " << JsonGiven(c.Frequency) << ", \"phase_deg\": " << JsonGiven(c.PhaseDeg);
    // Without an entry the defaults stand for a coil as typed: a null axis, adds_no_field false
    // and a null departure.
    const CoilAsComputed computed = k < a.AsComputed.size() ? a.AsComputed[k] : CoilAsComputed{};
    out << ", \"axis_as_computed\": ";
    if (computed.Axis) {
      out << "[" << JsonResult(computed.Axis->X) << ", " << JsonResult(computed.Axis->Y) << "]";
    } else {
      out << "null";
    }
    out << ", \"adds_no_field\": " << (computed.NoField ? "true" : "false")
        << ", \"phase_departure\": " << JsonResult(computed.PhaseDeparture) << "}";
  }
  // Without this test a field that does not turn would be reported as clockwise.
  const bool turns = a.Sense != Rotation::None;
  out << "\n  ],\n"
      << "  \"one_frequency\": " << (a.Kind == FieldKind::MixedFrequencies ? "false" : "true") << ",\n"
      << "  \"kind\": " << JsonString(KindName(a.Kind)) << ",\n"
      << "  \"rotation\": " << (turns ? JsonString(RotationName(a.Sense)) : "null") << ",\n"
      << "  \"frequency_hz\": " << (a.Frequency ? JsonGiven(*a.Frequency) : "null") << ",\n"
      << "  \"h_plus_a_m\": " << JsonResult(a.PositiveField) << ",\n"
      << "  \"h_minus_a_m\": " << JsonResult(a.NegativeField) << ",\n"
      << "  \"largest_a_m\": " << JsonResult(a.Largest) << ",\n"
      << "  \"smallest_a_m\": " << JsonResult(a.Smallest) << ",\n"
      << "  \"axial_ratio\": " << JsonResult(a.AxialRatio) << ",\n"
      << "  \"major_axis_deg\": " << JsonResult(a.MajorAxisDeg) << ",\n"
      << "  \"revolutions_per_second\": " << JsonResult(a.RevolutionsPerSecond) << ",\n"
      << "  \"rpm_one_pole_pair\": " << JsonResult(a.RevolutionsPerMinute) << ",\n"
      << "  \"repeat_period_s\": " << JsonResult(a.RepeatPeriod) << ",\n"
      << "  \"runtime_error\": " << (a.Stop ? std::to_string(a.Stop->Code) : "null") << ",\n"
      << "  \"runtime_error_step\": " << (a.Stop && a.Stop->Step ? std::to_string(*a.Stop->Step) : "null")
      << "\n}\n";
  return out.str();
}

}  // namespace vorti::analysis
