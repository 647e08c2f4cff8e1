#include "app/program_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/real.h"
#include "core/state.h"
#include "field/field_model.h"
#include "graphics/plot_regions.h"
#include "platform/graphics_kernel.h"
#include "textui/answer_syntax.h"

namespace vorti {
namespace {

// The program's steps repeat once its 16-bit step index has gone round.
constexpr int64_t kStepCycle = 65536;
// Where the program's axis departs from the typed orientation's by more than this, the analysis takes the
// program's: it is exactly what the program uses, and 1e-9 is well above the Reals' own rounding.
constexpr double kAxisDeparture = 1e-9;
// A phase whose sine departs by more than this (of the field maximum) is beyond the program's precision: the
// report's six digits would show it.
constexpr double kPhaseDeparture = 1e-6;
// The instants of a coil's first turn at which its sine is compared.
constexpr int kTurnSamples = 100;

// A fresh program state while this lives; the one before it back when it goes.
class SavedState {
 public:
  SavedState() : saved_(State) { StartUp(); }
  ~SavedState() { State = saved_; }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  SharedState saved_;
};

struct TableCoil {
  Real Orientation, FieldMax, Frequency, Phase;
};

void Load(const std::vector<TableCoil>& coils) {
  for (size_t i = 0; i < coils.size(); ++i) {
    const size_t k = i + 1;
    State.CoilOrientationDeg[k] = coils[i].Orientation;
    State.CoilFieldMax[k] = coils[i].FieldMax;
    State.CoilFrequency[k] = coils[i].Frequency;
    State.CoilPhaseDeg[k] = coils[i].Phase;
  }
  State.CoilCount = static_cast<int16_t>(coils.size());
  State.ThreeCoils = coils.size() == 3;
}

int CoilsInUse() {
  return State.ThreeCoils ? 3 : 2;
}

Real Width(const PlotRegion& r) {
  return Real(static_cast<int16_t>(r.Right - r.Left));
}
Real Height(const PlotRegion& r) {
  return Real(static_cast<int16_t>(r.Bottom - r.Top));
}

// The mapped ends of CurrentRegion's two axes and their arrowheads' strokes.
void AxesArithmetic(Real horizontal_dx, Real vertical_dx, Real dy) {
  const PlotRegion& r = State.CurrentRegion;
  int16_t bx = MapX(r.XMax), by = MapY(Real());
  MapX(r.XMin);
  Round(Real(bx) - horizontal_dx);
  Round(Real(by) - dy);
  Round(Real(by) + dy);
  bx = MapX(Real());
  by = MapY(r.YMax);
  MapY(r.YMin);
  Round(Real(bx) - vertical_dx);
  Round(Real(bx) + vertical_dx);
  Round(Real(by) + dy);
}

// The static scene's numbers: the scales, the two windows and their axes, the coils' direction lines. Not the
// captions' number texts: their scaling by a power of ten brings every value between 1 and 10, which cannot
// overflow.
void SceneArithmetic() {
  ComputeScales();
  SetRegionPixels(GetMaxX(), GetMaxY());

  SetVectorWindow();
  UseRegion(State.VectorRegion);
  const Real dx = Width(State.CurrentRegion) / Real(40);
  AxesArithmetic(dx, dx, Height(State.CurrentRegion) / Real(40));
  const Real length = State.CurrentRegion.XMax * Real::Nearest(0.9L);
  for (int k = 1; k <= CoilsInUse(); ++k) {
    const Real a = DegToRad(State.CoilOrientationDeg[k]);
    MapX(Real());
    MapY(Real());
    MapX(Cos(a) * length);
    MapY(Sin(a) * length);
  }

  SetTimeWindow();
  UseRegion(State.TimeRegion);
  const PlotRegion& r = State.CurrentRegion;
  AxesArithmetic(Width(r) / Real(40), Width(r) / Real(80), Height(r) / Real(40));
  MapY(r.YMin / Real(10));
  MapX(r.XMin);
  MapX(r.XMax * Real::Nearest(0.95L));
  MapY(r.YMax * Real::Nearest(0.93L));
}

// One animation step's numbers, State.StepIndex's: the field model's, and the mapping of what may lie
// outside the windows. A value within a window maps through smaller Reals than the window's edges, which the
// scene has mapped already: the coils' vectors (no longer than the largest field maximum), the resultant
// (drawn only inside) and the coils' points on the time graph cannot overflow there; the step's time and the
// resultant's magnitude can. Nor can the readouts' texts (see SceneArithmetic). The coils' terms are the same
// at every step. Sets nonzero[k] for a coil whose vector is not 0.
void StepArithmetic(const CoilTerms terms[4], bool nonzero[4]) {
  State.TimeNow = TimeOfStep(State.StepIndex);
  State.SumX = Real();
  State.SumY = Real();
  for (int k = 1; k <= CoilsInUse(); ++k) {
    State.CoilValue = CoilFieldAt(terms[k], State.TimeNow);
    const CoilXY c = CoilComponents(terms[k], State.CoilValue);
    State.CoilX = c.X;
    State.CoilY = c.Y;
    State.SumX = State.SumX + c.X;
    State.SumY = State.SumY + c.Y;
    if (!c.X.IsZero() || !c.Y.IsZero()) nonzero[k] = true;
  }
  State.ResultantOutOfBox = ResultantOutOfBox(State.SumX, State.SumY);
  State.ResultantMagnitude = ResultantMagnitude(State.SumX, State.SumY);
  State.ResultantArgument = ResultantArgument(State.SumX, State.SumY);
  State.ResultantArgumentDeg = ResultantArgumentDeg(State.ResultantArgument);
  UseRegion(State.TimeRegion);
  MapX(State.TimeNow);
  MapY(State.ResultantMagnitude);
}

// Where the graphics phase ends with a runtime error, or else which coils' vectors stay 0 at every step.
void RunGraphicsPhase(const std::vector<TableCoil>& table, analysis::ProgramArithmetic& result) {
  CatchRealFaults caught;
  Load(table);
  SceneArithmetic();
  if (caught.Code() != 0) {
    result.Stop = analysis::RuntimeStop{caught.Code(), std::nullopt};
    return;
  }
  // The program works them out at every step; where they overflow, it does so in step 0.
  CoilTerms terms[4];
  for (int k = 1; k <= CoilsInUse(); ++k) terms[k] = TermsOfCoil(k);
  if (caught.Code() != 0) {
    result.Stop = analysis::RuntimeStop{caught.Code(), 0};
    return;
  }
  bool nonzero[4] = {};
  int64_t step = 0;
  for (; step < kStepCycle; ++step) {
    State.StepIndex = static_cast<int16_t>(static_cast<uint16_t>(step));
    bool step_nonzero[4] = {};
    StepArithmetic(terms, step_nonzero);
    if (caught.Code() != 0) {
      result.Stop = analysis::RuntimeStop{caught.Code(), step};
      break;
    }
    for (int k = 1; k <= 3; ++k) nonzero[k] = nonzero[k] || step_nonzero[k];
  }
  // Only a program that runs on has computed every step it can show.
  if (result.Stop) return;
  for (size_t i = 0; i < table.size(); ++i) result.Coils[i].NoField = !nonzero[i + 1];
}

// The program's cosine and sine of coil k's orientation, where they depart from the typed orientation's.
void HoldOrientation(const std::vector<TableCoil>& table, int k, double typed_deg,
                     analysis::CoilAsComputed& coil) {
  CatchRealFaults caught;
  Load(table);
  const CoilXY axis = CoilComponents(k, Real(1));
  if (caught.Code() != 0) return;  // the scene stops on it first
  const double radians = std::fmod(typed_deg, 360.0) * (std::numbers::pi / 180);
  const double departure = std::max(std::abs(axis.X.ToDouble() - std::cos(radians)),
                                    std::abs(axis.Y.ToDouble() - std::sin(radians)));
  if (departure > kAxisDeparture) coil.Axis = analysis::Vector2{axis.X.ToDouble(), axis.Y.ToDouble()};
}

// How far the program's sine of a coil's argument departs, over the coil's first turn, from its sine with the
// phase reduced to one turn first.
void HoldPhase(const TableCoil& coil, analysis::CoilAsComputed& as_computed) {
  const double phase = coil.Phase.ToDouble();
  if (std::abs(phase) < 360) return;  // nothing to reduce
  CatchRealFaults caught;
  const Real reduced = Real::Nearest(std::fmod(phase, 360.0));  // exact: a multiple of the phase's last place
  Load({{Real(), Real(1), coil.Frequency, coil.Phase}, {Real(90), Real(1), coil.Frequency, reduced}});
  double departure = 0;
  for (int j = 0; j < kTurnSamples; ++j) {
    const Real t = (Real(j) / Real(kTurnSamples)) / coil.Frequency;
    departure = std::max(departure, std::abs(CoilFieldAt(1, t).ToDouble() - CoilFieldAt(2, t).ToDouble()));
  }
  if (caught.Code() == 0 && departure > kPhaseDeparture) as_computed.PhaseDeparture = departure;
}

}  // namespace

namespace {

// typed_deg: each coil's orientation as a double, to tell where the program holds its axis otherwise.
analysis::ProgramArithmetic Run(const std::vector<TableCoil>& table, const std::vector<double>& typed_deg) {
  analysis::ProgramArithmetic result;
  result.Coils.resize(table.size());
  const SavedState saved;
  RunGraphicsPhase(table, result);
  for (size_t i = 0; i < table.size(); ++i) {
    HoldOrientation(table, static_cast<int>(i + 1), typed_deg[i], result.Coils[i]);
    HoldPhase(table[i], result.Coils[i]);
  }
  return result;
}

}  // namespace

analysis::ProgramArithmetic RunProgramArithmetic(const std::vector<scenario::CoilAnswers>& coils) {
  std::vector<TableCoil> table;
  std::vector<double> typed_deg;
  for (const scenario::CoilAnswers& c : coils) {
    table.push_back({RealNumberSyntax(c.Orientation.Text).Value, RealNumberSyntax(c.FieldMax.Text).Value,
                     RealNumberSyntax(c.Frequency.Text).Value, RealNumberSyntax(c.Phase.Text).Value});
    typed_deg.push_back(c.Orientation.Value);
  }
  return Run(table, typed_deg);
}

analysis::ProgramArithmetic RunProgramArithmetic(std::span<const analysis::Coil> held) {
  std::vector<TableCoil> table;
  std::vector<double> typed_deg;
  for (const analysis::Coil& c : held) {
    table.push_back({Real::FromExactDouble(c.OrientationDeg), Real::FromExactDouble(c.FieldMax),
                     Real::FromExactDouble(c.Frequency), Real::FromExactDouble(c.PhaseDeg)});
    typed_deg.push_back(c.OrientationDeg);
  }
  return Run(table, typed_deg);
}

}  // namespace vorti
