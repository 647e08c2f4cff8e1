// The number work of the program: the readouts' conversion, the dialog's answer conversion, and the Real
// operations that every step is made of.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "core/decimal.h"
#include "core/number_format.h"
#include "core/real.h"
#include "textui/answer_syntax.h"

namespace vorti {
namespace {

// Values of the kind the readouts show: times, magnitudes, arguments in degrees, and a zero.
const std::array<Real, 4>& ReadoutValues() {
  static const std::array<Real, 4> values = {DecimalToReal(false, "654", -4), DecimalToReal(false, "1", 1),
                                             DecimalToReal(true, "4499999", -5), Real()};
  return values;
}

void BM_FormatScientific(benchmark::State& state) {
  const auto& values = ReadoutValues();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatScientific(values[i], 9));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_FormatScientific);

void BM_RealNumberSyntax(benchmark::State& state) {
  static constexpr std::array<std::string_view, 4> kAnswers = {"50", " -120", "10001.1", "1.7e38"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RealNumberSyntax(kAnswers[i]));
    i = (i + 1) % kAnswers.size();
  }
}
BENCHMARK(BM_RealNumberSyntax);

// Operands that need a rounding, so that the whole path of the operation is taken.
void BM_RealMultiply(benchmark::State& state) {
  Real a = DecimalToReal(false, "314159", -5), b = DecimalToReal(false, "271828", -5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a * b);
  }
}
BENCHMARK(BM_RealMultiply);

void BM_RealDivide(benchmark::State& state) {
  Real a = DecimalToReal(false, "314159", -5), b = DecimalToReal(false, "271828", -5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a / b);
  }
}
BENCHMARK(BM_RealDivide);

}  // namespace
}  // namespace vorti
