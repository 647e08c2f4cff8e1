// Named coil tables for the classroom's usual cases, each a coil list (coil_list.h).
#pragma once

#include <span>
#include <string_view>

namespace vorti::scenario {

struct Preset {
  std::string_view Name;         // e.g. "three-phase"
  std::string_view Coils;        // a list that ParseCoilList accepts
  std::string_view Description;  // one line, for a --help listing
};

// In the order a listing shows them.
std::span<const Preset> Presets();
// nullptr when there is none of that name.
const Preset* FindPreset(std::string_view name);

}  // namespace vorti::scenario
