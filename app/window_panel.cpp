/*
 * Feeds the window's panel, turning the classroom's results into the panel's own types and the
 * panel's requests into keys or files. PassOfAnimation reads the coils from the program's state
 * and keeps their pass in pass_; StepOf works from that kept pass, so it has no numbers to give
 * until PassOfAnimation has run. Edited coils go the other way: CheckCoils makes a coil list or a
 * refusal from the answers, and TakeCoils makes from a list the keys that type it, chosen by what
 * the screen shows. Pictures and recordings need the headless host to be built in.
 */
#include "app/window_panel.h"

#include "app/running_pass.h"
#include "classroom/editor.h"
#include "classroom/machine_speeds.h"
#include "classroom/words.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"

#ifdef VORTI_HAVE_HEADLESS
#include "hosts/headless/gif_recorder.h"
#include "hosts/headless/snapshot.h"
#endif

namespace vorti {
namespace {

// Where the dialog asks how many coils: screen row and column from 0.
constexpr int kCountRow = 9;
constexpr int kPromptColumn = 1;
// Matched character by character, the closing blank included, so it must stay exactly as the
// dialog writes it.
constexpr std::string_view kCountPrompt = "Quante bobine ( 2 o 3 ) ? ";

// The key that stops the animation for a pass typed from the panel: any but ESC, which would end the program.
constexpr char kStopKey = '\r';
// In the text phase, ESC clears the answer being typed.
constexpr char kClearLine = '\x1B';

panel::Words Told(const classroom::Words& words) {
  return {words.Italian, words.English};
}

panel::Words Told(const classroom::FixedWords& words) {
  return {std::string(words.Italian), std::string(words.English)};
}

panel::Point Pointed(const analysis::Vector2& v) {
  return {v.X, v.Y};
}

classroom::MachineSettings Settings(const panel::MachineSettings& settings) {
  return {settings.PolePairs, settings.Slip};
}

// Compares exactly and in order: the same two coils swapped count as different, and so do phases
// of 0 and 360. A difference here only costs making the pass again.
bool SameCoils(const std::vector<analysis::Coil>& a, const std::vector<analysis::Coil>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].OrientationDeg != b[k].OrientationDeg || a[k].FieldMax != b[k].FieldMax ||
        a[k].Frequency != b[k].Frequency || a[k].PhaseDeg != b[k].PhaseDeg)
      return false;
  }
  return true;
}

#ifdef VORTI_HAVE_HEADLESS
// Lets the panel drive the headless host's GIF recorder through its own Recording interface.
class GifRecording : public panel::Recording {
 public:
  explicit GifRecording(int steps_per_second) : gif_(steps_per_second) {}
  // Not part of the Recording interface: RecordGif calls it before handing the recording out, so
  // the panel gets only recordings that have started.
  bool Start(const std::string& path, std::string& error) { return gif_.Start(path, error); }
  bool Take(const Machine& machine, std::string& error) override { return gif_.Take(machine, error); }
  bool Finish(std::string& error) override { return gif_.Finish(error); }
  void Abandon() noexcept override { gif_.Abandon(); }

 private:
  GifRecorder gif_;
};
#endif

}  // namespace

// True only while the dialog waits for the coil count: text mode, a line being read, the cursor on
// row 9 and the whole prompt in place. The prompt's 26 characters must fill columns 1 to 26 of
// that row; a later question fails on the cursor's row or on the text.
bool DialogAsksCoilCount(const Machine& machine) {
  if (machine.Mode != DisplayMode::Text || !machine.ReadingLine || machine.CursorRow != kCountRow)
    return false;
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
    presets.push_back({std::string(p.Name), std::string(p.Coils), Told(classroom::PresetWords(p))});
  return presets;
}

std::optional<panel::Pass> WindowPanel::PassOfAnimation(const Machine&,
                                                        const panel::MachineSettings& settings) {
  // The program has filled its coil table before the graphics start: the pass is read there.
  const std::vector<analysis::Coil> coils = RunningCoils();
  // The kept pass depends on the coils alone, so new machine settings with the same coils reuse
  // it. RunningPass, which runs the program's arithmetic again, is called only for the first pass
  // or for changed coils.
  if (!pass_ || !SameCoils(coils, pass_->Coils)) pass_ = RunningPass();
  const classroom::Pass& pass = *pass_;
  const classroom::MachineSettings machine = Settings(settings);
  panel::Pass shown;
  shown.Scenario = pass.Scenario;
  shown.CoilList = pass.CoilList;
  // Parsed again from the list for the text of each answer, which the doubles in pass.Coils no
  // longer have.
  for (const scenario::CoilAnswers& c : scenario::ParseCoilList(pass.CoilList).Coils)
    shown.Coils.push_back({c.Orientation.Text, c.FieldMax.Text, c.Frequency.Text, c.Phase.Text});
  for (const classroom::Readout& r : classroom::Readouts(pass, machine))
    shown.Readouts.push_back({r.Key, Told(r.Label), Told(r.Value)});
  for (const classroom::Words& note : classroom::Notes(pass)) shown.Notes.push_back(Told(note));
  const std::vector<analysis::Vector2> path = classroom::TipPath(pass);
  for (const analysis::Vector2& tip : path) shown.Path.push_back(Pointed(tip));
  shown.PathSpan = classroom::PathSpan(pass);
  // Takes the path already worked out above, so that the drawing's parts and the path shown come
  // from the same points.
  const classroom::ExplorerParts explorer = classroom::ExplorerOf(pass, path);
  for (const analysis::Vector2& axis : explorer.CoilAxes) shown.CoilAxes.push_back(Pointed(axis));
  shown.LargestCoil = explorer.LargestCoil;
  shown.Largest = explorer.Largest;
  shown.RotatingFields = explorer.RotatingFields;
  shown.FieldPoles = explorer.FieldPoles;
  shown.Rotor = explorer.Rotor;
  if (const std::optional<classroom::Words> note = classroom::MachineDrawingNote(pass.Analysis))
    shown.MachineNote = Told(*note);
  if (const std::optional<classroom::Words> note = classroom::RotatingFieldsNote(pass.Analysis))
    shown.RotatingFieldsNote = Told(*note);
  for (const analysis::Vector2& tip : classroom::FramePath(pass)) shown.FramePath.push_back(Pointed(tip));
  const classroom::MachineSpeeds speeds = classroom::SpeedsOf(pass.Analysis, machine);
  // The three speeds are shown together or not at all: if one is unknown, shown.Machine keeps its
  // initial value.
  if (speeds.SynchronousRpm && speeds.RotorRpm && speeds.RotorFrequency)
    shown.Machine = {*speeds.SynchronousRpm, *speeds.RotorRpm, machine.Slip, *speeds.RotorFrequency};
  return shown;
}

// Computes one step from the kept pass and the settings given now, so a changed slip or pole pair
// count takes effect without a new pass. Before the first pass it returns the numbers as they are
// initially.
panel::StepNumbers WindowPanel::StepOf(int64_t step, const panel::MachineSettings& settings) {
  panel::StepNumbers numbers;
  if (!pass_) return numbers;
  const classroom::MachineSettings machine = Settings(settings);
  const classroom::StepGeometry g = classroom::GeometryAtStep(*pass_, step, machine);
  numbers.Time = g.Time;
  numbers.Tip = Pointed(g.Resultant);
  for (const analysis::Vector2& coil : g.Coils) numbers.Coils.push_back(Pointed(coil));
  // Fields that the geometry does not have for this pass stay unset, as do the poles below.
  if (g.Forward) numbers.Forward = Pointed(*g.Forward);
  if (g.Backward) numbers.Backward = Pointed(*g.Backward);
  if (const std::optional<classroom::FieldPoles> poles = classroom::PolesAtStep(g, machine)) {
    numbers.NorthDeg = poles->NorthDeg;
    numbers.SouthDeg = poles->SouthDeg;
  }
  numbers.RotorDeg = g.RotorDeg;
  numbers.FrameDeg = g.FrameDeg;
  return numbers;
}

panel::Editor WindowPanel::CoilEditor() {
  const classroom::EditorTable& table = classroom::Editor();
  // The empty braces are Values, filled in by the loop.
  panel::Editor editor{{}, Told(table.Coil), Told(table.Apply), Told(table.FromField)};
  for (const classroom::EditorValue& v : table.Values)
    editor.Values.push_back({Told(v.Label), std::string(v.Unit), v.Min, v.Max, v.Step});
  return editor;
}

// On success only List is set; on a refusal, Coil and Value say which answer is at fault and
// Refusal says why.
panel::CoilCheck WindowPanel::CheckCoils(const std::vector<std::string>& answers) {
  // These views point into answers, which must stay unchanged while they are in use.
  const std::vector<std::string_view> fields(answers.begin(), answers.end());
  const scenario::CoilList checked = scenario::CheckCoilAnswers(fields);
  panel::CoilCheck check;
  if (!checked.Ok()) {
    const std::optional<classroom::Words> why = classroom::CoilRefusal(checked);
    check.Coil = checked.Coil;
    check.Value = checked.Value;
    // Where the classroom has no wording for the refusal, the parser's own message stands in for
    // both languages.
    check.Refusal = why ? Told(*why) : panel::Words{checked.Error, checked.Error};
  } else {
    check.List = scenario::CoilListOf(checked.Coils);
  }
  return check;
}

// Types nothing itself: it returns either the keys to type or a refusal. The list is checked
// before the screen is looked at, so a bad list is refused for its own fault even when the dialog
// could not take it.
panel::Take WindowPanel::TakeCoils(const Machine& machine, std::string_view coil_list) {
  panel::Take take;
  const scenario::CoilList coils = scenario::ParseCoilList(coil_list);
  if (!coils.Ok()) {
    const std::optional<classroom::Words> why = classroom::CoilRefusal(coils);
    take.Refusal = why ? Told(*why) : panel::Words{coils.Error, coils.Error};
    return take;
  }
  if (machine.Mode == DisplayMode::Graphics) {
    // The stop key comes first because the field takes one key as its stopping key; without it the
    // first key of the answers would be used up.
    take.Keys = kStopKey + scenario::DialogKeys(coils.Coils);
  } else if (DialogAsksCoilCount(machine)) {
    // Clears what the person has begun to type: with a 2 already on the line, the list's first
    // answer would otherwise be added after it.
    take.Keys = kClearLine + scenario::DialogKeys(coils.Coils);
  } else {
    take.Refusal = {
        "Prima finisci le domande già iniziate: le bobine si prendono alla prima domanda o mentre "
        "il campo ruota",
        "answer the questions begun first: coils are taken at the first question or while the "
        "field turns"};
  }
  return take;
}

// Follows the same build switch as SavePicture and RecordGif, so it is false exactly where those
// two can only fail.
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

// Returns a recording that has already started and belongs to the caller, or null with error
// saying why. When Start fails, the recorder is destroyed here.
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
