#include "field/field_model.h"

#include "core/state.h"

namespace vorti {
namespace {

int CoilsInUse() {
  return State.ThreeCoils ? 3 : 2;
}

// What stays the same through a pass is computed the first time a step needs it and kept with the entries it
// came from. A step reuses it only while those entries are unchanged, so it reads the very Real that the
// formula would give again, and a pass that overflows still does so at its first step, in the same operation.
// Only what is computed outside a CatchRealFaults is kept: inside one it may rest on a stand-in, which the
// program's own step must not find.
struct CoilPhase {
  bool Known = false;
  Real PhaseDeg, Frequency;  // the entries
  Real A;                    // the phase in radians
  Real Omega;                // 2 pi f
};
struct CoilAxis {
  bool Known = false;
  Real OrientationDeg;  // the entry
  Real Cos, Sin;        // of the orientation in radians
};
struct WindowLimit {
  bool Known = false;
  Real FieldScale;  // the entry
  Real Limit;       // 2 * FieldScale
};

CoilPhase Phases[4];
CoilAxis Axes[4];
WindowLimit Window;

CoilPhase PhaseOf(int k) {
  const Real phase_deg = State.CoilPhaseDeg[k], frequency = State.CoilFrequency[k];
  CoilPhase& kept = Phases[k];
  if (kept.Known && kept.PhaseDeg == phase_deg && kept.Frequency == frequency) return kept;
  Real a = DegToRad(phase_deg);
  Real omega = TwoPi() * frequency;
  const CoilPhase p{true, phase_deg, frequency, a, omega};
  if (!CatchingRealFaults()) kept = p;
  return p;
}

CoilAxis AxisOf(int k) {
  const Real orientation_deg = State.CoilOrientationDeg[k];
  CoilAxis& kept = Axes[k];
  if (kept.Known && kept.OrientationDeg == orientation_deg) return kept;
  Real theta = DegToRad(orientation_deg);
  Real cos = Cos(theta);
  Real sin = Sin(theta);
  const CoilAxis c{true, orientation_deg, cos, sin};
  if (!CatchingRealFaults()) kept = c;
  return c;
}

Real WindowHalfWidth() {
  const Real field_scale = State.FieldScale;
  if (Window.Known && Window.FieldScale == field_scale) return Window.Limit;
  Real limit = Real(2) * field_scale;
  if (!CatchingRealFaults()) Window = WindowLimit{true, field_scale, limit};
  return limit;
}

// H * sin(omega t + a), with the grouping (omega t) + a.
Real SineField(Real a, Real omega, Real field_max, Real t) {
  Real b = omega * t;
  Real s = Sin(b + a);
  return s * field_max;
}

CoilXY AlongAxis(Real cos_theta, Real sin_theta, Real v) {
  return CoilXY{cos_theta * v, sin_theta * v};
}

}  // namespace

void ComputeScales() {
  State.FieldScale = State.CoilFieldMax[1];
  State.PeriodScale = Real(1) / State.CoilFrequency[1];
  // Strict comparisons: of two equal values the earlier coil's stays. Coil 3 may be left over from an earlier
  // pass and is read only when ThreeCoils.
  for (int k = 2; k <= CoilsInUse(); ++k) {
    if (State.CoilFieldMax[k] > State.FieldScale) State.FieldScale = State.CoilFieldMax[k];
    Real period = Real(1) / State.CoilFrequency[k];
    if (period > State.PeriodScale) State.PeriodScale = period;
  }
}

Real DegToRad(Real degrees) {
  return (degrees * Pi()) / Real(180);
}

Real TimeOfStep(int16_t n) {
  return (Real(n) * State.PeriodScale) / Real(State.StepsPerPeriod);
}

Real CoilFieldAt(int k, Real t) {
  const CoilPhase p = PhaseOf(k);  // a = DegToRad(phase), omega = TwoPi() * f
  return SineField(p.A, p.Omega, State.CoilFieldMax[k], t);
}

CoilXY CoilComponents(int k, Real v) {
  const CoilAxis axis = AxisOf(k);  // of theta = DegToRad(orientation)
  return AlongAxis(axis.Cos, axis.Sin, v);
}

CoilTerms TermsOfCoil(int k) {
  const Real theta = DegToRad(State.CoilOrientationDeg[k]);
  return CoilTerms{State.CoilFieldMax[k], TwoPi() * State.CoilFrequency[k], DegToRad(State.CoilPhaseDeg[k]),
                   Cos(theta), Sin(theta)};
}

Real CoilFieldAt(const CoilTerms& coil, Real t) {
  return SineField(coil.Phase, coil.Omega, coil.FieldMax, t);
}

CoilXY CoilComponents(const CoilTerms& coil, Real v) {
  return AlongAxis(coil.Cos, coil.Sin, v);
}

bool ResultantOutOfBox(Real sum_x, Real sum_y) {
  // L is the half-width of the vector diagram's window; a tip exactly on its edge is still inside.
  Real limit = WindowHalfWidth();
  return Abs(sum_x) > limit || Abs(sum_y) > limit;
}

Real ResultantMagnitude(Real sum_x, Real sum_y) {
  return Sqrt(sum_x * sum_x + sum_y * sum_y);
}

Real ResultantArgument(Real sum_x, Real sum_y) {
  // Exact comparisons with zero: the coils at 0, 90, -90 and 180 degrees give exact zeros, and a resultant
  // straight down must read 270, not just above -90.
  if (sum_x.IsZero() && sum_y.IsZero()) return Real();
  if (sum_x.IsZero() && sum_y > Real()) return HalfPi();
  if (sum_x.IsZero() && sum_y < Real()) return ThreeHalvesPi();
  if (sum_x > Real()) return ArcTan(sum_y / sum_x);
  return ArcTan(sum_y / sum_x) + Pi();
}

Real ResultantArgumentDeg(Real argument) {
  return (argument * Real(180)) / Pi();
}

void ComputeStep() {
  State.TimeNow = TimeOfStep(State.StepIndex);
  State.SumX = Real();
  State.SumY = Real();
  for (int k = 1; k <= CoilsInUse(); ++k) {
    State.CoilValue = CoilFieldAt(k, State.TimeNow);
    CoilXY xy = CoilComponents(k, State.CoilValue);
    State.CoilX = xy.X;
    State.CoilY = xy.Y;
    State.SumX = State.SumX + State.CoilX;
    State.SumY = State.SumY + State.CoilY;
  }
  State.ResultantOutOfBox = ResultantOutOfBox(State.SumX, State.SumY);
  State.ResultantMagnitude = ResultantMagnitude(State.SumX, State.SumY);
  State.ResultantArgument = ResultantArgument(State.SumX, State.SumY);
  State.ResultantArgumentDeg = ResultantArgumentDeg(State.ResultantArgument);
}

}  // namespace vorti
