// The static scene of a graphics phase: what stays put while the vectors turn.
#pragma once

namespace vorti {

// Starts the graphics (exit code 1 when they cannot start) and draws what stays put: frames, axes, coil
// direction lines, captions, time-graph labels; saves the vector diagram into BackgroundImage before the
// captions (runtime error 203 when the heap cannot hold it). Leaves CurrentRegion the TimeRegion.
void DrawStaticScene();

}  // namespace vorti
