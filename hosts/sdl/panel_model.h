// What the window's panel shows and does that only the app may know: the presets, the pass whose field turns
// with its analysis and the numbers of each step, the coil editor's values and what the dialog makes of them,
// the keys that take a coil list, and the files that it writes. The panel draws these and computes none of
// them; the app gives the window host an implementation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace vorti::panel {

// A text of the panel, Italian for the class and English beside it.
struct Words {
  std::string Italian;
  std::string English;
  friend bool operator==(const Words&, const Words&) = default;
};

struct Point {
  double X = 0;  // A/m
  double Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Preset {
  std::string Name;  // as --preset takes it
  std::string Coils;
  Words Description;  // what its field does
};

// The machine that the field drives, for the explorer and the speeds: p pole pairs, a rotor at slip s.
struct MachineSettings {
  int PolePairs = 1;
  double Slip = 0;
  friend bool operator==(const MachineSettings&, const MachineSettings&) = default;
};

// One line of the field's readouts: "Tipo (kind): circolare (circular)".
struct Readout {
  std::string Key;  // "kind", "rotation", ..., "step" (the panel's to fill at each step), "coils"
  Words Label;
  Words Value;
};

// The coils of the pass that runs, and what their field does.
struct Pass {
  std::string Scenario;  // the preset's name, or "coils"
  std::string CoilList;  // as the dialog took it
  // Each coil's four answers (orientation, field, frequency, phase) as the coil list has them, for the
  // coil editor to start from.
  std::vector<std::array<std::string, 4>> Coils;
  std::vector<Readout> Readouts;
  std::vector<Words> Notes;
  // The resultant's tip over the time that PathSpan covers, in A/m: the repeat period, closed, or a stretch
  // of a path that never repeats. Empty where it cannot be drawn.
  std::vector<Point> Path;
  double PathSpan = 0;  // s
  // What the explorer draws that stays the same through the pass: each coil's axis (a unit vector), the
  // largest field of a coil and of the resultant (A/m, the drawing's scale), and which of its parts apply.
  std::vector<Point> CoilAxes;
  double LargestCoil = 0;
  double Largest = 0;
  bool RotatingFields = false;              // H+ and H- are drawn
  bool FieldPoles = false;                  // the machine's north and south poles
  bool Rotor = false;                       // the rotor's mark
  std::optional<Words> MachineNote;         // why a part of the machine is not drawn
  std::optional<Words> RotatingFieldsNote;  // why H+ and H- are not
  // The tip's path over a period seen from the frame turning with H+ (Park's); empty but at one frequency.
  std::vector<Point> FramePath;
  // The machine's numbers for its pole pairs and slip, where the field turns at one frequency.
  struct MachineValues {
    double SynchronousRpm = 0;  // n_s = 60 f / p
    double RotorRpm = 0;        // n = (1 - s) n_s
    double Slip = 0;
    double RotorFrequency = 0;  // Hz, s f
  };
  std::optional<MachineValues> Machine;
};

// The numbers of one animation step.
struct StepNumbers {
  double Time = 0;  // s
  Point Tip;
  std::vector<Point> Coils;       // each coil's field along its axis
  std::optional<Point> Forward;   // H+
  std::optional<Point> Backward;  // H-
  std::vector<double> NorthDeg;   // the machine's poles, mechanical degrees counter-clockwise
  std::vector<double> SouthDeg;
  std::optional<double> RotorDeg;  // the rotor's mark
  std::optional<double> FrameDeg;  // how far the frame turning with H+ has turned since t = 0
};

// What a coil list makes the panel type: the keys, or why it cannot be taken now (the coils are refused, or
// the program is not where a list can be typed).
struct Take {
  std::string Keys;
  Words Refusal;
  bool Taken() const { return !Keys.empty(); }
};

// The coil editor: each of a coil's four values (orientation, field, frequency, initial phase) with its head,
// unit and slider, and the words of the editor's buttons.
struct EditorValue {
  Words Label;
  std::string Unit;
  double Min = 0;  // the slider's range and step; the field takes whatever the dialog does
  double Max = 0;
  double Step = 1;
};
struct Editor {
  std::vector<EditorValue> Values;
  Words Coil;       // before a coil's number
  Words Apply;      // the editor's coils taken
  Words FromField;  // the editor filled from the field that turns
};

// What the dialog makes of the editor's answers: the coil list that it takes, or why it refuses them and
// where.
struct CoilCheck {
  std::string List;  // empty when refused
  int Coil = 0;      // the refused coil, from 1; 0 for the list as a whole
  int Value = -1;    // its refused value, from 0 in the editor's order; -1 for none
  Words Refusal;
  bool Refused() const { return List.empty(); }
};

// A GIF under way, one frame a step.
class Recording {
 public:
  virtual ~Recording() = default;
  // The step just drawn, at the key poll that follows it. False, with why, when it could not be written.
  virtual bool Take(const vorti::Machine& machine, std::string& error) = 0;
  // The file takes its name.
  virtual bool Finish(std::string& error) = 0;
  // Removes what was written; safe on the way out of the process.
  virtual void Abandon() noexcept = 0;
};

class Model {
 public:
  virtual ~Model() = default;

  // In the order the panel shows them.
  virtual std::vector<Preset> Presets() = 0;
  // At an animation's first key poll, and again when the machine's settings change: the pass whose field
  // turns, or none where it cannot be known.
  virtual std::optional<Pass> PassOfAnimation(const vorti::Machine& machine,
                                              const MachineSettings& settings) = 0;
  // The numbers of step `step` (from 0) of that pass.
  virtual StepNumbers StepOf(int64_t step, const MachineSettings& settings) = 0;
  virtual panel::Editor CoilEditor() = 0;
  // The editor's answers, four a coil in its order, as the dialog would take them.
  virtual panel::CoilCheck CheckCoils(const std::vector<std::string>& answers) = 0;
  // The keys that take coil_list as the next pass's answers, the machine being as it is now: in the graphics
  // a key that stops the animation comes first.
  virtual panel::Take TakeCoils(const vorti::Machine& machine, std::string_view coil_list) = 0;

  // Whether this build can write pictures and recordings.
  virtual bool WritesFiles() const = 0;
  // What the machine shows as a PNG, as the headless host's {snap} writes it.
  virtual bool SavePicture(const vorti::Machine& machine, const std::string& path, std::string& error) = 0;
  // A GIF of the next steps, as the headless host's {gif} writes it; nullptr with why when it cannot start.
  virtual std::unique_ptr<Recording> RecordGif(const std::string& path, int steps_per_second,
                                               std::string& error) = 0;
};

}  // namespace vorti::panel
