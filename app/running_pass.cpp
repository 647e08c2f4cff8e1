/*
 * Copies the program's coil table into doubles and gives these, together with what the program's
 * arithmetic makes of the same coils, to the classroom's pass builder.
 */
#include "app/running_pass.h"

#include "app/program_arithmetic.h"
#include "core/state.h"

namespace vorti {

std::vector<analysis::Coil> RunningCoils() {
  std::vector<analysis::Coil> coils;
  const int count = State.ThreeCoils ? 3 : 2;
  // The table counts from 1, so entry 0 is skipped.
  for (int k = 1; k <= count; ++k) {
    coils.push_back({State.CoilOrientationDeg[k].ToDouble(), State.CoilFieldMax[k].ToDouble(),
                     State.CoilFrequency[k].ToDouble(), State.CoilPhaseDeg[k].ToDouble()});
  }
  return coils;
}

classroom::Pass RunningPass() {
  const std::vector<analysis::Coil> coils = RunningCoils();
  return classroom::MakePass(coils, RunProgramArithmetic(coils));
}

}  // namespace vorti
