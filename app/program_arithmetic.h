// What the program's own arithmetic makes of a coil table, found by running it: its Reals (core/real.h), its
// field model and its plot mapping, in the order in which the graphics phase computes them but without the
// drawing. The run works on the program's shared state and puts it back afterwards, so that a program that
// runs meanwhile (the page's, whose panel asks at each pass) finds it as it left it.
#pragma once

#include <span>
#include <vector>

#include "analysis/field_analysis.h"
#include "scenario/coil_list.h"

namespace vorti {

// The coils as ParseCoilList accepts them, their values as the dialog converts their texts. Finds where the
// program ends with a runtime error (in the static scene, or in which of the animation's steps: one cycle of
// its 16-bit step index, 65536 steps, covers every step it can draw), and how it holds each coil's angles.
analysis::ProgramArithmetic RunProgramArithmetic(const std::vector<scenario::CoilAnswers>& coils);
// The same for coils as the program holds them (each value a Real, as its state has them): the coils of the
// pass that runs.
analysis::ProgramArithmetic RunProgramArithmetic(std::span<const analysis::Coil> held);

}  // namespace vorti
