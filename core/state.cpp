#include "core/state.h"

#include "core/decimal.h"

namespace vorti {

SharedState State;

Real OrientationSentinel() {
  // Built by the same conversion as the dialog's answers, so that typing "10001.1" gives exactly this value.
  static const Real value = DecimalToReal(false, "100011", -1);
  return value;
}

void StartUp() {
  State = SharedState{};
  State.StepsPerPeriod = 100;
  State.CoilOrientationDeg[0] = OrientationSentinel();
}

}  // namespace vorti
