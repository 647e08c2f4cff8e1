// The panels' coil editors: what they show (each value's head, unit and slider, the buttons' words), and
// what they ask of the model before they change the field: whether the dialog takes the coils as the fields
// hold them, and why not; whether the machine takes its pole pairs and slip. As JSON for the page, the words
// in Italian and English.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "classroom/words.h"
#include "scenario/coil_list.h"

namespace vorti::classroom {

// The editors' words, fixed: Italian, and English beside it.
struct FixedWords {
  std::string_view Italian;
  std::string_view English;
};
// One of a coil's four values as the editors show it. The slider spans the range a class uses; the field
// takes whatever the dialog does.
struct EditorValue {
  FixedWords Label;
  std::string_view Unit;
  double Min = 0;
  double Max = 0;
  double Step = 1;
  bool Negative = false;  // typed with a minus sign, which a phone's decimal keypad lacks
};
struct EditorTable {
  std::span<const EditorValue> Values;  // orientation, field, frequency, initial phase: the dialog's order
  FixedWords Coil;                      // before the coil's number: "Bobina 2" / "coil 2"
  FixedWords Apply;                     // the fields' coils taken, the field restarted with them
  FixedWords FromField;                 // the fields filled again from the field that turns
};
const EditorTable& Editor();
// {"values": [{"label": [Italian, English], "unit", "min", "max", "step", "negative"}, ...],
//  "coil", "apply", "from_field": [Italian, English]}
std::string EditorJson(const EditorTable& table);

// {"list": the coils as a coil list of the answers as typed (the address's ?coils), or null when refused;
//  "refusal": null, or {"coil": from 1 (0 for the list as a whole), "value": 0 orientation, 1 field,
//  2 frequency, 3 initial phase (-1 for none), "words": [Italian, English]}}
std::string CoilCheckJson(const scenario::CoilList& checked);

// Which of the machine's values is refused.
enum class MachineValue { PolePairs, Slip };
struct MachineRefusal {
  MachineValue Value;
  Words Why;
};
// {"refusal": null, or {"value": "pole_pairs" or "slip", "words": [Italian, English]}}
std::string MachineCheckJson(const std::optional<MachineRefusal>& refusal);

}  // namespace vorti::classroom
