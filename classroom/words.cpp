#include "classroom/words.h"

#include <algorithm>

#include "classroom/json_writer.h"

namespace vorti::classroom {
namespace {

using analysis::FieldKind;

const Words kNone = {"—", "—"};

std::string Six(double x) {
  return NumberText(x, Digits::Six);
}

// "2", "2 e 3", "1, 2 e 3" and the same with "and".
std::string Listed(const std::vector<int>& numbers, const char* and_word) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? std::string(" ") + and_word + " " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

Words Same(const std::string& text) {
  return {text, text};
}

}  // namespace

Words KindWords(FieldKind kind) {
  switch (kind) {
    case FieldKind::Circular:
      return {"circolare", "circular"};
    case FieldKind::Elliptical:
      return {"ellittico", "elliptical"};
    case FieldKind::Pulsating:
      return {"pulsante", "pulsating"};
    case FieldKind::MixedFrequencies:
      return {"frequenze diverse", "mixed frequencies"};
    case FieldKind::None:
      break;
  }
  return {"nullo", "none: the coils cancel"};
}

std::optional<Words> RotationWords(analysis::Rotation rotation) {
  switch (rotation) {
    case analysis::Rotation::CounterClockwise:
      return Words{"antiorario", "counter-clockwise"};
    case analysis::Rotation::Clockwise:
      return Words{"orario", "clockwise"};
    case analysis::Rotation::None:
      break;
  }
  return std::nullopt;
}

std::optional<Words> AliasingNote(const analysis::FieldAnalysis& a) {
  if (a.AliasedCoils.empty()) return std::nullopt;
  const bool one = a.AliasedCoils.size() == 1;
  const std::string it = Listed(a.AliasedCoils, "e"), en = Listed(a.AliasedCoils, "and");
  return Words{
      std::string("Attenzione: ") +
          (one ? "la bobina " + it + " oscilla" : "le bobine " + it + " oscillano") +
          " 50 o più volte più in fretta della più lenta. L'animazione disegna 100 passi per periodo della "
          "bobina più lenta, cioè 2 o meno per periodo " +
          (one ? "della bobina " : "delle bobine ") + it +
          ": lo schermo mostra un altro campo, più lento, non quello vero (aliasing).",
      std::string(one ? "Coil " + en + " changes" : "Coils " + en + " change") +
          " 50 or more times as fast as the slowest coil. The animation draws 100 steps per period of the "
          "slowest coil, which is 2 or fewer per period of " +
          (one ? "coil " : "coils ") + en +
          ": the screen shows some other, slower field, not the real one (aliasing)."};
}

std::optional<Words> MachineNote(const analysis::FieldAnalysis& a) {
  switch (a.Kind) {
    case FieldKind::MixedFrequencies:
      return Words{
          "Le frequenze delle bobine sono diverse: il campo non ruota a una sola velocità e non ha velocità "
          "di sincronismo.",
          "The coils' frequencies differ: the field does not turn at one speed and has no synchronous "
          "speed."};
    case FieldKind::Pulsating:
      return Words{
          "Un campo pulsante è la somma di due campi uguali che ruotano in versi opposti (Leblanc): non ha "
          "velocità di sincronismo e non dà coppia a un rotore fermo.",
          "A pulsating field is the sum of two equal fields turning in opposite senses (Leblanc): it has no "
          "synchronous speed and gives a rotor at rest no torque to start."};
    case FieldKind::None:
      return Words{"I campi delle bobine si annullano in ogni istante: nessun campo fa girare il rotore.",
                   "The coils' fields cancel at every instant: there is no field to turn a rotor."};
    case FieldKind::Circular:
    case FieldKind::Elliptical:
      break;
  }
  return std::nullopt;
}

std::optional<Words> MachineDrawingNote(const analysis::FieldAnalysis& a) {
  std::optional<Words> note = MachineNote(a);
  if (!note) return note;
  if (a.Kind == FieldKind::MixedFrequencies) {
    note->Italian += " Perciò la macchina non si disegna.";
    note->English += " So no machine is drawn.";
  } else {
    note->Italian += " Perciò il rotore non si disegna.";
    note->English += " So no rotor is drawn.";
  }
  return note;
}

std::optional<Words> SequencesNote(const analysis::FieldAnalysis& a) {
  if (!a.Sequences) return std::nullopt;
  if (a.Axes == analysis::ThreePhaseAxes::Other) {
    return Words{
        "Gli assi non sono a 120° l'uno dall'altro: le sequenze non corrispondono una a una ai due campi "
        "rotanti.",
        "The axes are not 120 degrees apart: the sequences do not make the two rotating fields one to one."};
  }
  const bool ccw = a.Axes == analysis::ThreePhaseAxes::CounterClockwise;
  const std::string plus = Six(std::abs(a.Sequences->Positive)), minus = Six(std::abs(a.Sequences->Negative));
  const std::string forward = ccw ? plus : minus, backward = ccw ? minus : plus;
  return Words{std::string("Assi a 120° in senso ") + (ccw ? "antiorario" : "orario") + ": la sequenza " +
                   (ccw ? "diretta" : "inversa") + " fa il campo diretto (H+ = 1.5 × " + forward + " A/m), " +
                   (ccw ? "l'inversa" : "la diretta") + " il campo inverso (H− = 1.5 × " + backward +
                   " A/m), l'omopolare nessun campo.",
               std::string("The axes are 120 degrees apart, ") + (ccw ? "counter-clockwise" : "clockwise") +
                   " in the order typed: the " + (ccw ? "positive" : "negative") +
                   " sequence makes the forward field (H+ = 1.5 x " + forward + " A/m), the " +
                   (ccw ? "negative" : "positive") + " sequence the backward one (H- = 1.5 x " + backward +
                   " A/m), the zero sequence no field at all."};
}

std::vector<Readout> Readouts(const Pass& pass, const MachineSettings& machine) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  const MachineSpeeds speeds = SpeedsOf(a, machine);
  std::vector<Readout> rows;
  auto row = [&rows](std::string key, Words label, Words value) {
    rows.push_back({std::move(key), std::move(label), std::move(value)});
  };
  row("kind", {"Tipo", "kind"}, KindWords(a.Kind));
  if (const std::optional<Words> turning = RotationWords(a.Sense))
    row("rotation", {"Senso", "turning"}, *turning);
  if (a.PositiveField) {
    row("h_plus", {"H+ diretto", "forward"}, Same(Six(*a.PositiveField) + " A/m"));
    row("h_minus", {"H− inverso", "backward"}, Same(Six(*a.NegativeField) + " A/m"));
  }
  if (a.Largest && a.Kind != FieldKind::None) {
    const std::string low = Six(*a.Smallest), high = Six(*a.Largest);
    row("magnitude", {"Modulo", "magnitude"},
        Same(low == high ? high + " A/m" : low + " – " + high + " A/m"));
  }
  if (a.MajorAxisDeg) {
    row("axial_ratio", {"Rapporto assiale", "axial ratio"}, Same(Six(*a.AxialRatio)));
    row("major_axis", {"Asse maggiore", "major axis"}, Same(Six(*a.MajorAxisDeg) + "°"));
  }
  if (speeds.SynchronousRpm) {
    row("speed", {"Sincronismo", "synchronous"},
        Same(Six(*speeds.SynchronousRpm) + " giri/min, p = " + std::to_string(machine.PolePairs)));
    const std::string slowest = Six(*speeds.AngularSpeedRpmMin), fastest = Six(*speeds.AngularSpeedRpmMax);
    // A circular field turns evenly, at the synchronous speed.
    if (slowest != fastest)
      row("angular_speed", {"Velocità angolare", "angular speed"},
          Same(slowest + " – " + fastest + " giri/min"));
    // At no slip the rotor turns at the synchronous speed, and no current of its own.
    if (machine.Slip > 0) {
      row("rotor", {"Rotore", "rotor"},
          Same(Six(*speeds.RotorRpm) + " giri/min, " + Six(*speeds.RotorFrequency) +
               " Hz, s = " + NumberText(machine.Slip, Digits::Six)));
    }
  }
  if (a.Sequences) {
    const double positive = std::abs(a.Sequences->Positive);
    row("sequences", {"Sequenze + − 0", "sequences"},
        Same(Six(positive) + ", " + Six(std::abs(a.Sequences->Negative)) + ", " +
             Six(std::abs(a.Sequences->Zero)) + " A/m"));
    if (positive > 0)
      row("unbalance", {"Squilibrio", "unbalance"}, Same(Six(std::abs(a.Sequences->Negative) / positive)));
  }
  row("repeat", {"Si ripete ogni", "repeats every"},
      a.RepeatPeriod ? Same(Six(*a.RepeatPeriod) + " s") : Words{"mai", "never"});
  row("step", {"Passo", "step"}, kNone);
  row("coils", {"Bobine", "coils"}, Same(pass.CoilList));
  return rows;
}

std::vector<Words> Notes(const Pass& pass) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  std::vector<Words> notes;
  for (const std::optional<Words>& note : {AliasingNote(a), MachineNote(a), SequencesNote(a)})
    if (note) notes.push_back(*note);
  if (!a.RepeatPeriod) {
    const std::string span = Six(PathSpan(pass));
    notes.push_back({"Il percorso non si ripete: è disegnato per " + span + " s.",
                     "The path does not repeat: it is drawn over " + span + " s."});
  }
  return notes;
}

}  // namespace vorti::classroom
