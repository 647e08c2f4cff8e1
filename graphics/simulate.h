// The graphics phase: scales, the static scene, then the animation until a key.
#pragma once

namespace vorti {

// ComputeScales, DrawStaticScene, AnimateUntilKey; returns in text mode with LastKey set.
void Simulate();

// Starts the graphics (exit code 1 when they cannot start) and draws what stays put: frames, axes, coil
// direction lines, captions, time-graph labels; saves the vector diagram into BackgroundImage before the
// captions (runtime error 203 when the heap cannot hold it). Leaves CurrentRegion the TimeRegion.
void DrawStaticScene();

// One step of the animation for StepIndex, computed and drawn: the diagram restored, the vectors, the
// readouts, one point per curve; StepIndex is left as it was. AnimateUntilKey runs it with its line and text
// styles set; benchmarks call it alone.
void DrawStep();

// One step after another until a key is waiting; then LastKey := that key, the image released, the graphics
// closed.
void AnimateUntilKey();

}  // namespace vorti
