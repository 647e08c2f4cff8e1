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
// a field of magnitude H+ = |P| turning counter-clockwise and one of H- = |N| turning clockwise. The tip runs
// on an ellipse with semi-axes H+ + H- and |H+ - H-|. With the sine and the phase added, phases 0 and -90 at
// orientations 0 and 90 turn counter-clockwise, phases 0 and +90 clockwise.
#pragma once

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
  None,              // both rotating fields are 0: the coils cancel at every instant
  Circular,          // one rotating field is below 0.1 % of the other
  Elliptical,        // neither circular nor pulsating
  Pulsating,         // the two are equal to 0.1 %: the field swings along one line
  MixedFrequencies,  // the coils' frequencies differ: no single ellipse
};

enum class Rotation { None, CounterClockwise, Clockwise };

struct Vector2 {
  double X = 0;  // A/m
  double Y = 0;  // A/m
};

struct FieldAnalysis {
  std::vector<Coil> Coils;
  FieldKind Kind = FieldKind::None;
  // The rest of this block is there only when every coil has the same frequency.
  std::optional<double> Frequency;       // Hz
  std::optional<double> PositiveField;   // H+, A/m: the counter-clockwise rotating field (positive sequence)
  std::optional<double> NegativeField;   // H-, A/m: the clockwise one (negative sequence)
  std::optional<Vector2> PositiveStart;  // the two rotating fields at t = 0
  std::optional<Vector2> NegativeStart;
  std::optional<double> Largest;       // A/m, H+ + H-
  std::optional<double> Smallest;      // A/m, |H+ - H-|
  std::optional<double> AxialRatio;    // Smallest / Largest: 1 circular, 0 pulsating; none when both are 0
  Rotation Sense = Rotation::None;     // circular and elliptical only
  std::optional<double> MajorAxisDeg;  // 0 up to 180, elliptical and pulsating only
  std::optional<double> RevolutionsPerSecond;  // f, circular and elliptical only
  std::optional<double> RevolutionsPerMinute;  // 60 f: a machine with one pole pair
  // s, after which the tip's path repeats: 1/f at one frequency; for mixed frequencies the common period
  // where there is one within 1000 turns of the slowest coil (see AnalyseField), else none.
  std::optional<double> RepeatPeriod;
};

// Throws std::invalid_argument for no coils, or a field maximum or frequency that is not a finite number
// above 0, or an angle that is not finite. Frequencies are equal when their doubles are.
FieldAnalysis AnalyseField(std::span<const Coil> coils);

// The resultant at time t (s) as the model defines it: the sum of the coils' fields.
Vector2 ResultantAt(std::span<const Coil> coils, double t);
// The resultant at time t from the two rotating fields; needs a one-frequency analysis (throws
// std::invalid_argument otherwise).
Vector2 RotatingFieldsAt(const FieldAnalysis& analysis, double t);

}  // namespace vorti::analysis
