// The program brought to its animation, for the benchmarks of a step and of what the hosts do with it: the
// coil table as the dialog leaves it, then the static scene and the drawing attributes of the first step.
#pragma once

#include "bench/bench_host.h"
#include "core/real.h"
#include "core/state.h"
#include "field/field_model.h"
#include "graphics/static_scene.h"
#include "platform/graphics_kernel.h"

namespace vorti {

// The worked example (two coils at 0 and 90 degrees) or three coils at 0, 120 and 240 degrees, the last as
// the three-phase preset has them: the usual dialogs, with every vector, readout and time-graph point of a
// step on the screen.
inline void EnterCoils(int coils) {
  AttachBenchHost();
  StartUp();
  State.CoilCount = static_cast<int16_t>(coils);
  State.ThreeCoils = coils == 3;
  for (int k = 1; k <= coils; ++k) {
    State.CoilOrientationDeg[k] = Real(coils == 3 ? 120 * (k - 1) : 90 * (k - 1));
    State.CoilFieldMax[k] = Real(10);
    State.CoilFrequency[k] = Real(50);
    State.CoilPhaseDeg[k] = Real(coils == 3 ? -120 * (k - 1) : 90 * (k - 1));
  }
}

// What AnimateUntilKey does before its first step.
inline void StartAnimation() {
  State.StepIndex = 0;
  SetLineStyle(0, 0, 3);
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
}

// The coils entered, the scales and the static scene, and the animation ready for its first step.
inline void StartAnimationOf(int coils) {
  EnterCoils(coils);
  ComputeScales();
  DrawStaticScene();
  StartAnimation();
}

// What the program does after its animation: the saved diagram freed, the text screen back.
inline void EndGraphicsPhase() {
  delete[] State.BackgroundImage;
  State.BackgroundImage = nullptr;
  CloseGraph();
}

}  // namespace vorti
