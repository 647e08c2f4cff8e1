#include "classroom/words.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/number_text.h"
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

// An angle into [0, 360).
double Turn(double degrees) {
  const double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360 : a;
}

Words RuntimeErrorName(int code) {
  switch (code) {
    case 200:
      return {"divisione per zero", "division by zero"};
    case 205:
      return {"overflow in virgola mobile", "floating-point overflow"};
    case 207:
      return {"operazione in virgola mobile non valida", "invalid floating-point operation"};
    default:
      return {"errore di esecuzione", "runtime error"};
  }
}

Words StopNote(const analysis::RuntimeStop& stop) {
  const Words name = RuntimeErrorName(stop.Code);
  const std::string code = std::to_string(stop.Code);
  Words note{"Il programma si fermerà con l'errore di esecuzione " + code + " (" + name.Italian + ") ",
             "The program will stop with runtime error " + code + " (" + name.English + ") "};
  if (!stop.Step) {
    note.Italian += "mentre disegna lo schermo grafico, prima del suo primo passo.";
    note.English += "while it draws the graphics screen, before its first step.";
  } else if (*stop.Step == 0) {
    note.Italian += "nel suo primo passo (passo 0): non ne mostra nessuno.";
    note.English += "in its first step (step 0): it shows none.";
  } else {
    const std::string steps = std::to_string(*stop.Step);
    note.Italian += "nel passo " + steps + ": prima ne mostra " + steps + ".";
    note.English +=
        "in its step " + steps + ": it shows " + (*stop.Step == 1 ? "1 step" : steps + " steps") + " first.";
  }
  return note;
}

// What the program makes of coil k where that is not its typed values, or nothing.
std::optional<Words> CoilNote(const analysis::FieldAnalysis& a, size_t k) {
  const analysis::Coil& c = a.Coils[k];
  const analysis::CoilAsComputed& computed = a.AsComputed[k];
  const std::string number = std::to_string(k + 1);
  const std::string curve = "h" + number;
  const std::string orientation = NumberText(c.OrientationDeg, Digits::Shortest);
  const std::string phase = NumberText(c.PhaseDeg, Digits::Shortest);
  const bool no_axis = computed.Axis && computed.Axis->X == 0 && computed.Axis->Y == 0;
  if (computed.NoField) {
    Words why;
    if (no_axis) {
      why = {
          "il suo orientamento di " + orientation +
              "° è oltre la precisione del programma, per il quale coseno e seno ne valgono entrambi 0 (lo "
              "schermo non mostra alcun vettore per la bobina)",
          "its orientation " + orientation +
              " deg is beyond the program's precision, whose cosine and sine of it are both 0 (the screen "
              "shows no vector for the coil)"};
    } else if (computed.PhaseDeparture) {
      why = {
          "il suo argomento iniziale di " + phase +
              "° è oltre la precisione del programma, per il quale il seno di 2 pi f t + argomento vale 0 a "
              "ogni passo (lo schermo mostra " +
              curve + " = 0)",
          "its initial phase " + phase +
              " deg is beyond the program's precision, whose sine of 2 pi f t + phase is 0 at every step "
              "(the "
              "screen shows " +
              curve + " = 0)"};
    } else {
      why = {
          "il suo valore, " + curve +
              ", è 0 a ogni passo (i numeri a 40 bit del programma non conservano nulla dell'argomento del "
              "seno, 2 pi f t + argomento, oppure il valore è sotto il loro minimo)",
          "its value, " + curve +
              ", is 0 at every step (the program's 40-bit numbers hold nothing of its sine's argument, 2 pi "
              "f "
              "t + phase, or the value is below their smallest)"};
    }
    return Words{"La bobina " + number + " non dà campo nel programma: " + why.Italian +
                     ". L'analisi la lascia fuori.",
                 "Coil " + number + " adds no field in the program: " + why.English +
                     ". The analysis leaves the coil out."};
  }
  Words note;
  if (computed.Axis) {
    const analysis::Vector2 axis = *computed.Axis;
    const std::string degrees = Six(Turn(std::atan2(axis.Y, axis.X) * (180 / std::numbers::pi)));
    const double length = std::hypot(axis.X, axis.Y);
    const std::string values = Six(axis.X) + " e " + Six(axis.Y),
                      values_en = Six(axis.X) + " and " + Six(axis.Y);
    const bool longer = std::abs(length - 1) > 1e-6;
    const std::string typed = Six(Turn(c.OrientationDeg));
    note.Italian = "L'orientamento di " + orientation + "° della bobina " + number +
                   " è oltre la precisione del programma: il suo coseno e il suo seno valgono " + values +
                   ", un asse a " + degrees + "°" + (longer ? " di lunghezza " + Six(length) : "") +
                   " dove l'angolo scritto è " + typed + "°. L'analisi prende quell'asse, come lo schermo.";
    note.English = "Coil " + number + "'s orientation " + orientation +
                   " deg is beyond the program's precision: its cosine and sine of it are " + values_en +
                   ", an axis at " + degrees + " deg" + (longer ? " of length " + Six(length) : "") +
                   " where the typed angle is " + typed +
                   " deg. The analysis takes that axis, as the screen does.";
  }
  if (computed.PhaseDeparture) {
    const std::string share = analysis::Significant(100 * *computed.PhaseDeparture, 3);
    if (!note.English.empty()) {
      note.Italian += " ";
      note.English += " ";
    }
    note.Italian +=
        "L'argomento iniziale di " + phase + "° della bobina " + number +
        " è oltre la precisione del programma: il suo seno di 2 pi f t + argomento si scosta da un "
        "seno pulito fino al " +
        share + " % del campo massimo, a gradini, e così la curva " + curve +
        " sullo schermo. L'analisi prende l'argomento come è scritto.";
    note.English +=
        "Coil " + number + "'s initial phase " + phase +
        " deg is beyond the program's precision: its sine of 2 pi f t + phase departs from a clean "
        "sine by up to " +
        share + " % of the field maximum, in steps, and so does the curve " + curve +
        " on the screen. The analysis takes the phase as typed.";
  }
  if (note.English.empty()) return std::nullopt;
  return note;
}

}  // namespace

std::vector<Words> ProgramNotes(const analysis::FieldAnalysis& a) {
  std::vector<Words> notes;
  if (a.Stop) notes.push_back(StopNote(*a.Stop));
  for (size_t k = 0; k < a.Coils.size() && k < a.AsComputed.size(); ++k)
    if (std::optional<Words> note = CoilNote(a, k)) notes.push_back(std::move(*note));
  return notes;
}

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
  std::vector<Words> notes = ProgramNotes(a);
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
