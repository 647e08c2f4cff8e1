// What the field of a coil table does, worked out in closed form in double precision. This is not the
// emulated program's arithmetic (that is Real, step by step): it is what a teacher would derive on paper.
//
// The model is the program's: coil k's field is H_k * sin(2 pi f_k t + phase_k) along the unit vector at
// orientation_k, angles in degrees counter-clockwise from the horizontal, the resultant the sum over the
// coils. At one frequency f, writing the plane as complex numbers,
//
//   resultant(t) = P e^(+j 2 pi f t) + N e^(-j 2 pi f t),
//   P = sum H_k e^(j(orientation_k + phase_k)) / 2j,   N = -sum H_k e^(j(orientation_k - phase_k)) / 2j,
//
// a field of magnitude H+ = |P| turning counter-clockwise (the forward rotating field) and one of H- = |N|
// turning clockwise (the backward one). The tip runs on an ellipse with semi-axes H+ + H- and |H+ - H-|. With
// the sine and the phase added, phases 0 and -90 at orientations 0 and 90 turn counter-clockwise, phases 0
// and +90 clockwise.
//
// Written as resultant(t) = C cos(2 pi f t) + S sin(2 pi f t), C = sum H_k sin(phase_k) u_k and
// S = sum H_k cos(phase_k) u_k are two conjugate half-diameters of the ellipse, and their cross product
//
//   C x S = sum over pairs j < k of H_j H_k (u_j x u_k) sin(phase_j - phase_k)
//
// (u_j x u_k = sin(orientation_k - orientation_j) for typed axes) is the product of the semi-axes with the
// sign of the sense. Pair by pair it has no difference of large numbers, so the smallest magnitude
// C x S / (H+ + H-) stays exact where |H+ - H-| would be the rounding of two nearly equal fields.
//
// The program's Reals hold an angle of millions of degrees and more only roughly: it reduces the angle to one
// turn in 40-bit arithmetic, and from about 1e14 degrees nothing of the angle is left. What its arithmetic
// makes of the coils' angles, and whether it ends with a runtime error, is found by running that arithmetic
// (app/program_arithmetic.h) and given to AnalyseField, which then describes the field that the program
// computes.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorti::analysis {

// One coil as the dialog asks it.
struct Coil {
  double OrientationDeg = 0;  // axis angle, counter-clockwise from the horizontal
  double FieldMax = 0;        // A/m, above 0
  double Frequency = 0;       // Hz, above 0
  double PhaseDeg = 0;        // initial argument at t = 0
};

enum class FieldKind {
  None,              // both rotating fields are 0: the coils cancel at every instant, or none adds a field
  Circular,          // one rotating field is below 0.1 % of the other
  Elliptical,        // neither circular nor pulsating
  Pulsating,         // the two are equal to 0.1 %: the field swings along one line
  MixedFrequencies,  // the frequencies of the coils that add a field differ: no single ellipse
};

enum class Rotation { None, CounterClockwise, Clockwise };

// The program's animation draws 100 steps per period of its slowest coil: a coil this many times faster or
// more is drawn at 2 or fewer steps per period, too few to show its sine (the sampling theorem).
inline constexpr double kAliasingRatio = 50;

// The symmetrical components (Fortescue) of three phasors I_1, I_2, I_3, with a = e^(j 120 deg):
//   zero I0 = (I_1 + I_2 + I_3) / 3, positive I+ = (I_1 + a I_2 + a^2 I_3) / 3,
//   negative I- = (I_1 + a^2 I_2 + a I_3) / 3.
// A positive-sequence set has I_2 = a^2 I_1 and I_3 = a I_1: each phase 120 degrees behind the one before.
struct SymmetricalComponents {
  std::complex<double> Zero, Positive, Negative;
};
SymmetricalComponents SymmetricalComponentsOf(std::complex<double> i1, std::complex<double> i2,
                                              std::complex<double> i3);

// How three coils' axes follow each other in the order typed.
enum class ThreePhaseAxes {
  Other,             // not 120 degrees apart
  CounterClockwise,  // orientation_1 + 120 and + 240 degrees: the positive sequence makes the forward field
  Clockwise,         // orientation_1 - 120 and - 240 degrees: the negative sequence makes it
};

struct Vector2 {
  double X = 0;  // A/m
  double Y = 0;  // A/m
};

// What the program's arithmetic makes of one coil, where that is not what its typed values say.
struct CoilAsComputed {
  // The program's cosine and sine of the orientation, where they depart from the typed orientation's by more
  // than 1e-9: the axis along which the program adds the coil's field, not always of length 1. (0, 0) where
  // the program cannot hold the angle at all.
  std::optional<Vector2> Axis;
  // The program's value of the coil's field is 0 at every step: the coil adds nothing.
  bool NoField = false;
  // Where the program's sine of the coil's argument, 2 pi f t + phase, departs from the typed phase's by more
  // than a millionth: the largest departure over a turn of the coil (1 is the field maximum). The phase is
  // beyond the program's precision; the analysis takes it as typed.
  std::optional<double> PhaseDeparture;
};

// The program ends with a runtime error.
struct RuntimeStop {
  int Code = 0;  // 200 division by zero, 205 floating-point overflow, 207 invalid floating-point operation
  // The step in which it stops, counted from 0 in the order the program runs them (that many steps are shown
  // first); none when it stops before the first step, while it draws the graphics screen.
  std::optional<int64_t> Step;
};

struct ProgramArithmetic {
  std::vector<CoilAsComputed> Coils;  // one per coil, or none: every coil as typed
  std::optional<RuntimeStop> Stop;
};

struct FieldAnalysis {
  std::vector<Coil> Coils;
  // One per coil: how the analysis took it (all as typed when AnalyseField was given no program arithmetic).
  std::vector<CoilAsComputed> AsComputed;
  std::optional<RuntimeStop> Stop;
  FieldKind Kind = FieldKind::None;
  // The rest of this block is there only when every coil that adds a field (every coil, when none does) has
  // the same frequency.
  std::optional<double> Frequency;       // Hz
  std::optional<double> PositiveField;   // H+, A/m: the forward field, rotating counter-clockwise
  std::optional<double> NegativeField;   // H-, A/m: the backward field, rotating clockwise
  std::optional<Vector2> PositiveStart;  // the two rotating fields at t = 0
  std::optional<Vector2> NegativeStart;
  std::optional<double> Largest;          // A/m, H+ + H-
  std::optional<double> Smallest;         // A/m, |H+ - H-|, from the semi-axes' product
  std::optional<double> SemiAxesProduct;  // (A/m)^2, C x S: Largest * Smallest, above 0 counter-clockwise
  std::optional<double> AxialRatio;       // Smallest / Largest: 1 circular, 0 pulsating; none when both are 0
  Rotation Sense = Rotation::None;        // circular and elliptical only
  std::optional<double> MajorAxisDeg;     // 0 up to 180, elliptical and pulsating only
  std::optional<double> RevolutionsPerSecond;  // f, circular and elliptical only
  std::optional<double> RevolutionsPerMinute;  // 60 f: a machine with one pole pair
  // Revolutions per second of the resultant's direction, at its slowest (f Smallest / Largest, on the major
  // axis) and its fastest (f Largest / Smallest, on the minor axis); circular and elliptical only.
  std::optional<double> TurnsPerSecondMin, TurnsPerSecondMax;
  // Three coils of one frequency: the symmetrical components of their currents, taken as the phasors
  // H_k e^(j phase_k) in A/m, and how their axes follow each other.
  std::optional<SymmetricalComponents> Sequences;
  ThreePhaseAxes Axes = ThreePhaseAxes::Other;
  // s, after which the tip's path repeats: 1/f at one frequency; for mixed frequencies the common period
  // where there is one within 1000 turns of the slowest coil (see AnalyseField), else none.
  std::optional<double> RepeatPeriod;
  // The coils, numbered from 1, whose frequency is kAliasingRatio times the slowest coil's or more: the
  // animation shows them as some other, slower field.
  std::vector<int> AliasedCoils;
};

// Throws std::invalid_argument for no coils, or a field maximum or frequency that is not a finite number
// above 0, or an angle that is not finite, or program arithmetic for another count of coils. Frequencies are
// equal when their doubles are. A coil that adds no field in the program is left out of the closed form.
FieldAnalysis AnalyseField(std::span<const Coil> coils, const ProgramArithmetic& program = {});

// cos and sin of an angle in degrees, exact at the multiples of 90.
Vector2 UnitAt(double degrees);
// Coil k's field at time t (s), A/m along its axis as the analysis took it (AsComputed): 0 for a coil that
// adds no field.
Vector2 CoilFieldAt(const FieldAnalysis& analysis, size_t k, double t);
// The resultant at time t (s) as the model defines it: the sum of the coils' fields.
Vector2 ResultantAt(std::span<const Coil> coils, double t);
// The same with the coils as the analysis took them (AsComputed).
Vector2 ResultantAt(const FieldAnalysis& analysis, double t);
// The resultant at time t from the two rotating fields; needs a one-frequency analysis (throws
// std::invalid_argument otherwise).
Vector2 RotatingFieldsAt(const FieldAnalysis& analysis, double t);
// The forward (H+) and the backward (H-) rotating field at time t, each a vector in A/m; one frequency only
// (throws std::invalid_argument otherwise).
struct RotatingFields {
  Vector2 Forward, Backward;
};
RotatingFields RotatingFieldsApartAt(const FieldAnalysis& analysis, double t);
// Revolutions per second of the resultant's direction at time t, above 0 counter-clockwise:
// f (C x S) / |resultant|^2. None where the field does not turn (pulsating, none, mixed frequencies).
std::optional<double> TurnsPerSecondAt(const FieldAnalysis& analysis, double t);

}  // namespace vorti::analysis
