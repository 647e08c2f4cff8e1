/*
 * Turns a table of coils into what a panel draws and says. MakePass analyses the coils once and
 * stores the result in a Pass, which the other functions only read. What holds for the whole pass
 * (the tip's path, the explorer's fixed parts, readouts and notes) is gathered by PassJson into
 * one message; what changes with the animation comes from GeometryAtStep, which PolesAtStep and
 * StepNumbers then reshape. StepNumbers sends bare values, so their meaning rests on the order of
 * the names that PassJson sends.
 */
#include "classroom/pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "classroom/field_report.h"
#include "classroom/json_writer.h"
#include "classroom/words.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"

namespace vorti::classroom {
namespace {

using analysis::Vector2;

// The order is a contract with StepNumbers, which pushes its values in this sequence: time and
// resultant (3), three coils (6), the two rotating fields (4), then speed and angles (4), 17 in
// all. A change to one needs the same change to the other.
constexpr std::array<std::string_view, 17> kStepNumberNames = {
    "time_s",        "resultant_x_a_m", "resultant_y_a_m", "coil_1_x_a_m",      "coil_1_y_a_m",
    "coil_2_x_a_m",  "coil_2_y_a_m",    "coil_3_x_a_m",    "coil_3_y_a_m",      "forward_x_a_m",
    "forward_y_a_m", "backward_x_a_m",  "backward_y_a_m",  "angular_speed_rpm", "field_north_deg",
    "rotor_deg",     "frame_deg"};

// The coils' maxima added up, a scale for the resultant's size: 1e-12 of it is the threshold under
// which a computed value counts as 0.
double SummedFields(const Pass& pass) {
  double total = 0;
  for (const analysis::Coil& c : pass.Coils) total += c.FieldMax;
  return total;
}

// An angle into [0, 360).
double Turned(double degrees) {
  // fmod keeps the sign of its first argument, so a negative remainder is moved up by one turn:
  // -90 becomes 270, and 450 becomes 90.
  const double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360 : a;
}

double DegreesOf(Vector2 v) {
  // atan2 gives -180 to 180 degrees, so callers that need 0 up to 360 pass the result through
  // Turned. A zero vector has no direction, yet gives a number here: check for it first.
  return std::atan2(v.Y, v.X) * (180 / std::numbers::pi);
}

// The turns' fraction of f t, 0 up to 1: exact for long times.
double TurnFraction(double f, double t) {
  const double turns = f * t;
  // floor rounds down for negative products too, so the fraction stays at or above 0: -0.25 turns
  // give 0.75, the same position. Negative times do occur, once StepTime's index has wrapped.
  return turns - std::floor(turns);
}

void WriteWords(JsonWriter& json, const Words& words) {
  json.BeginArray().String(words.Italian).String(words.English).EndArray();
}

void WriteNote(JsonWriter& json, const std::optional<Words>& note) {
  if (note) {
    WriteWords(json, *note);
  } else {
    json.Null();
  }
}

// points + 1 tips, tip(0) to tip(points), as [[x, y], ...] in A/m, what the sum of sines leaves of a
// component that is 0 (below noise) written as 0. Returns the largest magnitude among them.
template <typename Tip>
double WritePath(JsonWriter& json, int points, double noise, Tip tip) {
  double largest = 0;
  json.BeginArray();
  for (int i = 0; i <= points; ++i) {
    const Vector2 v = tip(i);
    largest = std::max(largest, std::hypot(v.X, v.Y));
    json.BeginArray()
        .Number(std::abs(v.X) < noise ? 0 : v.X, Digits::Six)
        .Number(std::abs(v.Y) < noise ? 0 : v.Y, Digits::Six)
        .EndArray();
  }
  json.EndArray();
  return largest;
}

}  // namespace

std::string CoilListText(std::span<const analysis::Coil> coils) {
  std::string list;
  for (const analysis::Coil& c : coils) {
    if (!list.empty()) list += ';';
    // Also the form in which MakePass compares coils with the presets, so a change of digits or
    // separators must reach both sides of that comparison, as it does while both go through this
    // function.
    list += NumberText(c.OrientationDeg, Digits::Twelve) + "," + NumberText(c.FieldMax, Digits::Twelve) +
            "," + NumberText(c.Frequency, Digits::Twelve) + "," + NumberText(c.PhaseDeg, Digits::Twelve);
  }
  return list;
}

Pass MakePass(std::span<const analysis::Coil> coils, const analysis::ProgramArithmetic& program) {
  Pass pass;
  // Comes first, so that a table the analysis rejects throws before the rest of the pass is built.
  pass.Analysis = analysis::AnalyseField(coils, program);
  pass.Coils.assign(coils.begin(), coils.end());
  pass.CoilList = CoilListText(coils);
  pass.Scenario = "coils";
  // A preset is known by its values, however they were typed.
  for (const scenario::Preset& preset : scenario::Presets()) {
    // The preset's list is parsed and written again by CoilListText, so both sides have the same
    // spelling: "10.0" and "10" compare equal. The first preset that matches gives the name.
    std::vector<analysis::Coil> values;
    for (const scenario::CoilAnswers& c : scenario::ParseCoilList(preset.Coils).Coils)
      values.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
    if (CoilListText(values) == pass.CoilList) {
      pass.Scenario = preset.Name;
      break;
    }
  }
  // The longest period belongs to the lowest frequency: coils at 50 and 25 Hz give 0.04 s, and so
  // steps of 0.0004 s.
  for (const analysis::Coil& c : coils) pass.PeriodScale = std::max(pass.PeriodScale, 1 / c.Frequency);
  return pass;
}

double PathSpan(const Pass& pass) {
  return pass.Analysis.RepeatPeriod.value_or(10 * pass.PeriodScale);
}

std::vector<Vector2> TipPath(const Pass& pass) {
  const double span = PathSpan(pass);
  double fastest = 0;
  for (const analysis::Coil& c : pass.Coils) fastest = std::max(fastest, c.Frequency);
  // Enough points for a smooth curve on a panel's small drawing, and a bounded message.
  const double wanted = std::ceil(span * fastest * 64);
  // The finite check comes before the cast because clamp would let a NaN through, and converting
  // that to int is undefined.
  const int points = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 256.0, 8192.0)) : 8192;
  std::vector<Vector2> path;
  path.reserve(static_cast<size_t>(points) + 1);
  for (int i = 0; i <= points; ++i) path.push_back(analysis::ResultantAt(pass.Analysis, span * i / points));
  return path;
}

std::vector<Vector2> FramePath(const Pass& pass) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  if (!a.Frequency) return {};
  // One period, the resultant turned back by the frame's angle.
  const double f = *a.Frequency;
  constexpr int kFramePoints = 256;
  std::vector<Vector2> path;
  path.reserve(kFramePoints + 1);
  for (int i = 0; i <= kFramePoints; ++i) {
    // Time and angle both come from i, so the frame makes exactly one turn while the field runs
    // through one period.
    const double t = i / (kFramePoints * f);
    const Vector2 tip = analysis::ResultantAt(a, t);
    const double angle = 2 * std::numbers::pi * i / kFramePoints;
    const double c = std::cos(angle), s = std::sin(angle);
    // A rotation by minus the angle. A quarter period on (i = 64), a forward field of 10 A/m that
    // began at (10, 0) has its tip at (0, 10), and this turns it back to (10, 0): such a field
    // draws a single point.
    path.push_back({tip.X * c + tip.Y * s, -tip.X * s + tip.Y * c});
  }
  return path;
}

ExplorerParts ExplorerOf(const Pass& pass, std::span<const Vector2> path) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  ExplorerParts parts;
  // AsComputed is read by the same index as Coils, so the two must keep the same order.
  for (size_t k = 0; k < pass.Coils.size(); ++k) {
    const analysis::Coil& c = pass.Coils[k];
    // The axis along which the program adds the coil's field.
    parts.CoilAxes.push_back(a.AsComputed[k].Axis.value_or(analysis::UnitAt(c.OrientationDeg)));
    parts.LargestCoil = std::max(parts.LargestCoil, c.FieldMax);
  }
  double largest = 0;
  for (const Vector2& tip : path) largest = std::max(largest, std::hypot(tip.X, tip.Y));
  // The analysis's own maximum is preferred, since the path is only sampled and its longest tip
  // can fall between two points.
  parts.Largest = a.Largest.value_or(largest);
  parts.RotatingFields = a.Frequency.has_value();
  parts.FieldPoles = a.Frequency && a.Kind != analysis::FieldKind::None;
  parts.Rotor = a.Sense != analysis::Rotation::None;
  return parts;
}

double StepTime(double period_scale, int64_t step) {
  // The cast brings the wrap: with a period scale of 0.02 s, step 25 is at 0.005 s, while step
  // 32768 becomes -32768 and lies at -6.5536 s.
  return static_cast<int16_t>(step) * period_scale / kStepsPerPeriod;
}

StepGeometry GeometryAtStep(const Pass& pass, int64_t step, const MachineSettings& machine) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  const double p = machine.PolePairs;
  StepGeometry g;
  g.Time = StepTime(pass.PeriodScale, step);
  for (size_t k = 0; k < pass.Coils.size(); ++k) {
    g.Coils.push_back(analysis::CoilFieldAt(a, k, g.Time));
    // The resultant is the sum of the coil fields just computed, so the arrows drawn for the coils
    // add up to the one drawn for it.
    g.Resultant.X += g.Coils.back().X;
    g.Resultant.Y += g.Coils.back().Y;
  }
  // With no single frequency the optional members stay empty, and StepNumbers reports them as NaN.
  // The code below dereferences a.Frequency and relies on this return.
  if (!a.Frequency) return g;

  const analysis::RotatingFields fields = analysis::RotatingFieldsApartAt(a, g.Time);
  g.Forward = fields.Forward;
  g.Backward = fields.Backward;
  g.FrameDeg = 360 * TurnFraction(*a.Frequency, g.Time);
  // Turns per second of the field, times 60 and divided by the pole pairs: 50 turns a second with
  // p = 2 is 1500 rpm.
  if (const std::optional<double> turns = analysis::TurnsPerSecondAt(a, g.Time))
    g.AngularSpeedRpm = 60 * *turns / p;
  // What the sum of sines leaves of a resultant that is 0 points nowhere.
  if (a.Kind != analysis::FieldKind::None &&
      std::hypot(g.Resultant.X, g.Resultant.Y) > 1e-12 * SummedFields(pass))
    g.FieldNorthDeg = Turned(DegreesOf(g.Resultant)) / p;
  if (a.Sense != analysis::Rotation::None) {
    const bool ccw = a.Sense == analysis::Rotation::CounterClockwise;
    const Vector2 start = ccw ? *a.PositiveStart : *a.NegativeStart;
    // Only the fraction of the rotor's turns matters for its mark. At 50 Hz, p = 2, no slip and
    // 0.005 s it is 0.125, or 45 degrees: from a start at 0 the mark stands at 45
    // counter-clockwise, or at 315 clockwise.
    const double fraction = TurnFraction((1 - machine.Slip) * *a.Frequency / p, g.Time);
    g.RotorDeg = Turned(Turned(DegreesOf(start)) / p + (ccw ? 360 : -360) * fraction);
  }
  return g;
}

std::optional<FieldPoles> PolesAtStep(const StepGeometry& step, const MachineSettings& machine) {
  if (!step.FieldNorthDeg) return std::nullopt;
  FieldPoles poles;
  // With p = 2 and FieldNorthDeg 135 the pitch is 180: north at 135 and 315, south at 225 and 45,
  // the last one brought back from 405 by Turned.
  const double pitch = 360.0 / machine.PolePairs;
  for (int k = 0; k < machine.PolePairs; ++k) {
    poles.NorthDeg.push_back(Turned(*step.FieldNorthDeg + k * pitch));
    poles.SouthDeg.push_back(Turned(*step.FieldNorthDeg + (k + 0.5) * pitch));
  }
  return poles;
}

std::span<const std::string_view> StepNumberNames() {
  return kStepNumberNames;
}

std::vector<double> StepNumbers(const StepGeometry& g) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> numbers = {g.Time, g.Resultant.X, g.Resultant.Y};
  // Always three coils' places, with NaN for those the pass lacks, so that the later numbers keep
  // their positions whatever the number of coils.
  for (size_t k = 0; k < 3; ++k) {
    numbers.push_back(k < g.Coils.size() ? g.Coils[k].X : none);
    numbers.push_back(k < g.Coils.size() ? g.Coils[k].Y : none);
  }
  for (const std::optional<Vector2>& v : {g.Forward, g.Backward}) {
    numbers.push_back(v ? v->X : none);
    numbers.push_back(v ? v->Y : none);
  }
  for (const std::optional<double>& x : {g.AngularSpeedRpm, g.FieldNorthDeg, g.RotorDeg, g.FrameDeg})
    numbers.push_back(x.value_or(none));
  return numbers;
}

std::string PassJson(const Pass& pass, const MachineSettings& machine) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  JsonWriter json;
  json.BeginObject()
      .Key("scenario")
      .String(pass.Scenario)
      .Key("coils")
      .String(pass.CoilList)
      .Key("period_scale_s")
      .Number(pass.PeriodScale, Digits::Twelve)
      .Key("analysis");
  WriteJsonReport(json, a, machine, Layout::Inline);

  json.Key("readouts").BeginArray();
  for (const Readout& r : Readouts(pass, machine)) {
    json.BeginObject().Key("key").String(r.Key).Key("label");
    WriteWords(json, r.Label);
    json.Key("value");
    WriteWords(json, r.Value);
    json.EndObject();
  }
  json.EndArray().Key("notes").BeginArray();
  for (const Words& note : Notes(pass)) WriteWords(json, note);
  json.EndArray();

  // What the sum of sines leaves of a component that is 0: written as 0.
  const double noise = SummedFields(pass) * 1e-12;
  // Computed once and used twice, for the message and for ExplorerOf, which may take its largest
  // tip from it.
  const std::vector<Vector2> path = TipPath(pass);
  // The inner lambda holds a reference to the vector, so it must be given a named one that
  // outlives the call, not a temporary.
  auto written = [](const std::vector<Vector2>& tips) { return [&tips](int i) { return tips[i]; }; };
  json.Key("path_span_s").Number(PathSpan(pass), Digits::Twelve).Key("path");
  WritePath(json, static_cast<int>(path.size()) - 1, noise, written(path));

  const ExplorerParts explorer = ExplorerOf(pass, path);
  json.Key("explorer").BeginObject().Key("coil_axes").BeginArray();
  for (const Vector2& u : explorer.CoilAxes)
    json.BeginArray().Number(u.X, Digits::Twelve).Number(u.Y, Digits::Twelve).EndArray();
  json.EndArray()
      .Key("largest_coil_a_m")
      .Number(explorer.LargestCoil, Digits::Twelve)
      .Key("largest_a_m")
      .Number(explorer.Largest, Digits::Twelve)
      .Key("rotating_fields")
      .Bool(explorer.RotatingFields)
      .Key("field_poles")
      .Bool(explorer.FieldPoles)
      .Key("rotor")
      .Bool(explorer.Rotor)
      .Key("pole_pairs")
      .Number(machine.PolePairs)
      .Key("slip")
      .Number(machine.Slip)
      .Key("machine_note");
  WriteNote(json, MachineDrawingNote(a));
  json.Key("rotating_fields_note");
  WriteNote(json, RotatingFieldsNote(a));
  json.Key("frame_path");
  const std::vector<Vector2> frame_path = FramePath(pass);
  // FramePath is empty unless the field has one frequency; the key is still written, with null, so
  // that the object keeps the same keys for each pass.
  if (!frame_path.empty()) {
    WritePath(json, static_cast<int>(frame_path.size()) - 1, noise, written(frame_path));
  } else {
    json.Null();
  }
  json.EndObject().Key("step_numbers").BeginArray();
  for (std::string_view name : kStepNumberNames) json.String(name);
  json.EndArray().EndObject();
  return json.Take();
}

std::vector<std::string_view> PresetNames() {
  std::vector<std::string_view> names;
  for (const scenario::Preset& preset : scenario::Presets()) names.push_back(preset.Name);
  return names;
}

std::string PresetsJson() {
  JsonWriter json;
  json.BeginArray();
  // The coils are given here as the preset spells them, which can differ from Pass::CoilList,
  // where the values have been written again by CoilListText.
  for (const scenario::Preset& preset : scenario::Presets()) {
    json.BeginObject()
        .Key("name")
        .String(preset.Name)
        .Key("coils")
        .String(preset.Coils)
        .Key("description")
        .String(preset.Description)
        .Key("words");
    WriteWords(json, PresetWords(preset));
    json.EndObject();
  }
  return json.EndArray().Take();
}

}  // namespace vorti::classroom
