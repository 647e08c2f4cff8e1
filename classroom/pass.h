// The classroom model of one pass: its coils, what their field does, the numbers and the geometry that a
// panel draws, and the words it shows, all from the coil table. The page's panel and the window's draw
// what this computes and nothing more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/field_analysis.h"
#include "classroom/machine_speeds.h"

namespace vorti::classroom {

// The animation's steps per PeriodScale: the program's StepsPerPeriod, fixed from its start.
inline constexpr int kStepsPerPeriod = 100;

struct Pass {
  std::vector<analysis::Coil> Coils;
  // The coils as a list that the dialog takes ("0,10,50,0;90,10,50,90"), each value to 12 significant
  // digits: what the program holds, not the keys that were typed for it.
  std::string CoilList;
  std::string Scenario;    // the preset whose coils these are, or "coils"
  double PeriodScale = 0;  // s, the longest coil period: kStepsPerPeriod steps take that long
  analysis::FieldAnalysis Analysis;
};

// Throws std::invalid_argument for a table that no dialog takes (AnalyseField's checks). program: what the
// program's arithmetic makes of the coils (app/program_arithmetic.h), for the analysis to describe the field
// that the program computes.
Pass MakePass(std::span<const analysis::Coil> coils, const analysis::ProgramArithmetic& program = {});

// The coils as a coil list, each value to 12 significant digits.
std::string CoilListText(std::span<const analysis::Coil> coils);

// The time that the panels' drawing of the tip's path covers, s: the repeat period, or 10 longest periods
// where the path does not repeat.
double PathSpan(const Pass& pass);

// The resultant's tip over PathSpan, in A/m, closed where the path repeats: enough points for a smooth curve
// on a panel's small drawing, at most 8193.
std::vector<analysis::Vector2> TipPath(const Pass& pass);
// The tip's path over a period seen from the frame turning with H+ (Park's), closed; none but at one
// frequency.
std::vector<analysis::Vector2> FramePath(const Pass& pass);

// What the explorer draws that stays the same through the pass.
struct ExplorerParts {
  std::vector<analysis::Vector2> CoilAxes;  // the axis along which the program adds each coil's field
  double LargestCoil = 0;                   // A/m, the largest field maximum of a coil
  double Largest = 0;                       // A/m, the resultant's: H+ + H-, or the path's longest tip
  bool RotatingFields = false;              // H+ and H- are drawn (one frequency)
  bool FieldPoles = false;                  // the machine's poles (one frequency, a field that is not 0)
  bool Rotor = false;                       // the rotor's mark (a field that turns)
};
// path: TipPath(pass).
ExplorerParts ExplorerOf(const Pass& pass, std::span<const analysis::Vector2> path);

// The time of an animation's step, in s, as the program counts it: its step index is 16 bits and wraps
// after 32767.
double StepTime(double period_scale, int64_t step);

// What the explorer draws at one step, to scale in A/m; angles in degrees counter-clockwise from the
// horizontal.
struct StepGeometry {
  double Time = 0;                                     // s
  analysis::Vector2 Resultant;                         // the tip
  std::vector<analysis::Vector2> Coils;                // each coil's field along its axis
  std::optional<analysis::Vector2> Forward, Backward;  // H+ and H- (one frequency)
  // The resultant's direction turning, mechanical rpm, above 0 counter-clockwise; rotating fields only.
  std::optional<double> AngularSpeedRpm;
  // The machine: where the field points, mechanical: the p directions FieldNorthDeg + k 360 / p are where
  // a compass needle in the bore would point its north end (the rotor's north poles at no slip), with the
  // field pointing back halfway between. One frequency and a field that is not 0 only.
  std::optional<double> FieldNorthDeg;
  // The rotor's mark, 0 up to 360: at t = 0 on the first north direction of the stronger rotating field,
  // then turning with it at (1 - s) n_s. Rotating fields only.
  std::optional<double> RotorDeg;
  // How far a frame turning with H+ (Park's) has turned since t = 0, 0 up to 360: what is drawn turned back
  // by it shows H+ standing still and H- turning clockwise at twice the supply's angular speed. One
  // frequency only.
  std::optional<double> FrameDeg;
};
StepGeometry GeometryAtStep(const Pass& pass, int64_t step, const MachineSettings& machine);

// The machine's poles at a step, mechanical degrees from 0 up to 360: the p directions in which the field
// points (FieldNorthDeg + k 360 / p) and the p halfway between, where it points back. None where
// FieldNorthDeg is none.
struct FieldPoles {
  std::vector<double> NorthDeg, SouthDeg;
};
std::optional<FieldPoles> PolesAtStep(const StepGeometry& step, const MachineSettings& machine);

// The step's numbers as the page takes them, in the order of StepNumberNames(), NaN for none.
std::vector<double> StepNumbers(const StepGeometry& step);
std::span<const std::string_view> StepNumberNames();

// The pass for the panels as one JSON object (every key present, null where it does not apply):
//   "scenario"       the preset's name or "coils"
//   "coils"          the coil list (Pass::CoilList)
//   "period_scale_s" the longest period
//   "analysis"       the field's analysis with the machine's numbers (field_report.h's JsonReport)
//   "readouts"       [{"key", "label": [Italian, English], "value": [Italian, English]}, ...]: what the
//                    panel lists, the lines that apply to the pass in their order (words.h's Readouts)
//   "notes"          [[Italian, English], ...]: warnings and explanations, each a sentence or two
//   "path_span_s"    the time that "path" covers: the repeat period, or 10 longest periods when the path
//                    does not repeat
//   "path"           the tip's path over that time, [[x, y], ...] in A/m, closed where it repeats
//   "explorer"       what stays the same through the pass: {"coil_axes": [[x, y], ...] unit vectors,
//                    "largest_coil_a_m", "largest_a_m" (of the resultant), "rotating_fields" (H+ and H- are
//                    drawn), "field_poles", "rotor" (whether the machine's field and rotor are drawn),
//                    "pole_pairs", "slip", "machine_note" ([Italian, English] why not, or null),
//                    "rotating_fields_note" ([Italian, English] why H+ and H- are not drawn, or null),
//                    "frame_path" (the tip's path over a period seen from the frame turning with H+, as
//                    "path"; null but at one frequency)}
//   "step_numbers"   the names of the numbers that each step brings (StepNumberNames())
std::string PassJson(const Pass& pass, const MachineSettings& machine);

// The names that ?preset takes, in the order the page shows them.
std::vector<std::string_view> PresetNames();
// The presets as JSON for the page's buttons: [{"name": ..., "coils": ..., "description": ..., "words":
// [Italian, English]}, ...], the description in English as --help gives it.
std::string PresetsJson();

}  // namespace vorti::classroom
