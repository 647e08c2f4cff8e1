/*
 * Renders a finished field analysis, together with a machine's pole pairs and slip, as lines of
 * English with Italian terms or as one JSON object. The text side appends to a single string:
 * coils and notes first, then a branch on the kind of field, whose writers dereference the
 * analysis's optionals without testing them because the branch has settled which are set. The JSON
 * side does not branch that way: it writes the same keys for each field and puts null where an
 * optional is empty. Both take the machine's speeds from SpeedsOf.
 */
#include "classroom/field_report.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "classroom/words.h"

namespace vorti::classroom {
namespace {

using analysis::Coil;
using analysis::FieldAnalysis;
using analysis::FieldKind;
using analysis::Rotation;

// The report's lines stay within this many characters.
constexpr size_t kWidth = 108;

// For computed values. WriteMachine also compares these texts with each other, so six digits
// decide there what counts as equal.
std::string Result(double x) {
  return NumberText(x, Digits::Six);
}

// For values as typed: the shortest digits that read back, so that the reader finds the input
// again and not a rounding of it.
std::string Given(double x) {
  return NumberText(x, Digits::Shortest);
}

// These strings are the values of the JSON key "kind", so changing one changes the format for
// whoever reads it.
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

// "counter-clockwise (antiorario)"
std::string Turning(Rotation r) {
  // Dereferenced untested, so the sense must be one that RotationWords has words for.
  // WriteOneFrequency calls this for circular and elliptical fields only.
  const Words words = *RotationWords(r);
  return words.English + " (" + words.Italian + ")";
}

// text in lines of at most kWidth characters, broken at blanks, the first line after first, the others after
// next.
std::string Wrapped(std::string_view text, std::string_view first, std::string_view next) {
  std::string out(first);
  // Where the current line begins in out, so that out.size() - line_start is its length, prefix
  // included.
  size_t line_start = 0;
  // False only until the first word is written: that word follows the prefix with no blank added
  // and no break before it, however long it is.
  bool line_has_words = false;
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // The last word needs its own case: npos + 1 wraps to 0, and the whole text would come round
    // again without end.
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // The 1 is the blank before the word. On a line of 100 characters a word of 7 still fits (100
    // + 1 + 7 = 108), one of 8 moves to the next line. A word is never split, so one longer than
    // the width overruns it.
    if (line_has_words && out.size() - line_start + 1 + word.size() > kWidth) {
      out += '\n';
      line_start = out.size();
      out += next;
    } else if (line_has_words) {
      out += ' ';
    }
    out += word;
    line_has_words = true;
  }
  return out + "\n";
}

// The coil of the lowest frequency among those that add a field, the first of equal ones.
size_t Slowest(const FieldAnalysis& a) {
  // A coil without an entry in AsComputed counts as adding a field.
  auto adds = [&a](size_t k) { return k >= a.AsComputed.size() || !a.AsComputed[k].NoField; };
  // Starts at the first coil that adds a field. If none does, the search stops at the last coil,
  // so the index stays valid for any list that is not empty.
  size_t slowest = 0;
  while (slowest + 1 < a.Coils.size() && !adds(slowest)) ++slowest;
  // The strict comparison keeps the first of equals: with 50, 10 (no field), 25 and 25 Hz the
  // result is index 2, which the report prints as coil 3.
  for (size_t k = slowest + 1; k < a.Coils.size(); ++k)
    if (adds(k) && a.Coils[k].Frequency < a.Coils[slowest].Frequency) slowest = k;
  return slowest;
}

void WriteCoils(std::string& out, const FieldAnalysis& a) {
  out += std::to_string(a.Coils.size()) + (a.Coils.size() == 1 ? " coil" : " coils") + " (bobine):\n";
  for (size_t k = 0; k < a.Coils.size(); ++k) {
    const Coil& c = a.Coils[k];
    out += "  coil " + std::to_string(k + 1) + ": orientation " + Given(c.OrientationDeg) + " deg, field " +
           Given(c.FieldMax) + " A/m, frequency " + Given(c.Frequency) + " Hz, initial phase " +
           Given(c.PhaseDeg) + " deg\n";
  }
}

void WriteMixed(std::string& out, const FieldAnalysis& a) {
  out +=
      "Mixed frequencies (frequenze diverse): no single ellipse, so no H+ and H- and no sense of rotation.\n";
  const size_t slowest = Slowest(a);
  if (a.RepeatPeriod) {
    // Rounded because the product may miss the whole number by a floating-point error, and the
    // test for the singular below compares exactly. Coils of 50 and 75 Hz repeat after 0.04 s:
    // 0.04 * 50 = 2 turns of the slower one.
    const double turns = std::round(*a.RepeatPeriod * a.Coils[slowest].Frequency);
    out += "The tip's path repeats every " + Result(*a.RepeatPeriod) + " s (" +
           NumberText(turns, Digits::Six) + (turns == 1 ? " turn" : " turns") + " of coil " +
           std::to_string(slowest + 1) + ", the slowest).\n";
  } else {
    out += "The tip's path does not repeat within 1000 turns of coil " + std::to_string(slowest + 1) +
           ", the slowest.\n";
  }
}

void WriteMachine(std::string& out, const FieldAnalysis& a, const MachineSettings& machine) {
  // Throws for pole pairs or a slip out of range, and TextReport then returns no text at all.
  const MachineSpeeds speeds = SpeedsOf(a, machine);
  const std::string p = std::to_string(machine.PolePairs);
  const std::string pairs =
      p + (machine.PolePairs == 1 ? " pole pair (coppia polare)" : " pole pairs (coppie polari)");
  // SpeedsOf sets its speeds together or not at all, so this one test covers the dereferences
  // below. MachineNote must have words for each field that gets no synchronous speed, since its
  // result is not tested.
  if (!speeds.SynchronousRpm) {
    out += Wrapped("Machine with " + pairs + ": " + MachineNote(a)->English, "", "  ");
    return;
  }
  // At 50 Hz with 2 pole pairs this gives 60 * 50 / 2 = 1500 rpm; a slip of 0.04 then gives a
  // rotor at 1440 rpm with currents of 2 Hz.
  out += "Machine with " + pairs + ": synchronous speed (sincronismo) n_s = 60 f / " + p + " = " +
         Result(*speeds.SynchronousRpm) + " rpm\n";
  out += "  rotor at slip (scorrimento) " + Given(machine.Slip) + ": " + Result(*speeds.RotorRpm) +
         " rpm, rotor frequency " + Result(*speeds.RotorFrequency) + " Hz\n";
  const std::string slowest = Result(*speeds.AngularSpeedRpmMin),
                    fastest = Result(*speeds.AngularSpeedRpmMax);
  // Compared as printed: speeds that differ only beyond the sixth digit, as rounding may leave
  // them for a circular field, read as one even speed and not as a range between two equal
  // numbers.
  if (slowest == fastest) {
    out += "  the field's direction turns evenly at " + slowest + " rpm\n";
  } else {
    out += "  the field's direction turns at " + slowest + " to " + fastest + " rpm over a period, " +
           Result(*speeds.SynchronousRpm) + " on average\n";
  }
}

void WriteSequences(std::string& out, const FieldAnalysis& a) {
  // Without components the whole section is left out, heading included.
  if (!a.Sequences) return;
  const double positive = std::abs(a.Sequences->Positive), negative = std::abs(a.Sequences->Negative);
  out += "Symmetrical components (componenti simmetriche) of the currents, each coil's field at its phase:\n";
  out += "  positive sequence (diretta) " + Result(positive) + " A/m, negative (inversa) " +
         Result(negative) + " A/m, zero (omopolare) " + Result(std::abs(a.Sequences->Zero)) + " A/m\n";
  // A positive sequence of 0 gets words in place of a division by zero. With 100 and 5 A/m the
  // unbalance is 0.05.
  out += "  unbalance (squilibrio), negative / positive: " +
         (positive > 0 ? Result(negative / positive) : std::string("none, the positive sequence is 0")) +
         "\n";
  out += Wrapped(SequencesNote(a)->English, "  ", "  ");
}

// Needs an analysis with its common frequency set and a kind other than mixed, as TextReport's
// branches ensure; the dereferences rest on that.
void WriteOneFrequency(std::string& out, const FieldAnalysis& a, const MachineSettings& machine) {
  out += "One frequency, " + Given(*a.Frequency) +
         " Hz: the field is the sum of two rotating fields (campi " + "rotanti)\n";
  out += "  H+ = " + Result(*a.PositiveField) +
         " A/m, the forward field (campo rotante diretto), turning counter-clockwise\n";
  out += "  H- = " + Result(*a.NegativeField) +
         " A/m, the backward field (campo rotante inverso), turning clockwise\n";
  // Has to return before the magnitude line: a field that is none has no axial ratio to
  // dereference.
  if (a.Kind == FieldKind::None) {
    // No field: no machine and no path to speak of.
    const bool none_adds = std::all_of(a.AsComputed.begin(), a.AsComputed.end(),
                                       [](const analysis::CoilAsComputed& c) { return c.NoField; });
    // all_of is true for an empty range, so the second test keeps an analysis without AsComputed
    // entries from reading as one whose coils add nothing.
    out += none_adds && !a.AsComputed.empty()
               ? "Kind: none (campo nullo): no coil adds a field in the program.\n"
               : "Kind: none (campo nullo): the coils' fields cancel at every instant.\n";
    // Still worth writing: equal currents in phase in three coils 120 degrees apart cancel as a
    // field, yet have a zero sequence.
    WriteSequences(out, a);
    return;
  }
  {
    // With H+ = 100 and H- = 50 the magnitude runs from 50 to 150 and the ratio prints as
    // 0.333333.
    out += "Magnitude from " + Result(*a.Smallest) + " to " + Result(*a.Largest) +
           " A/m, axial ratio (rapporto assiale) " + Result(*a.AxialRatio) + "\n";
    switch (a.Kind) {
      case FieldKind::Circular:
        out += "Kind: circular (circolare), turning " + Turning(a.Sense) + "\n";
        break;
      case FieldKind::Elliptical:
        out += "Kind: elliptical (ellittico), turning " + Turning(a.Sense) +
               ", major axis (asse maggiore) at " + Result(*a.MajorAxisDeg) + " deg\n";
        break;
      // Only pulsating arrives here: none has returned above, and mixed frequencies go to
      // WriteMixed.
      default:
        out += "Kind: pulsating (pulsante): the field does not turn, it swings along the line at " +
               Result(*a.MajorAxisDeg) + " deg\n";
        break;
    }
    // Empty for a pulsating field, which has no speed of rotation; the value per minute is
    // expected to be set along with it.
    if (a.RevolutionsPerSecond) {
      out += "Speed: " + Result(*a.RevolutionsPerSecond) + " revolutions per second, " +
             Result(*a.RevolutionsPerMinute) + " per minute with one pole pair\n";
    }
  }
  WriteMachine(out, a, machine);
  WriteSequences(out, a);
  out += "The tip's path repeats every " + Result(*a.RepeatPeriod) + " s.\n";
}

}  // namespace

std::string TextReport(const FieldAnalysis& analysis, const MachineSettings& machine) {
  std::string out;
  WriteCoils(out, analysis);
  for (const Words& note : ProgramNotes(analysis)) out += note.English + "\n";
  // Tested before the frequency, because a mixed field has no common frequency either and would be
  // reported as none.
  if (analysis.Kind == FieldKind::MixedFrequencies) {
    WriteMixed(out, analysis);
    WriteMachine(out, analysis, machine);
  } else if (!analysis.Frequency) {
    out += "Kind: none (campo nullo): no coil adds a field in the program.\n";
  } else {
    WriteOneFrequency(out, analysis, machine);
  }
  if (const std::optional<Words> aliasing = AliasingNote(analysis))
    out += Wrapped(aliasing->English, "Careful (attenzione): ", "  ");
  return out;
}

void WriteJsonReport(JsonWriter& json, const FieldAnalysis& a, const MachineSettings& machine,
                     Layout layout) {
  // Computed before the first write, so that settings out of range throw with the writer
  // untouched. They are refused here for each kind of field, while the text report checks them
  // only when it writes the machine's lines.
  const MachineSpeeds speeds = SpeedsOf(a, machine);
  json.BeginObject(layout).Key("format").Number(1).Key("coils").BeginArray(layout);
  for (size_t k = 0; k < a.Coils.size(); ++k) {
    const Coil& c = a.Coils[k];
    // A coil without an entry gets a default one, so its object still has all its keys.
    const analysis::CoilAsComputed computed =
        k < a.AsComputed.size() ? a.AsComputed[k] : analysis::CoilAsComputed{};
    // Inline whatever the layout asked for, so each coil keeps to one line.
    json.BeginObject()
        .Key("orientation_deg")
        .Number(c.OrientationDeg)
        .Key("field_max_a_m")
        .Number(c.FieldMax)
        .Key("frequency_hz")
        .Number(c.Frequency)
        .Key("phase_deg")
        .Number(c.PhaseDeg)
        .Key("axis_as_computed");
    if (computed.Axis) {
      json.BeginArray()
          .Number(computed.Axis->X, Digits::Twelve)
          .Number(computed.Axis->Y, Digits::Twelve)
          .EndArray();
    } else {
      json.Null();
    }
    json.Key("adds_no_field")
        .Bool(computed.NoField)
        .Key("phase_departure")
        .Number(computed.PhaseDeparture, Digits::Twelve);
    json.EndObject();
  }
  json.EndArray();
  json.Key("one_frequency").Bool(a.Kind != FieldKind::MixedFrequencies);
  json.Key("kind").String(KindName(a.Kind));
  json.Key("rotation");
  if (const std::optional<Words> turning = RotationWords(a.Sense)) {
    // The English words serve as the JSON value here, so rewording them in RotationWords changes
    // the format.
    json.String(turning->English);
  } else {
    json.Null();
  }
  json.Key("frequency_hz").Number(a.Frequency, Digits::Shortest);
  json.Key("h_plus_a_m").Number(a.PositiveField, Digits::Twelve);
  json.Key("h_minus_a_m").Number(a.NegativeField, Digits::Twelve);
  json.Key("largest_a_m").Number(a.Largest, Digits::Twelve);
  json.Key("smallest_a_m").Number(a.Smallest, Digits::Twelve);
  json.Key("axial_ratio").Number(a.AxialRatio, Digits::Twelve);
  json.Key("major_axis_deg").Number(a.MajorAxisDeg, Digits::Twelve);
  json.Key("revolutions_per_second").Number(a.RevolutionsPerSecond, Digits::Twelve);
  json.Key("rpm_one_pole_pair").Number(a.RevolutionsPerMinute, Digits::Twelve);
  json.Key("repeat_period_s").Number(a.RepeatPeriod, Digits::Twelve);
  json.Key("runtime_error");
  if (a.Stop) {
    json.Number(a.Stop->Code);
  } else {
    json.Null();
  }
  json.Key("runtime_error_step");
  // A stop may come without a step, so both are tested before the dereference.
  if (a.Stop && a.Stop->Step) {
    json.Number(*a.Stop->Step);
  } else {
    json.Null();
  }
  json.Key("pole_pairs").Number(machine.PolePairs);
  json.Key("slip").Number(machine.Slip);
  json.Key("synchronous_rpm").Number(speeds.SynchronousRpm, Digits::Twelve);
  json.Key("rotor_rpm").Number(speeds.RotorRpm, Digits::Twelve);
  json.Key("rotor_frequency_hz").Number(speeds.RotorFrequency, Digits::Twelve);
  json.Key("angular_speed_rpm_min").Number(speeds.AngularSpeedRpmMin, Digits::Twelve);
  json.Key("angular_speed_rpm_max").Number(speeds.AngularSpeedRpmMax, Digits::Twelve);
  // Left empty without components, which writes the four keys as null; the unbalance also stays
  // empty when the positive sequence is 0.
  std::optional<double> positive, negative, zero, unbalance;
  if (a.Sequences) {
    positive = std::abs(a.Sequences->Positive);
    negative = std::abs(a.Sequences->Negative);
    zero = std::abs(a.Sequences->Zero);
    if (*positive > 0) unbalance = *negative / *positive;
  }
  json.Key("positive_sequence_a_m").Number(positive, Digits::Twelve);
  json.Key("negative_sequence_a_m").Number(negative, Digits::Twelve);
  json.Key("zero_sequence_a_m").Number(zero, Digits::Twelve);
  json.Key("unbalance").Number(unbalance, Digits::Twelve);
  json.Key("aliased_coils").BeginArray();
  for (const int coil : a.AliasedCoils) json.Number(coil);
  json.EndArray().EndObject();
}

std::string JsonReport(const FieldAnalysis& analysis, const MachineSettings& machine) {
  JsonWriter json;
  WriteJsonReport(json, analysis, machine, Layout::Lines);
  return json.Take() + "\n";
}

}  // namespace vorti::classroom
