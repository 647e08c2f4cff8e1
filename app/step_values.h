// What a {csv} of the headless host writes, read where the host cannot look: in the program's state.
#pragma once

#include "hosts/headless/csv_recorder.h"

namespace vorti {

// The step just drawn, read from the program's state at the key poll that follows it (the headless host's
// StepValuesSource). The step keeps only its last coil's value, so each coil's is computed again by the field
// model, from the same numbers and in the same way as the step did.
StepValues StepJustDrawn();

}  // namespace vorti
