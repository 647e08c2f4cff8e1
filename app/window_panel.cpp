#include "app/window_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "analysis/field_analysis.h"
#include "analysis/field_report.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"

#ifdef VORTI_HAVE_HEADLESS
#include "hosts/headless/gif_recorder.h"
#include "hosts/headless/snapshot.h"
#endif

namespace vorti {
namespace {

// Where the dialog asks how many coils: screen row and column from 0, as app/web_panel.cpp reads it.
constexpr int kCountRow = 9;
constexpr int kPromptColumn = 1;
constexpr std::string_view kCountPrompt = "Quante bobine ( 2 o 3 ) ? ";

// The key that stops the animation for a pass typed from the panel: any but ESC, which would end the program.
constexpr char kStopKey = '\r';
// In the text phase, ESC clears the answer being typed.
constexpr char kClearLine = '\x1B';

std::string Six(double x) {
  if (x == 0) x = 0;  // no "-0"
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

std::string Value(const std::optional<double>& x, std::string_view unit) {
  if (!x) return "—";
  return Six(*x) + (unit.empty() ? "" : " " + std::string(unit));
}

panel::Words Same(std::string text) {
  return {text, text};
}

panel::Words KindWords(analysis::FieldKind kind) {
  switch (kind) {
    case analysis::FieldKind::Circular:
      return {"circolare", "circular"};
    case analysis::FieldKind::Elliptical:
      return {"ellittico", "elliptical"};
    case analysis::FieldKind::Pulsating:
      return {"pulsante", "pulsating"};
    case analysis::FieldKind::MixedFrequencies:
      return {"frequenze diverse", "mixed frequencies"};
    case analysis::FieldKind::None:
      break;
  }
  return {"nullo", "none: the coils cancel"};
}

std::vector<panel::Readout> Readouts(const PanelPass& pass, const panel::MachineSettings& settings) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  std::vector<panel::Readout> rows;
  rows.push_back({"kind", {"Tipo", "kind"}, KindWords(a.Kind)});
  panel::Words sense = Same("—");
  if (a.Sense == analysis::Rotation::CounterClockwise) sense = {"antiorario", "counter-clockwise"};
  if (a.Sense == analysis::Rotation::Clockwise) sense = {"orario", "clockwise"};
  rows.push_back({"rotation", {"Senso", "turning"}, sense});
  rows.push_back({"h_plus", {"H₊ diretta", "positive seq."}, Same(Value(a.PositiveField, "A/m"))});
  rows.push_back({"h_minus", {"H₋ inversa", "negative seq."}, Same(Value(a.NegativeField, "A/m"))});
  panel::Words magnitude = Same("—");
  if (a.Smallest && a.Largest) {
    magnitude = {"da " + Six(*a.Smallest) + " a " + Six(*a.Largest) + " A/m",
                 "from " + Six(*a.Smallest) + " to " + Six(*a.Largest) + " A/m"};
  }
  rows.push_back({"magnitude", {"Modulo", "magnitude"}, magnitude});
  rows.push_back({"axial_ratio", {"Rapporto assiale", "axial ratio"}, Same(Value(a.AxialRatio, ""))});
  rows.push_back({"major_axis", {"Asse maggiore", "major axis"}, Same(Value(a.MajorAxisDeg, "°"))});
  panel::Words speed = Same("—");
  if (a.RevolutionsPerSecond) {
    const std::string rpm = Six(*a.RevolutionsPerSecond * 60 / settings.PolePairs);
    speed = {Six(*a.RevolutionsPerSecond) + " giri/s, " + rpm + " giri/min",
             "rev/s; rpm with " + std::to_string(settings.PolePairs) +
                 (settings.PolePairs == 1 ? " pole pair" : " pole pairs")};
  }
  rows.push_back({"speed", {"Velocità", "speed"}, speed});
  rows.push_back({"repeat",
                  {"Si ripete ogni", "repeats every"},
                  a.RepeatPeriod ? Same(Value(a.RepeatPeriod, "s")) : panel::Words{"mai", "never"}});
  rows.push_back({"step", {"Passo", "step"}, Same("—")});
  rows.push_back({"coils", {"Bobine", "coils"}, Same(pass.CoilList)});
  return rows;
}

// The tip over the repeat period, or over 10 longest periods where the path does not repeat: enough points
// for a smooth curve on the panel's small drawing.
std::vector<panel::Point> Path(const PanelPass& pass, double& span) {
  span = pass.Analysis.RepeatPeriod.value_or(10 * pass.PeriodScale);
  double fastest = 0;
  for (const analysis::Coil& c : pass.Coils) fastest = std::max(fastest, c.Frequency);
  const double wanted = std::ceil(span * fastest * 64);
  const int points = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 256.0, 8192.0)) : 8192;
  std::vector<panel::Point> path;
  if (!std::isfinite(span)) return path;
  path.reserve(static_cast<size_t>(points) + 1);
  for (int i = 0; i <= points; ++i) {
    const analysis::Vector2 tip = analysis::ResultantAt(pass.Analysis, span * i / points);
    if (!std::isfinite(tip.X) || !std::isfinite(tip.Y)) return {};
    path.push_back({tip.X, tip.Y});
  }
  return path;
}

panel::Point Turned(const analysis::Vector2& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.X * c - v.Y * s, v.X * s + v.Y * c};
}

#ifdef VORTI_HAVE_HEADLESS
class GifRecording : public panel::Recording {
 public:
  explicit GifRecording(int steps_per_second) : gif_(steps_per_second) {}
  bool Start(const std::string& path, std::string& error) { return gif_.Start(path, error); }
  bool Take(const Machine& machine, std::string& error) override { return gif_.Take(machine, error); }
  bool Finish(std::string& error) override { return gif_.Finish(error); }
  void Abandon() noexcept override { gif_.Abandon(); }

 private:
  GifRecorder gif_;
};
#endif

}  // namespace

bool DialogAsksCoilCount(const Machine& machine) {
  if (machine.Mode != DisplayMode::Text || !machine.ReadingLine || machine.CursorRow != kCountRow) return false;
  for (size_t i = 0; i < kCountPrompt.size(); ++i) {
    if (machine.Cell(kPromptColumn + static_cast<int>(i), kCountRow).Character !=
        static_cast<uint8_t>(kCountPrompt[i]))
      return false;
  }
  return true;
}

std::vector<panel::Preset> WindowPanel::Presets() {
  std::vector<panel::Preset> presets;
  for (const scenario::Preset& p : scenario::Presets())
    presets.push_back({std::string(p.Name), std::string(p.Coils), std::string(p.Description)});
  return presets;
}

std::optional<panel::Pass> WindowPanel::PassOfAnimation(const Machine& machine,
                                                        const panel::MachineSettings& settings) {
  pass_ = ReadPass(machine);
  if (!pass_) return std::nullopt;
  panel::Pass pass;
  pass.Scenario = pass_->Scenario;
  pass.CoilList = pass_->CoilList;
  for (const scenario::CoilAnswers& c : scenario::ParseCoilList(pass_->CoilList).Coils)
    pass.Coils.push_back({c.Orientation.Text, c.FieldMax.Text, c.Frequency.Text, c.Phase.Text});
  pass.Readouts = Readouts(*pass_, settings);
  for (const std::string& note : analysis::ProgramNotes(pass_->Analysis)) pass.Notes.push_back(Same(note));
  pass.Path = Path(*pass_, pass.PathSpan);
  if (!pass_->Analysis.RepeatPeriod && !pass.Path.empty()) {
    pass.Notes.push_back({"Il percorso per " + Six(pass.PathSpan) + " s", "the path over that time"});
  }
  const analysis::FieldAnalysis& a = pass_->Analysis;
  for (const analysis::Coil& c : pass_->Coils) {
    const double angle = c.OrientationDeg * std::numbers::pi / 180;
    pass.CoilAxes.push_back({std::cos(angle), std::sin(angle)});
    pass.LargestCoil = std::max(pass.LargestCoil, c.FieldMax);
  }
  pass.Largest = a.Largest.value_or(0);
  if (!a.Largest)
    for (const panel::Point& p : pass.Path) pass.Largest = std::max(pass.Largest, std::hypot(p.X, p.Y));
  pass.RotatingFields = a.PositiveStart.has_value() && a.NegativeStart.has_value();
  return pass;
}

panel::StepNumbers WindowPanel::StepOf(int64_t step, const panel::MachineSettings&) {
  panel::StepNumbers numbers;
  if (!pass_) return numbers;
  const analysis::FieldAnalysis& a = pass_->Analysis;
  numbers.Time = StepTime(pass_->PeriodScale, step);
  const analysis::Vector2 tip = TipAtStep(*pass_, step);
  numbers.Tip = {tip.X, tip.Y};
  for (const analysis::Coil& c : pass_->Coils) {
    const double value = c.FieldMax * std::sin(2 * std::numbers::pi * c.Frequency * numbers.Time +
                                               c.PhaseDeg * std::numbers::pi / 180);
    const double angle = c.OrientationDeg * std::numbers::pi / 180;
    numbers.Coils.push_back({value * std::cos(angle), value * std::sin(angle)});
  }
  if (a.PositiveStart && a.NegativeStart && a.Frequency) {
    const double turn = 2 * std::numbers::pi * *a.Frequency * numbers.Time;
    numbers.Forward = Turned(*a.PositiveStart, turn);
    numbers.Backward = Turned(*a.NegativeStart, -turn);
  }
  return numbers;
}

panel::Take WindowPanel::TakeCoils(const Machine& machine, std::string_view coil_list) {
  panel::Take take;
  const scenario::CoilList coils = scenario::ParseCoilList(coil_list);
  if (!coils.Ok()) {
    take.Refusal = {"Bobine non accettate: " + coils.Error, "coils not accepted"};
    return take;
  }
  if (machine.Mode == DisplayMode::Graphics) {
    take.Keys = kStopKey + scenario::DialogKeys(coils.Coils);
  } else if (DialogAsksCoilCount(machine)) {
    take.Keys = kClearLine + scenario::DialogKeys(coils.Coils);
  } else {
    take.Refusal = {"Prima finisci le domande già iniziate: le bobine si prendono alla prima domanda o mentre il "
                    "campo ruota",
                    "answer the questions begun first: coils are taken at the first question or while the field "
                    "turns"};
  }
  return take;
}

bool WindowPanel::WritesFiles() const {
#ifdef VORTI_HAVE_HEADLESS
  return true;
#else
  return false;
#endif
}

bool WindowPanel::SavePicture(const Machine& machine, const std::string& path, std::string& error) {
#ifdef VORTI_HAVE_HEADLESS
  return SavePngSnapshot(machine, path, error);
#else
  (void)machine;
  (void)path;
  error = "this build writes no pictures";
  return false;
#endif
}

std::unique_ptr<panel::Recording> WindowPanel::RecordGif(const std::string& path, int steps_per_second,
                                                         std::string& error) {
#ifdef VORTI_HAVE_HEADLESS
  auto gif = std::make_unique<GifRecording>(steps_per_second);
  if (!gif->Start(path, error)) return nullptr;
  return gif;
#else
  (void)path;
  (void)steps_per_second;
  error = "this build writes no recordings";
  return nullptr;
#endif
}

}  // namespace vorti
