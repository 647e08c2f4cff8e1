// The animation of a graphics phase: one step after another until a key is waiting.
#pragma once

namespace vorti {

// One step of the animation for StepIndex, computed and drawn: the diagram restored, the vectors, the
// readouts, one point per curve; StepIndex is left as it was. AnimateUntilKey runs it with its line and text
// styles set; benchmarks call it alone.
void DrawStep();

// One step after another until a key is waiting; then LastKey := that key, the image released, the graphics
// closed.
void AnimateUntilKey();

}  // namespace vorti
