// The pass whose field turns, read where the panels cannot look: in the program's state, whose coil table
// the dialog has filled and the graphics use. However its answers were typed, the pass is known.
#pragma once

#include <vector>

#include "analysis/field_analysis.h"
#include "classroom/pass.h"

namespace vorti {

// The program's coils, 2 or 3, as doubles (each Real is one exactly).
std::vector<analysis::Coil> RunningCoils();
// The classroom's pass of those coils, with what the program's arithmetic makes of them (where it will stop,
// how it holds their angles); the dialog's checks are AnalyseField's, so a pass that the program runs is
// always one. Leaves the program's state as it found it.
classroom::Pass RunningPass();

}  // namespace vorti
