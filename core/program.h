// The program itself: start-up values, then the text phase and the graphics phase until ESC. Runs on whatever
// host is attached to the platform; returns the exit code (0 after ESC). Every other way out ends the
// process.
#pragma once

namespace vorti {

int RunProgram();

}  // namespace vorti
