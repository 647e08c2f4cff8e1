// The graphics phase: scales, the static scene, then the animation until a key.
#pragma once

namespace vorti {

// ComputeScales, DrawStaticScene, AnimateUntilKey; returns in text mode with LastKey set.
void Simulate();

}  // namespace vorti
