// The one way out of the process.
//
// Every end of the program, regular or not, passes through EndProcess, which first hands the screen back (a
// host registers how) and then exits. RuntimeError adds the message of a fatal runtime error, written after
// the hand-back so that it stays readable.
#pragma once

#include <cstdint>

namespace vorti {

// Called once, before the process ends, to give the screen back to the person (restore a terminal, close a
// window). Must be safe to call more than once. nullptr removes it.
using HandBackFunction = void (*)();
void SetHandBack(HandBackFunction hand_back);

// Hands the screen back and ends the process with the given exit code.
[[noreturn]] void EndProcess(int exit_code);

// Writes "Runtime error NNN at SSSS:OOOO." and a line end to standard output, then ends the process with NNN.
// The place is the segment and offset of the operation that failed: a fixed number per operation.
// 200 division by zero, 203 heap exhausted, 205 floating-point overflow, 207 invalid floating-point
// operation.
[[noreturn]] void RuntimeError(int code, uint16_t segment, uint16_t offset);

}  // namespace vorti
