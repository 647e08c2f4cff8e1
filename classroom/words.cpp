/*
 * Turns the results of a field analysis, and the checks of a typed coil list, into sentences and
 * table rows in Italian and English. Each function builds both languages side by side, and an
 * empty optional means there is nothing to say. Notes and Readouts sit on top: they take one Pass,
 * call the smaller functions and fix the order in which a panel gets the texts. The refusal
 * functions stand apart and work from a check result or a limit, with no analysis needed. Nothing
 * is kept between calls; the tables are constants.
 */
#include "classroom/words.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

#include "analysis/number_text.h"
#include "classroom/json_writer.h"

namespace vorti::classroom {
namespace {

using analysis::FieldKind;

// A placeholder for a value not known when the rows are built; Readouts puts it in the "step" row.
const Words kNone = {"—", "—"};

// Readouts also compares these texts to decide whether two values count as equal, so a change in
// the digits here changes which rows and ranges appear.
std::string Six(double x) {
  return NumberText(x, Digits::Six);
}

// "2", "2 e 3", "1, 2 e 3" and the same with "and".
std::string Listed(const std::vector<int>& numbers, const char* and_word) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    // The word goes before the last number only, a comma before the others: for {1, 2, 3}, i = 1
    // adds ", " and i = 2 adds " e ". A single number gets no separator, and an empty list gives
    // an empty text.
    if (i > 0) text += i + 1 == numbers.size() ? std::string(" ") + and_word + " " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

// For values made of numbers and units, which read the same in both languages.
Words Same(const std::string& text) {
  return {text, text};
}

// An angle into [0, 360).
double Turn(double degrees) {
  // fmod keeps the sign of its first argument, so negative angles need one more turn: 450 gives 90
  // at once, while -90 stays -90 here and becomes 270 below.
  const double a = std::fmod(degrees, 360.0);
  return a < 0 ? a + 360 : a;
}

// A code without its own case still gets a usable sentence, because StopNote prints the number
// beside this name.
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

// Both languages begin with the code and its name, and then one of three endings follows,
// depending on whether the stop comes before the first step, in step 0 or in a later one.
Words StopNote(const analysis::RuntimeStop& stop) {
  const Words name = RuntimeErrorName(stop.Code);
  const std::string code = std::to_string(stop.Code);
  Words note{"Il programma si fermerà con l'errore di esecuzione " + code + " (" + name.Italian + ") ",
             "The program will stop with runtime error " + code + " (" + name.English + ") "};
  // An empty Step means the stop comes before any step. This test must stay first, since the
  // branches after it dereference Step.
  if (!stop.Step) {
    note.Italian += "mentre disegna lo schermo grafico, prima del suo primo passo.";
    note.English += "while it draws the graphics screen, before its first step.";
  } else if (*stop.Step == 0) {
    note.Italian += "nel suo primo passo (passo 0): non ne mostra nessuno.";
    note.English += "in its first step (step 0): it shows none.";
  } else {
    // Steps count from 0, so the number of the failing step is also the number of steps shown
    // before it: a stop in step 3 comes after steps 0, 1 and 2, which are three. Only the English
    // needs a singular, because the Italian sentence leaves the noun out.
    const std::string steps = std::to_string(*stop.Step);
    note.Italian += "nel passo " + steps + ": prima ne mostra " + steps + ".";
    note.English +=
        "in its step " + steps + ": it shows " + (*stop.Step == 1 ? "1 step" : steps + " steps") + " first.";
  }
  return note;
}

// What the program makes of coil k where that is not its typed values, or nothing.
std::optional<Words> CoilNote(const analysis::FieldAnalysis& a, size_t k) {
  // k counts from 0 and must be within both Coils and AsComputed, which ProgramNotes sees to. The
  // text numbers coils from 1, so k = 1 is "coil 2" with the curve "h2".
  const analysis::Coil& c = a.Coils[k];
  const analysis::CoilAsComputed& computed = a.AsComputed[k];
  const std::string number = std::to_string(k + 1);
  const std::string curve = "h" + number;
  const std::string orientation = NumberText(c.OrientationDeg, Digits::Shortest);
  const std::string phase = NumberText(c.PhaseDeg, Digits::Shortest);
  // True only when an axis was computed and both its components are exactly 0. An absent axis
  // gives false, and the reasons further down are then tried.
  const bool no_axis = computed.Axis && computed.Axis->X == 0 && computed.Axis->Y == 0;
  // A coil without a field gets one reason and returns here, so the sentences about a shifted axis
  // or a rough phase never join it. The order matters: a zero axis is named first, then the phase,
  // and the general reason covers what is left.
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
      // With NoField set, the mere presence of PhaseDeparture selects this reason; its size is not
      // printed, since the sine is 0 at every step.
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
  // From here the coil does have a field. The axis and the phase can both depart from what was
  // typed, so each adds its own sentence, and a note still empty at the end means that neither
  // did.
  Words note;
  if (computed.Axis) {
    const analysis::Vector2 axis = *computed.Axis;
    // atan2 gives an angle from -180 to 180 degrees once converted, and Turn brings it to the same
    // range as the typed angle: the axis (0, -1) gives -90 and is shown as 270.
    const std::string degrees = Six(Turn(std::atan2(axis.Y, axis.X) * (180 / std::numbers::pi)));
    const double length = std::hypot(axis.X, axis.Y);
    const std::string values = Six(axis.X) + " e " + Six(axis.Y),
                      values_en = Six(axis.X) + " and " + Six(axis.Y);
    // The length is mentioned when it differs from 1 by more than a millionth, in either
    // direction, so a shorter axis counts too: (0.6, 0.6) has a length of about 0.85 and is
    // reported.
    const bool longer = std::abs(length - 1) > 1e-6;
    // Whole turns are taken off so that the reader can compare this with the computed axis: a
    // typed 36000090 becomes 90.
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
    // PhaseDeparture is a fraction of the field maximum, shown as a percentage with three
    // significant digits: 0.0123 becomes 1.23.
    const std::string share = analysis::Significant(100 * *computed.PhaseDeparture, 3);
    // The space is needed only after an axis sentence. Testing the English is enough, because both
    // languages are always filled together; the last test of this function relies on that too.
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

// The runtime error comes first, then the coils in the order of their numbers.
std::vector<Words> ProgramNotes(const analysis::FieldAnalysis& a) {
  std::vector<Words> notes;
  if (a.Stop) notes.push_back(StopNote(*a.Stop));
  // The two lists are read in parallel, and the loop ends with the shorter one, so CoilNote never
  // indexes past either.
  for (size_t k = 0; k < a.Coils.size() && k < a.AsComputed.size(); ++k)
    if (std::optional<Words> note = CoilNote(a, k)) notes.push_back(std::move(*note));
  return notes;
}

// None leaves the switch and shares the last return with any value outside the enumeration. With
// no default label, a compiler that checks switches over enumerations can point out a kind added
// later.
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

// An empty result lets Readouts leave out the whole "rotation" row instead of showing an empty
// value.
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
  // AliasedCoils alone decides: the threshold of 50 quoted in the text is not tested here, so the
  // sentence has to agree with whatever fills that list.
  if (a.AliasedCoils.empty()) return std::nullopt;
  // One flag picks the singular or plural of noun and verb in both languages. The coil numbers are
  // printed as the list holds them, with no 1 added, unlike the index in CoilNote. As for the
  // figures, 100 steps per slowest period divided by 50 leaves 2 steps per period; a coil 80 times
  // as fast gets only 1.25, too few to follow its oscillation.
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

// Circular and elliptical fields turn at one frequency and get no note. The other texts must stay
// complete sentences, because Notes shows them alone and MachineDrawingNote adds another sentence
// after them.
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
  // Starts from MachineNote, so the reason is worded in one place and no note there means none
  // here. Each added sentence begins with a space to separate it from that text.
  std::optional<Words> note = MachineNote(a);
  if (!note) return note;
  // Mixed frequencies rule out the whole drawing. The else branch is reached only by pulsating and
  // cancelling fields, the other two kinds for which MachineNote has a text, and these lose only
  // the rotor.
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
  // Sequences must be present before its components are read further down.
  if (!a.Sequences) return std::nullopt;
  if (a.Axes == analysis::ThreePhaseAxes::Other) {
    return Words{
        "Gli assi non sono a 120° l'uno dall'altro: le sequenze non corrispondono una a una ai due campi "
        "rotanti.",
        "The axes are not 120 degrees apart: the sequences do not make the two rotating fields one to one."};
  }
  // Other has already returned, so whatever is not counter-clockwise is worded as clockwise. The
  // direction of the axes decides which sequence makes the forward field: the positive one when
  // they run counter-clockwise, the negative one when they run clockwise.
  const bool ccw = a.Axes == analysis::ThreePhaseAxes::CounterClockwise;
  // Only the magnitudes matter here, not the phases. Three axes 120 degrees apart add up to a
  // rotating field 1.5 times one coil's amplitude, so a balanced set of 10 A/m gives 1.5 x 10 = 15
  // A/m. The text shows the product unmultiplied. Equal fields on the three axes cancel, which is
  // why the zero sequence makes none.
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

namespace {

// "campo" / "field", ... as the editor's fields name them.
constexpr std::string_view kAnswerNames[4][2] = {{"orientamento", "orientation"},
                                                 {"campo", "field"},
                                                 {"frequenza", "frequency"},
                                                 {"argomento iniziale", "initial phase"}};

// The words of a refusal, in Italian and English: "@" stands for the coil and its answer ("bobina 2,
// frequenza"), "#" for the count, "$" for the character, "%" for the coil before.
struct RefusalText {
  // The key by which CoilRefusal finds the row. A reason that has neither a row nor a branch of
  // its own there would give an empty sentence.
  scenario::Refusal Why;
  std::string_view Italian, English;
};
// NotPositive and BelowSmallest have no row because CoilRefusal builds their sentences itself,
// with wording that depends on the value concerned. In the SameOrientation row "@" is a bare
// number, so that template writes "bobina" or "coil" itself. The four marks are replaced wherever
// they occur, so no template can contain one as plain text.
constexpr RefusalText kRefusals[] = {
    {scenario::Refusal::EmptyList, "nessuna bobina", "no coils"},
    {scenario::Refusal::CoilCount, "# bobine: il dialogo ne accetta 2 o 3",
     "# coils: the dialog takes 2 or 3"},
    {scenario::Refusal::EmptyCoil, "@: nessun valore", "@: no values"},
    {scenario::Refusal::ValueCount,
     "@: # valori invece di 4 (orientamento, campo, frequenza, argomento iniziale)",
     "@: # values instead of 4 (orientation, field, frequency, initial phase)"},
    {scenario::Refusal::TooLong, "@: # caratteri, la riga del dialogo ne prende al massimo 126",
     "@: # characters, the dialog's line takes at most 126"},
    {scenario::Refusal::NoNumber, "@: manca il numero", "@: no number"},
    {scenario::Refusal::BadCharacter, "@: il carattere # ($) non è ammesso lì",
     "@: character # ($) is not allowed there"},
    {scenario::Refusal::EndsEarly, "@: il numero è incompleto", "@: the number ends too early"},
    {scenario::Refusal::OutOfRange,
     "@: fuori dai numeri del programma (fino a circa 1.7e38, esponenti da -63 a 63)",
     "@: beyond the program's numbers (up to about 1.7e38, exponents -63 to 63)"},
    {scenario::Refusal::Sentinel,
     "@: 10001.1 è il valore con cui il dialogo confronta la bobina 1, e lo rifiuta",
     "@: 10001.1 is the value that the dialog compares coil 1 with, and it refuses it"},
    {scenario::Refusal::SameOrientation,
     "bobina @: orientamento uguale a quello della bobina %; bobine vicine vogliono orientamenti diversi",
     "coil @: orientation the same as coil %'s; neighbouring coils need different orientations"},
};

// The template is read once and inserted text is not scanned again, so a quoted character that is
// itself "@" or "#" comes out unchanged. A value whose mark is not in the template is ignored.
std::string Filled(std::string_view text, const std::string& where, const std::string& count,
                   const std::string& character, const std::string& previous) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '@':
        out += where;
        break;
      case '#':
        out += count;
        break;
      case '$':
        out += character;
        break;
      case '%':
        out += previous;
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The UTF-8 character that begins at byte `at` of text, quoted, and how many characters come before it; a
// control character as U+00XX.
std::pair<std::string, size_t> CharacterAt(std::string_view text, size_t at) {
  size_t before = 0;
  // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so counting the other
  // bytes counts characters. In "1é," the comma is at byte 3, but only 2 characters precede it.
  for (size_t i = 0; i < at && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++before;
  // The end moves over the continuation bytes, so that a character of several bytes is quoted
  // whole and not cut in the middle.
  size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  // `at` must be inside the text, because this byte is read without a check. The unsigned type
  // keeps bytes from 0x80 up from becoming negative and passing as control characters below.
  const unsigned char first = static_cast<unsigned char>(text[at]);
  // Control characters have no visible form between quotes. Two hexadecimal digits after "U+00"
  // are enough for them: a tab, 0x09, becomes U+0009, and 0x7F becomes U+007F.
  if (first < 0x20 || first == 0x7F) {
    constexpr char kHex[] = "0123456789ABCDEF";
    return {std::string("U+00") + kHex[first >> 4] + kHex[first & 15], before};
  }
  return {"'" + std::string(text.substr(at, end - at)) + "'", before};
}

// Any byte with its high bit set counts as a letter, so a unit such as "Ω", or a degree sign, also
// brings the hint about units in CoilRefusal.
bool IsLetter(char x) {
  return (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || (x & 0x80);
}

}  // namespace

std::optional<Words> CoilRefusal(const scenario::CoilList& c) {
  using scenario::Refusal;
  if (c.Why == Refusal::None) return std::nullopt;
  // Coil already counts from 1 and is printed as it is. The coil before it matters only for
  // SameOrientation, the one template with "%".
  const std::string coil = std::to_string(c.Coil), previous = std::to_string(c.Coil - 1);
  std::string count = std::to_string(c.Count), character;
  // For this reason Count is a byte position from 1 in Text, while the reader needs a position in
  // characters. In "1é," the comma has Count 4, so CharacterAt looks at byte 3, finds 2 characters
  // before it, and the message says character 3.
  if (c.Why == Refusal::BadCharacter) {
    const auto [quoted, before] = CharacterAt(c.Text, c.Count - 1);
    character = quoted;
    count = std::to_string(before + 1);
  }
  Words words;
  for (int language = 0; language < 2; ++language) {
    std::string where = coil;
    // SameOrientation takes the bare number, since its template already holds the noun; adding it
    // here would print "bobina bobina 2".
    if (c.Why != Refusal::SameOrientation) {
      where = (language == 0 ? "bobina " : "coil ") + coil;
      // A negative Value means that the refusal concerns the coil as a whole. Otherwise it is an
      // index from 0 to 3 into kAnswerNames, in the order orientation, field, frequency, phase.
      if (c.Value >= 0) where += ", " + std::string(kAnswerNames[c.Value][language]);
    }
    std::string text;
    // Both reasons share one sentence, and BelowSmallest adds why a typed number above 0 is still
    // refused. Value 1 is the field; any other value is worded as the frequency.
    if (c.Why == Refusal::NotPositive || c.Why == Refusal::BelowSmallest) {
      const bool field = c.Value == 1;
      text = language == 0
                 ? "bobina " + coil + (field ? ": il campo deve" : ": la frequenza deve") +
                       " essere maggiore di 0"
                 : "coil " + coil + ": the " + (field ? "field" : "frequency") + " must be greater than 0";
      if (c.Why == Refusal::BelowSmallest)
        text += language == 0 ? " (è sotto il numero più piccolo, circa 2.9e-39, e diventa 0)"
                              : " (it is below the smallest number, about 2.9e-39, and converts to 0)";
    } else {
      for (const RefusalText& r : kRefusals)
        if (r.Why == c.Why)
          text = Filled(language == 0 ? r.Italian : r.English, where, count, character, previous);
      // The template is written in the plural, so a count of 1 replaces the whole sentence.
      if (c.Why == Refusal::CoilCount && c.Count == 1)
        text = language == 0 ? "1 bobina: il dialogo ne accetta 2 o 3" : "1 coil: the dialog takes 2 or 3";
      // A short coil lacks its last values.
      if (c.Why == Refusal::ValueCount && c.Count >= 1 && c.Count < 4) {
        // Row Count - 1 names what is missing after Count values: with 2 typed, row 1 names the
        // frequency and the initial phase. The condition above keeps the index from 0 to 2; an
        // empty coil or one with too many values gets no such ending.
        constexpr std::string_view kMissing[3][2] = {
            {"; mancano campo, frequenza e argomento iniziale",
             "; the field, frequency and initial phase are missing"},
            {"; mancano frequenza e argomento iniziale", "; the frequency and initial phase are missing"},
            {"; manca l'argomento iniziale", "; the initial phase is missing"}};
        text += kMissing[c.Count - 1][language];
      }
    }
    if (c.Why == Refusal::BadCharacter) {
      // Starts at the refused byte and runs to the end of the text, so the hint depends on what
      // follows the number, not on what came before it.
      const std::string_view rest = std::string_view(c.Text).substr(c.Count - 1);
      // The comma is tested before the letters: in "1,5 Hz" the rest is ",5 Hz", which holds both,
      // and the decimal point is the hint that fits the refused character.
      if (rest.front() == ',')
        text += language == 0 ? "; i numeri vogliono il punto, non la virgola"
                              : "; a number takes a point, not a comma";
      else if (std::any_of(rest.begin(), rest.end(), IsLetter))
        text += language == 0 ? "; solo il numero, senza unità di misura" : "; the number alone, no units";
    }
    (language == 0 ? words.Italian : words.English) = text;
  }
  return words;
}

// The upper limit comes from the caller, so the message follows the limit in force there.
Words PolePairsRefusal(int most) {
  const std::string top = std::to_string(most);
  return {"coppie polari: un numero intero da 1 a " + top, "pole pairs: a whole number from 1 to " + top};
}

Words SlipRefusal() {
  return {
      "scorrimento: una frazione da 0 (il rotore gira con il campo) a 1 (il rotore è fermo), con il punto: "
      "0.03",
      "slip: a fraction from 0 (the rotor turns with the field) to 1 (the rotor at rest), with a point: "
      "0.03"};
}

// The Italian is found by the preset's name, and its figures are typed here, so a change to a
// preset's name or values needs the same change in this table. In the unbalanced case, for
// instance, rotating fields of 12.5 and 2.5 A/m give 12.5 - 2.5 = 10 to 12.5 + 2.5 = 15 A/m and an
// unbalance of 2.5 / 12.5 = 0.2.
Words PresetWords(const scenario::Preset& preset) {
  constexpr std::pair<std::string_view, std::string_view> kItalian[] = {
      {"three-phase",
       "tre bobine a 120 gradi, fasi 0/-120/-240: un campo circolare di 15 A/m che ruota in senso "
       "antiorario"},
      {"three-phase-reversed",
       "le stesse con due fasi scambiate: lo stesso campo circolare, in senso orario"},
      {"two-phase",
       "due bobine a 0 e 90 gradi, fasi 0 e 90: un campo circolare di 10 A/m che ruota in senso orario"},
      {"elliptical",
       "bifase con campi di 10 e 5 A/m: un campo ellittico da 5 a 10 A/m che ruota in senso orario"},
      {"pulsating", "due bobine a 0 e 90 gradi in fase: il campo oscilla soltanto lungo la retta a 45 gradi"},
      {"two-frequencies",
       "bobine a 50 Hz e a 100 Hz: nessuna ellisse, il percorso della punta si ripete ogni 0.02 s"},
      {"open-phase",
       "trifase con una fase interrotta: le due bobine rimaste portano una sola corrente in versi opposti, e "
       "il "
       "campo oscilla soltanto lungo la retta a 150 gradi, fino a 17.3 A/m (radice di 3 per 10)"},
      {"unbalanced",
       "trifase con la bobina 3 a 5 A/m: un campo ellittico da 10 a 15 A/m che ruota in senso antiorario, "
       "squilibrio 0.2"},
  };
  const std::string english(preset.Description);
  // A preset without a row falls through to the English in both places, so its button still has a
  // text.
  for (const auto& [name, italian] : kItalian)
    if (name == preset.Name) return {std::string(italian), english};
  return {english, english};
}

// A missing Frequency is the sign that the coils have no common one. Cancelling fields of one
// frequency therefore get no note here, though MachineNote has one for them.
std::optional<Words> RotatingFieldsNote(const analysis::FieldAnalysis& a) {
  if (a.Frequency) return std::nullopt;
  return Words{
      "Le frequenze delle bobine sono diverse: il campo non è la somma di due campi rotanti di una sola "
      "velocità, e non si disegnano.",
      "The coils' frequencies differ: the field is not the sum of two rotating fields of one speed, and none "
      "is drawn."};
}

std::vector<Readout> Readouts(const Pass& pass, const MachineSettings& machine) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  const MachineSpeeds speeds = SpeedsOf(a, machine);
  std::vector<Readout> rows;
  // Rows appear in the order of these calls, so moving a call moves the line on the panel. The
  // strings are taken by value and moved into the row.
  auto row = [&rows](std::string key, Words label, Words value) {
    rows.push_back({std::move(key), std::move(label), std::move(value)});
  };
  row("kind", {"Tipo", "kind"}, KindWords(a.Kind));
  if (const std::optional<Words> turning = RotationWords(a.Sense))
    row("rotation", {"Senso", "turning"}, *turning);
  // This one test stands for both fields: NegativeField is read without its own check, so the
  // analysis has to set the two together.
  if (a.PositiveField) {
    row("h_plus", {"H+ diretto", "forward"}, Same(Six(*a.PositiveField) + " A/m"));
    row("h_minus", {"H− inverso", "backward"}, Same(Six(*a.NegativeField) + " A/m"));
  }
  if (a.Largest && a.Kind != FieldKind::None) {
    // The comparison is between the rounded texts, not the numbers, so a circular field whose
    // extremes differ only by rounding error shows one value and not a range with equal ends.
    // Smallest is expected wherever Largest is set.
    const std::string low = Six(*a.Smallest), high = Six(*a.Largest);
    row("magnitude", {"Modulo", "magnitude"},
        Same(low == high ? high + " A/m" : low + " – " + high + " A/m"));
  }
  // AxialRatio is read on the strength of this test, so it must be present whenever the major axis
  // is.
  if (a.MajorAxisDeg) {
    row("axial_ratio", {"Rapporto assiale", "axial ratio"}, Same(Six(*a.AxialRatio)));
    row("major_axis", {"Asse maggiore", "major axis"}, Same(Six(*a.MajorAxisDeg) + "°"));
  }
  // The synchronous speed stands for the other speeds as well: the angular limits, the rotor's
  // speed and its frequency are read below without tests of their own.
  if (speeds.SynchronousRpm) {
    row("speed", {"Sincronismo", "synchronous"},
        Same(Six(*speeds.SynchronousRpm) + " giri/min, p = " + std::to_string(machine.PolePairs)));
    // Compared as texts again, so tiny differences in a circular field do not bring up a row for a
    // speed that looks constant.
    const std::string slowest = Six(*speeds.AngularSpeedRpmMin), fastest = Six(*speeds.AngularSpeedRpmMax);
    // A circular field turns evenly, at the synchronous speed.
    if (slowest != fastest)
      row("angular_speed", {"Velocità angolare", "angular speed"},
          Same(slowest + " – " + fastest + " giri/min"));
    // At no slip the rotor turns at the synchronous speed, and no current of its own.
    if (machine.Slip > 0) {
      // By the usual relations, a slip of 0.03 in a field of 50 Hz turning at 3000 rpm means a
      // rotor at 2910 rpm with currents of 1.5 Hz.
      row("rotor", {"Rotore", "rotor"},
          Same(Six(*speeds.RotorRpm) + " giri/min, " + Six(*speeds.RotorFrequency) +
               " Hz, s = " + NumberText(machine.Slip, Digits::Six)));
    }
  }
  if (a.Sequences) {
    // Kept as a number as well as shown, because it is the divisor of the unbalance. When it is 0
    // the ratio has no value and the row is left out, while the three magnitudes are still listed.
    const double positive = std::abs(a.Sequences->Positive);
    row("sequences", {"Sequenze + − 0", "sequences"},
        Same(Six(positive) + ", " + Six(std::abs(a.Sequences->Negative)) + ", " +
             Six(std::abs(a.Sequences->Zero)) + " A/m"));
    if (positive > 0)
      row("unbalance", {"Squilibrio", "unbalance"}, Same(Six(std::abs(a.Sequences->Negative) / positive)));
  }
  row("repeat", {"Si ripete ogni", "repeats every"},
      a.RepeatPeriod ? Same(Six(*a.RepeatPeriod) + " s") : Words{"mai", "never"});
  // The panel overwrites this value as the animation runs, and finds the row by its key.
  row("step", {"Passo", "step"}, kNone);
  row("coils", {"Bobine", "coils"}, Same(pass.CoilList));
  return rows;
}

std::vector<Words> Notes(const Pass& pass) {
  const analysis::FieldAnalysis& a = pass.Analysis;
  std::vector<Words> notes = ProgramNotes(a);
  // Fixes the order after the program's own notes: aliasing, machine, sequences. The elements of a
  // braced list are const, so each note is copied, not moved.
  for (const std::optional<Words>& note : {AliasingNote(a), MachineNote(a), SequencesNote(a)})
    if (note) notes.push_back(*note);
  // The same condition makes the "repeat" row of Readouts say "never". The span comes from the
  // whole pass and not just the analysis, which is why this note is built here.
  if (!a.RepeatPeriod) {
    const std::string span = Six(PathSpan(pass));
    notes.push_back({"Il percorso non si ripete: è disegnato per " + span + " s.",
                     "The path does not repeat: it is drawn over " + span + " s."});
  }
  return notes;
}

}  // namespace vorti::classroom
