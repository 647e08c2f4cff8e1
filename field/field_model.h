// The field model: the scales of a graphics phase and the quantities of one animation step, computed in Real
// arithmetic in the order of operations that defines them. Reads and writes the shared state.
#pragma once

#include <cstdint>

#include "core/real.h"

namespace vorti {

struct CoilXY {
  Real X;  // A/m
  Real Y;  // A/m
};

// FieldScale: the largest field maximum; PeriodScale: the longest period. Coil 3 only when ThreeCoils.
void ComputeScales();
// (a * pi) / 180
Real DegToRad(Real degrees);
// (n * PeriodScale) / StepsPerPeriod, in seconds
Real TimeOfStep(int16_t n);
// H * sin(2 pi f t + phase) of coil k, in A/m
Real CoilFieldAt(int k, Real t);
// The components of a field value v along coil k's axis.
CoilXY CoilComponents(int k, Real v);

// What those two work out anew at every call from coil k's entries, worked out once, for whoever computes
// many steps of one table; the two below give the same Reals from them.
struct CoilTerms {
  Real FieldMax;  // A/m
  Real Omega;     // 2 pi f, rad/s
  Real Phase;     // rad
  Real Cos, Sin;  // of the orientation
};
CoilTerms TermsOfCoil(int k);
Real CoilFieldAt(const CoilTerms& coil, Real t);
CoilXY CoilComponents(const CoilTerms& coil, Real v);
// Of the resultant (sum_x, sum_y): outside the vector diagram's window (|x| or |y| above 2 * FieldScale),
// its magnitude, and its argument in radians from just above -pi/2 up to 3pi/2.
bool ResultantOutOfBox(Real sum_x, Real sum_y);
Real ResultantMagnitude(Real sum_x, Real sum_y);
Real ResultantArgument(Real sum_x, Real sum_y);
// (argument * 180) / pi
Real ResultantArgumentDeg(Real argument);

// The computations of one step without its drawing, for whoever needs the numbers alone: TimeNow, the sums,
// ResultantOutOfBox, ResultantMagnitude, ResultantArgument and ResultantArgumentDeg of State, for StepIndex.
void ComputeStep();

}  // namespace vorti
