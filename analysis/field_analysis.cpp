#include "analysis/field_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>

#include "analysis/failure.h"
#include "analysis/number_text.h"

namespace vorti::analysis {
namespace {

// H+ and H- below this share of the coils' summed fields count as 0: double rounding leaves about 1e-16
// where the closed form has 0, and the program's own Real (40 bits, about 1e-12) cannot tell such a field
// from none.
constexpr double kZeroShare = 1e-12;
// The 0.1 % that tells circular and pulsating fields from elliptical ones.
constexpr double kKindShare = 1e-3;
// A common period longer than this many turns of the slowest coil counts as none (see CommonPeriod).
constexpr std::uint64_t kMaxTurns = 1000;

double DegreesOf(Vector2 v) {
  return std::atan2(v.Y, v.X) * (180.0 / std::numbers::pi);
}

double Length(Vector2 v) {
  return std::hypot(v.X, v.Y);
}

// The complex product a b: b turned by a's angle and scaled by its length.
Vector2 Times(Vector2 a, Vector2 b) {
  return {a.X * b.X - a.Y * b.Y, a.X * b.Y + a.Y * b.X};
}

// An axis direction into [0, 180); what rounding leaves just below 180 is 0.
double AxisDegrees(double degrees) {
  double a = std::fmod(degrees, 180.0);
  if (a < 0) a += 180.0;
  if (a > 180.0 - 1e-9) a = 0.0;
  return a;
}

// f = Digits * 10^Exponent, from the shortest decimal that reads back as f: the frequency as it was typed,
// when it was typed with at most 15 significant digits.
struct Decimal {
  std::uint64_t Digits = 0;
  int Exponent = 0;
};

Decimal ShortestDecimal(double f) {
  // d.ddddde+XX
  const std::string text = ShortestScientific(f);
  Decimal d;
  const size_t e = text.find('e');
  int after_point = 0;
  for (size_t i = 0; i < e; ++i) {
    if (text[i] == '.') {
      after_point = static_cast<int>(e - i - 1);
      continue;
    }
    d.Digits = d.Digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  d.Exponent = ScientificExponent(text) - after_point;
  while (d.Digits != 0 && d.Digits % 10 == 0) {
    d.Digits /= 10;
    ++d.Exponent;
  }
  return d;
}

// (d.Digits * 10^(d.Exponent - base)) mod m, for an exponent at or above base.
std::uint64_t ScaledModulo(Decimal d, int base, std::uint64_t m) {
  std::uint64_t r = d.Digits % m;
  // m is below 10^17, so r * 10 stays within 64 bits.
  for (int i = base; i < d.Exponent; ++i) r = r * 10 % m;
  return r;
}

// The period after which every coil has made a whole number of turns, when the slowest coil makes at most
// kMaxTurns of them in it; else none.
//
// Each frequency is taken as the decimal it was typed as (the shortest decimal that gives its double), so
// every ratio is rational and the exact common period 1 / gcd(f_k) always exists; but with 12 typed digits
// it can be 10^12 turns long, which no one would watch repeat. Hence the bound: 50 and 60 Hz repeat after
// 0.1 s (5 turns of 50 Hz), 50 and 50.1 Hz after 10 s (500 turns), 50 and 50.01 Hz (5000 turns) have none.
// A repeating decimal cut short, such as 16.6666666667 Hz beside 50 Hz, is taken as typed and has none too:
// type 50 and 150 Hz for that ratio.
//
// The slowest frequency f_min = N_min * 10^base, with base the least decimal exponent; the common frequency
// g * 10^base must divide it, so g = N_min / turns for a whole number of turns of the slowest coil. The
// smallest such count whose g divides every coil's scaled digits gives the period turns / f_min.
std::optional<double> CommonPeriod(std::span<const Coil> coils) {
  std::vector<Decimal> decimals;
  int base = 0;
  size_t slowest = 0;
  for (size_t k = 0; k < coils.size(); ++k) {
    decimals.push_back(ShortestDecimal(coils[k].Frequency));
    if (k == 0 || decimals[k].Exponent < base) base = decimals[k].Exponent;
    if (coils[k].Frequency < coils[slowest].Frequency) slowest = k;
  }
  // The slowest coil's scaled digits are at most the digits of the coil with the least exponent, which is
  // no slower: below 10^17.
  std::uint64_t slowest_digits = decimals[slowest].Digits;
  for (int i = base; i < decimals[slowest].Exponent; ++i) slowest_digits *= 10;

  for (std::uint64_t turns = 1; turns <= kMaxTurns; ++turns) {
    if (slowest_digits % turns != 0) continue;
    const std::uint64_t g = slowest_digits / turns;
    const bool divides_all = std::all_of(decimals.begin(), decimals.end(),
                                         [&](const Decimal& d) { return ScaledModulo(d, base, g) == 0; });
    if (divides_all) return static_cast<double>(turns) / coils[slowest].Frequency;
  }
  return std::nullopt;
}

void CheckCoils(std::span<const Coil> coils) {
  if (coils.empty()) Fail<std::invalid_argument>("field analysis: no coils");
  for (size_t k = 0; k < coils.size(); ++k) {
    const Coil& c = coils[k];
    const std::string coil = "field analysis: coil " + std::to_string(k + 1);
    if (!std::isfinite(c.FieldMax) || !(c.FieldMax > 0))
      Fail<std::invalid_argument>(coil + ": the field maximum must be a finite number above 0");
    if (!std::isfinite(c.Frequency) || !(c.Frequency > 0))
      Fail<std::invalid_argument>(coil + ": the frequency must be a finite number above 0");
    if (!std::isfinite(c.OrientationDeg) || !std::isfinite(c.PhaseDeg))
      Fail<std::invalid_argument>(coil + ": the orientation and the phase must be finite numbers");
  }
}

// C x S (see the header), pair by pair, of the coils that add a field.
double SemiAxesProductOf(std::span<const Coil> coils, std::span<const CoilAsComputed> computed) {
  auto axis = [&](size_t k) { return computed[k].Axis.value_or(UnitAt(coils[k].OrientationDeg)); };
  double sum = 0;
  for (size_t j = 0; j < coils.size(); ++j) {
    for (size_t k = j + 1; k < coils.size(); ++k) {
      if (computed[j].NoField || computed[k].NoField) continue;
      // Typed axes: the sine of their difference, exact at its quarters.
      const double axes = computed[j].Axis || computed[k].Axis
                              ? axis(j).X * axis(k).Y - axis(j).Y * axis(k).X
                              : UnitAt(coils[k].OrientationDeg - coils[j].OrientationDeg).Y;
      const double phases = UnitAt(coils[j].PhaseDeg - coils[k].PhaseDeg).Y;
      sum += coils[j].FieldMax * coils[k].FieldMax * axes * phases;
    }
  }
  return sum;
}

// Whether an angle is a multiple of 360 degrees, to the 1e-9 degrees that a typed decimal may leave.
bool WholeTurns(double degrees) {
  const double rest = std::fmod(degrees, 360.0);
  return std::abs(rest) < 1e-9 || std::abs(std::abs(rest) - 360.0) < 1e-9;
}

ThreePhaseAxes ThreePhaseAxesOf(std::span<const Coil> coils) {
  if (coils.size() != 3) return ThreePhaseAxes::Other;
  const double second = coils[1].OrientationDeg - coils[0].OrientationDeg;
  const double third = coils[2].OrientationDeg - coils[0].OrientationDeg;
  if (WholeTurns(second - 120) && WholeTurns(third - 240)) return ThreePhaseAxes::CounterClockwise;
  if (WholeTurns(second + 120) && WholeTurns(third + 240)) return ThreePhaseAxes::Clockwise;
  return ThreePhaseAxes::Other;
}

std::vector<int> AliasedCoilsOf(std::span<const Coil> coils) {
  double slowest = coils[0].Frequency;
  for (const Coil& c : coils) slowest = std::min(slowest, c.Frequency);
  std::vector<int> aliased;
  for (size_t k = 0; k < coils.size(); ++k)
    if (coils[k].Frequency >= kAliasingRatio * slowest) aliased.push_back(static_cast<int>(k) + 1);
  return aliased;
}

}  // namespace

// Exact at the multiples of 90, so that the coils at 0, 90, 180 degrees of the usual tables add without
// residues.
Vector2 UnitAt(double degrees) {
  const double folded = std::fmod(degrees, 360.0);
  const double quarter = std::nearbyint(folded / 90.0);
  // Exact: folded lies within 45 degrees of 90 * quarter.
  const double rest = folded - 90.0 * quarter;
  const double radians = rest * (std::numbers::pi / 180.0);
  const double c = std::cos(radians), s = std::sin(radians);
  switch ((static_cast<int>(quarter) % 4 + 4) % 4) {
    case 1:
      return {-s, c};
    case 2:
      return {-c, -s};
    case 3:
      return {s, -c};
    default:
      return {c, s};
  }
}

SymmetricalComponents SymmetricalComponentsOf(std::complex<double> i1, std::complex<double> i2,
                                              std::complex<double> i3) {
  // a = e^(j 120 deg) and a^2, each part correctly rounded.
  const std::complex<double> a(-0.5, std::sqrt(3.0) / 2), a2(-0.5, -std::sqrt(3.0) / 2);
  return {(i1 + i2 + i3) / 3.0, (i1 + a * i2 + a2 * i3) / 3.0, (i1 + a2 * i2 + a * i3) / 3.0};
}

FieldAnalysis AnalyseField(std::span<const Coil> coils, const ProgramArithmetic& program) {
  CheckCoils(coils);
  if (!program.Coils.empty() && program.Coils.size() != coils.size())
    Fail<std::invalid_argument>("field analysis: the program's arithmetic is of another count of coils");
  FieldAnalysis a;
  a.Coils.assign(coils.begin(), coils.end());
  a.AsComputed = program.Coils;
  a.AsComputed.resize(coils.size());
  a.Stop = program.Stop;
  a.AliasedCoils = AliasedCoilsOf(coils);

  // The frequencies of the coils that add a field in the program decide; with none, every coil's.
  std::vector<Coil> adding;
  for (size_t k = 0; k < coils.size(); ++k)
    if (!a.AsComputed[k].NoField) adding.push_back(coils[k]);
  const std::span<const Coil> field_coils = adding.empty() ? coils : std::span<const Coil>(adding);
  const double f = field_coils[0].Frequency;
  const bool one_frequency =
      std::all_of(field_coils.begin(), field_coils.end(), [f](const Coil& c) { return c.Frequency == f; });
  if (!one_frequency) {
    a.Kind = adding.empty() ? FieldKind::None : FieldKind::MixedFrequencies;
    if (!adding.empty()) a.RepeatPeriod = CommonPeriod(field_coils);
    return a;
  }
  a.Frequency = f;
  a.RepeatPeriod = 1.0 / f;

  // sum H e^(j(orientation + phase)) and sum H e^(j(orientation - phase)), then the division by 2j:
  // (x + jy) / 2j = (y - jx) / 2.
  // An axis as the program computes it is turned by the phase; a typed one keeps UnitAt's exact quarters.
  Vector2 plus, minus;
  double total = 0;
  for (size_t k = 0; k < coils.size(); ++k) {
    const Coil& c = coils[k];
    const CoilAsComputed& computed = a.AsComputed[k];
    if (computed.NoField) continue;
    const Vector2 u =
        computed.Axis ? Times(*computed.Axis, UnitAt(c.PhaseDeg)) : UnitAt(c.OrientationDeg + c.PhaseDeg);
    const Vector2 v =
        computed.Axis ? Times(*computed.Axis, UnitAt(-c.PhaseDeg)) : UnitAt(c.OrientationDeg - c.PhaseDeg);
    plus.X += c.FieldMax * u.X;
    plus.Y += c.FieldMax * u.Y;
    minus.X += c.FieldMax * v.X;
    minus.Y += c.FieldMax * v.Y;
    total += c.FieldMax;
  }
  Vector2 p{plus.Y / 2, -plus.X / 2};
  Vector2 n{-minus.Y / 2, minus.X / 2};
  if (Length(p) < kZeroShare * total) p = {};
  if (Length(n) < kZeroShare * total) n = {};
  const double hp = Length(p), hm = Length(n);
  a.PositiveField = hp;
  a.NegativeField = hm;
  a.PositiveStart = p;
  a.NegativeStart = n;
  a.Largest = hp + hm;
  if (coils.size() == 3) {
    // A coil that adds no field in the program carries no current there.
    auto phasor = [&a](size_t k) {
      const Coil& c = a.Coils[k];
      const Vector2 u = UnitAt(c.PhaseDeg);
      return a.AsComputed[k].NoField ? std::complex<double>()
                                     : std::complex<double>(c.FieldMax * u.X, c.FieldMax * u.Y);
    };
    SymmetricalComponents s = SymmetricalComponentsOf(phasor(0), phasor(1), phasor(2));
    for (std::complex<double>* part : {&s.Zero, &s.Positive, &s.Negative})
      if (std::abs(*part) < kZeroShare * total) *part = 0;
    a.Sequences = s;
    // The axes as typed, unless the program holds one of them otherwise.
    const bool typed_axes = std::none_of(a.AsComputed.begin(), a.AsComputed.end(),
                                         [](const CoilAsComputed& c) { return c.Axis.has_value(); });
    a.Axes = typed_axes ? ThreePhaseAxesOf(coils) : ThreePhaseAxes::Other;
  }

  const double larger = std::max(hp, hm), smaller = std::min(hp, hm);
  if (larger == 0) {
    a.Kind = FieldKind::None;
    a.Smallest = 0;
    a.SemiAxesProduct = 0;
    return a;
  }
  const double product = SemiAxesProductOf(coils, a.AsComputed);
  a.SemiAxesProduct = product;
  a.Smallest = std::min(std::abs(product) / *a.Largest, *a.Largest);
  a.AxialRatio = *a.Smallest / *a.Largest;
  if (smaller < kKindShare * larger) {
    a.Kind = FieldKind::Circular;
  } else if (*a.Smallest <= kKindShare * larger) {
    // The difference of the two rotating fields, without their rounding.
    a.Kind = FieldKind::Pulsating;
  } else {
    a.Kind = FieldKind::Elliptical;
  }
  if (a.Kind != FieldKind::Pulsating) {
    // The product's sign, exact where H+ and H- are nearly equal.
    a.Sense = product > 0 ? Rotation::CounterClockwise : Rotation::Clockwise;
    a.RevolutionsPerSecond = f;
    a.RevolutionsPerMinute = 60 * f;
    a.TurnsPerSecondMin = f * *a.Smallest / *a.Largest;
    a.TurnsPerSecondMax = f * *a.Largest / *a.Smallest;
  }
  // The magnitude is largest where the two rotating fields point the same way: half-way between their
  // directions at t = 0.
  if (a.Kind != FieldKind::Circular) a.MajorAxisDeg = AxisDegrees((DegreesOf(p) + DegreesOf(n)) / 2);
  return a;
}

namespace {

double FieldAt(const Coil& c, double t) {
  return c.FieldMax *
         std::sin(2 * std::numbers::pi * c.Frequency * t + c.PhaseDeg * (std::numbers::pi / 180));
}

}  // namespace

Vector2 ResultantAt(std::span<const Coil> coils, double t) {
  Vector2 sum;
  for (const Coil& c : coils) {
    const double value = FieldAt(c, t);
    const Vector2 u = UnitAt(c.OrientationDeg);
    sum.X += value * u.X;
    sum.Y += value * u.Y;
  }
  return sum;
}

Vector2 CoilFieldAt(const FieldAnalysis& analysis, size_t k, double t) {
  const Coil& c = analysis.Coils[k];
  const CoilAsComputed computed = k < analysis.AsComputed.size() ? analysis.AsComputed[k] : CoilAsComputed{};
  if (computed.NoField) return {};
  const double value = FieldAt(c, t);
  const Vector2 u = computed.Axis.value_or(UnitAt(c.OrientationDeg));
  return {value * u.X, value * u.Y};
}

Vector2 ResultantAt(const FieldAnalysis& analysis, double t) {
  Vector2 sum;
  for (size_t k = 0; k < analysis.Coils.size(); ++k) {
    const Vector2 v = CoilFieldAt(analysis, k, t);
    sum.X += v.X;
    sum.Y += v.Y;
  }
  return sum;
}

RotatingFields RotatingFieldsApartAt(const FieldAnalysis& analysis, double t) {
  if (!analysis.Frequency || !analysis.PositiveStart || !analysis.NegativeStart)
    Fail<std::invalid_argument>("field analysis: the rotating fields need coils of one frequency");
  // Only the turn's fraction matters; taking it first keeps the angle small for long times.
  const double turn = analysis.Frequency.value() * t;
  const double angle = 2 * std::numbers::pi * (turn - std::floor(turn));
  const double c = std::cos(angle), s = std::sin(angle);
  const Vector2 p = *analysis.PositiveStart, n = *analysis.NegativeStart;
  // p turned by +angle, n by -angle.
  return {{p.X * c - p.Y * s, p.X * s + p.Y * c}, {n.X * c + n.Y * s, -n.X * s + n.Y * c}};
}

Vector2 RotatingFieldsAt(const FieldAnalysis& analysis, double t) {
  const RotatingFields r = RotatingFieldsApartAt(analysis, t);
  return {r.Forward.X + r.Backward.X, r.Forward.Y + r.Backward.Y};
}

std::optional<double> TurnsPerSecondAt(const FieldAnalysis& analysis, double t) {
  if (analysis.Sense == Rotation::None) return std::nullopt;
  const Vector2 r = ResultantAt(analysis, t);
  return *analysis.Frequency * *analysis.SemiAxesProduct / (r.X * r.X + r.Y * r.Y);
}

}  // namespace vorti::analysis
