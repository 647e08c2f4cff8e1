// The pass whose field turns, read where the panels cannot look: in the program's state, whose coil table
// the dialog has filled and the graphics use. However its answers were typed, the pass is known.
#pragma once

#include <vector>

#include "analysis/field_analysis.h"
#include "classroom/pass.h"

namespace vorti {

// The program's coils, 2 or 3, as doubles (each Real is one exactly).
std::vector<analysis::Coil> RunningCoils();
// The classroom's pass of those coils; the dialog's checks are AnalyseField's, so a pass that the program
// runs is always one.
classroom::Pass RunningPass();

}  // namespace vorti
