// What the panels' editors ask of the model before they change the field: whether the dialog takes the coils
// as the fields hold them, and why not; whether the machine takes its pole pairs and slip. As JSON for the
// page, the words in Italian and English.
#pragma once

#include <optional>
#include <string>

#include "classroom/words.h"
#include "scenario/coil_list.h"

namespace vorti::classroom {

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
