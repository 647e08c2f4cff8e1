// What the web page's panel needs of the app, portable so that it is tested natively: the presets for its
// buttons, and the analysis of the pass whose field turns, from the coils that the dialog's rows show as
// typed. The host knows the machine, not the program's state: the dialog's text rows,
// which the graphics leave as they were, hold the answers of the pass, whether typed by hand or for the
// person.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/field_analysis.h"
#include "platform/machine.h"

namespace vorti {

// The names that ?preset takes, in the order the page shows them.
std::vector<std::string_view> PresetNames();
// The presets as JSON for the page's buttons: [{"name": ..., "coils": ..., "description": ...}, ...].
std::string PresetsJson();

// The answers that the dialog's rows show, as a coil list ("0,10,50,0;90,10,50,90"), or none where the text
// screen holds no dialog that can be read back whole: a prompt not where the dialog writes it, or an answer
// that may have run past the end of its row.
std::optional<std::string> DialogCoilList(const Machine& machine);

// The coils of a pass and what their field does.
struct PanelPass {
  std::string CoilList;    // as typed
  std::string Scenario;    // the preset whose list this is, or "coils"
  double PeriodScale = 0;  // s, the longest coil period: StepsPerPeriod steps take that long
  std::vector<analysis::Coil> Coils;
  analysis::FieldAnalysis Analysis;
};

// The pass that the dialog's rows show (DialogCoilList), or none.
std::optional<PanelPass> ReadPass(const Machine& machine);

// The time of an animation's step, in s, as the program counts it: its step index is 16 bits and wraps
// after 32767.
double StepTime(double period_scale, int64_t step);
// The resultant's tip at that step, A/m.
analysis::Vector2 TipAtStep(const PanelPass& pass, int64_t step);

// The pass for the panel as one JSON object, or with every entry null when the pass is not known:
//   "scenario"       the preset's name, "coils", or null
//   "coils"          the coil list as typed, or null
//   "period_scale_s" the longest period, or null
//   "analysis"       the field's analysis (analysis/field_report.h's JsonReport), or null
//   "path_span_s"    the time that "path" covers: the repeat period, or 10 longest periods when the path
//                    does not repeat
//   "path"           the tip's path over that time, [[x, y], ...] in A/m, closed where it repeats
//   "notes"          where the program departs from the typed coils (a runtime error that will stop it, an
//                    angle beyond its precision): the text report's sentences (field_report.h's
//                    ProgramNotes), [] where it does not
std::string PassJson(const std::optional<PanelPass>& pass);

}  // namespace vorti
