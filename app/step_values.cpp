/*
 * Gathers the numbers of the step just drawn from the program's state, with each coil's field
 * computed anew at TimeNow.
 */
#include "app/step_values.h"

#include "core/state.h"
#include "field/field_model.h"

namespace vorti {

StepValues StepJustDrawn() {
  StepValues values;
  values.Step = static_cast<int16_t>(State.StepIndex - 1);  // counted on before the poll
  values.Time = State.TimeNow;
  values.Coils = State.ThreeCoils ? 3 : 2;
  // Coil 1 goes to Field[0], coil 3 to Field[2].
  for (int k = 1; k <= values.Coils; ++k) values.Field[k - 1] = CoilFieldAt(k, State.TimeNow);
  values.Magnitude = State.ResultantMagnitude;
  values.ArgumentDeg = State.ResultantArgumentDeg;
  values.OutOfWindow = State.ResultantOutOfBox;
  return values;
}

}  // namespace vorti
