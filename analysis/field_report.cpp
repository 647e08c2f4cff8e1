#include "analysis/field_report.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <string>

namespace vorti::analysis {
namespace {

std::string Digits(double x, int significant) {
  if (x == 0) x = 0;  // no "-0"
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::setprecision(significant) << x;
  return out.str();
}

// The shortest text that reads back as x: a value as it was typed. Plain decimals from 1e-5 up to 1e15, the
// exponent form beyond.
std::string Given(double x) {
  if (x == 0) return "0";
  std::string scientific;
  int significant = 1;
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
  const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
  if (exponent < -5 || exponent >= 15) return scientific;
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(std::max(0, significant - 1 - exponent)) << x;
  return out.str();
}

std::string Result(double x) {
  return Digits(x, 6);
}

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

const char* RotationName(Rotation r) {
  return r == Rotation::CounterClockwise ? "counter-clockwise" : "clockwise";
}

const char* RotationItalian(Rotation r) {
  return r == Rotation::CounterClockwise ? "antiorario" : "orario";
}

// The coil of the lowest frequency, the first of equal ones.
size_t Slowest(const FieldAnalysis& a) {
  size_t slowest = 0;
  for (size_t k = 1; k < a.Coils.size(); ++k)
    if (a.Coils[k].Frequency < a.Coils[slowest].Frequency) slowest = k;
  return slowest;
}

void WriteCoils(std::ostringstream& out, const FieldAnalysis& a) {
  out << a.Coils.size() << (a.Coils.size() == 1 ? " coil" : " coils") << " (bobine):\n";
  for (size_t k = 0; k < a.Coils.size(); ++k) {
    const Coil& c = a.Coils[k];
    out << "  coil " << k + 1 << ": orientation " << Given(c.OrientationDeg) << " deg, field "
        << Given(c.FieldMax) << " A/m, frequency " << Given(c.Frequency) << " Hz, initial phase "
        << Given(c.PhaseDeg) << " deg\n";
  }
}

void WriteMixed(std::ostringstream& out, const FieldAnalysis& a) {
  out << "Mixed frequencies (frequenze diverse): no single ellipse, so no H+ and H- and no sense of "
         "rotation.\n";
  const size_t slowest = Slowest(a);
  if (a.RepeatPeriod) {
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
  if (a.Kind == FieldKind::None) {
    out << "Kind: none (campo nullo): the coils' fields cancel at every instant.\n";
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
    default:
      out << "Kind: pulsating (pulsante): the field does not turn, it swings along the line at "
          << Result(*a.MajorAxisDeg) << " deg\n";
      break;
  }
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

std::string JsonResult(const std::optional<double>& x) {
  return x && std::isfinite(*x) ? Digits(*x, 12) : "null";
}

std::string JsonString(const char* s) {
  return std::string("\"") + s + "\"";
}

}  // namespace

std::string TextReport(const FieldAnalysis& analysis) {
  std::ostringstream out;
  WriteCoils(out, analysis);
  if (analysis.Kind == FieldKind::MixedFrequencies) {
    WriteMixed(out, analysis);
  } else {
    WriteOneFrequency(out, analysis);
  }
  return out.str();
}

std::string JsonReport(const FieldAnalysis& a) {
  std::ostringstream out;
  out << "{\n  \"format\": 1,\n  \"coils\": [";
  for (size_t k = 0; k < a.Coils.size(); ++k) {
    const Coil& c = a.Coils[k];
    out << (k == 0 ? "\n" : ",\n") << "    {\"orientation_deg\": " << JsonGiven(c.OrientationDeg)
        << ", \"field_max_a_m\": " << JsonGiven(c.FieldMax)
        << ", \"frequency_hz\": " << JsonGiven(c.Frequency) << ", \"phase_deg\": " << JsonGiven(c.PhaseDeg)
        << "}";
  }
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
      << "  \"repeat_period_s\": " << JsonResult(a.RepeatPeriod) << "\n}\n";
  return out.str();
}

}  // namespace vorti::analysis
