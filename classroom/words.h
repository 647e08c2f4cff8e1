// The words that the panels and the report show, once: Italian for the class, English beside it. The English
// is plain ASCII, so that the report (English with the Italian terms) can use it as it stands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/field_analysis.h"
#include "classroom/machine_speeds.h"
#include "classroom/pass.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"

namespace vorti::classroom {

struct Words {
  std::string Italian;
  std::string English;
};

// "circolare" / "circular", ...
Words KindWords(analysis::FieldKind kind);
// "antiorario" / "counter-clockwise", "orario" / "clockwise"; none for no rotation.
std::optional<Words> RotationWords(analysis::Rotation rotation);

// Where the program departs from the typed coils: a runtime error that will stop it, a coil's angle beyond
// its precision (AnalyseField's Stop and AsComputed). A sentence or a few each; none when the program
// computes the typed field.
std::vector<Words> ProgramNotes(const analysis::FieldAnalysis& analysis);
// Coils that change 50 or more times as fast as the slowest: what the animation shows instead.
std::optional<Words> AliasingNote(const analysis::FieldAnalysis& analysis);
// Why a field that does not rotate at one frequency has no synchronous speed; none for a rotating field.
std::optional<Words> MachineNote(const analysis::FieldAnalysis& analysis);
// The same, and what of the machine is therefore not drawn: the rotor, or for mixed frequencies all of it.
std::optional<Words> MachineDrawingNote(const analysis::FieldAnalysis& analysis);
// What the currents' symmetrical components make of the field; three coils of one frequency only.
std::optional<Words> SequencesNote(const analysis::FieldAnalysis& analysis);

// Why the dialog would refuse a coil list (scenario's Refusal), naming the coil and its value: "bobina 2:
// orientamento uguale a quello della bobina 1" / "coil 2: orientation the same as coil 1's". A list that is
// accepted has none.
std::optional<Words> CoilRefusal(const scenario::CoilList& checked);
// What a panel's machine takes: pole pairs from 1 to most, a slip from 0 to 1.
Words PolePairsRefusal(int most);
Words SlipRefusal();
// What a preset's field does, for its button: Italian, and the preset's own English description.
Words PresetWords(const scenario::Preset& preset);
// Why H+ and H- are not drawn (the coils' frequencies differ); none where they are.
std::optional<Words> RotatingFieldsNote(const analysis::FieldAnalysis& analysis);

// One line of a panel: a label and its value. A pass has the lines that apply to it, in this order: kind,
// rotation, h_plus, h_minus, magnitude, axial_ratio, major_axis, speed, angular_speed (not for a circular
// field), rotor (at a slip above 0), sequences, unbalance, repeat, step ("—": the panel's to fill at each
// step), coils.
struct Readout {
  std::string Key;  // "kind", "rotation", "h_plus", ...
  Words Label;
  Words Value;
};
std::vector<Readout> Readouts(const Pass& pass, const MachineSettings& machine);
// The notes that go with the readouts, in the order a panel shows them: the program's first.
std::vector<Words> Notes(const Pass& pass);

}  // namespace vorti::classroom
