#include "scenario/presets.h"

#include <algorithm>
#include <array>

namespace vorti::scenario {
namespace {

// With the program's sine and its phase added, evenly spaced coils whose phases are minus their orientations
// turn the field counter-clockwise, and phases equal to the orientations clockwise.
constexpr std::array kPresets = {
    Preset{"three-phase", "0,10,50,0;120,10,50,-120;240,10,50,-240",
           "three coils 120 degrees apart, phases 0/-120/-240: a circular field of 15 A/m turning "
           "counter-clockwise"},
    Preset{"three-phase-reversed", "0,10,50,0;120,10,50,-240;240,10,50,-120",
           "the same with two phases swapped: the same circular field turning clockwise"},
    Preset{"two-phase", "0,10,50,0;90,10,50,90",
           "two coils at 0 and 90 degrees, phases 0 and 90: a circular field of 10 A/m turning clockwise"},
    Preset{"elliptical", "0,10,50,0;90,5,50,90",
           "two-phase with fields of 10 and 5 A/m: an elliptical field from 5 to 10 A/m turning clockwise"},
    Preset{"pulsating", "0,10,50,0;90,10,50,0",
           "two coils at 0 and 90 degrees in phase: the field only swings along the line at 45 degrees"},
    Preset{"two-frequencies", "0,10,50,0;90,10,100,0",
           "coils of 50 Hz and 100 Hz: no single ellipse, the tip's path repeats every 0.02 s"},
    // The current of the lost phase's neighbours closes through both: one current, in opposite senses.
    Preset{
        "open-phase", "0,10,50,0;120,10,50,180",
        "three-phase with one phase lost: the two coils left carry one current in opposite senses, and the "
        "field only swings along the line at 150 degrees, up to 17.3 A/m (sqrt(3) x 10)"},
    Preset{
        "unbalanced", "0,10,50,0;120,10,50,-120;240,5,50,-240",
        "three-phase with coil 3 at 5 A/m: an elliptical field from 10 to 15 A/m turning counter-clockwise, "
        "unbalance 0.2"},
};

}  // namespace

std::span<const Preset> Presets() {
  return kPresets;
}

const Preset* FindPreset(std::string_view name) {
  const auto it =
      std::find_if(kPresets.begin(), kPresets.end(), [name](const Preset& p) { return p.Name == name; });
  return it == kPresets.end() ? nullptr : &*it;
}

}  // namespace vorti::scenario
