// What --analyse and the page's panel add to a pass: the program's own arithmetic over every step it can
// draw, and the closed form with its report.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "analysis/field_analysis.h"
#include "app/program_arithmetic.h"
#include "classroom/field_report.h"
#include "classroom/pass.h"
#include "scenario/coil_list.h"
#include "scenario/presets.h"

namespace vorti {
namespace {

std::vector<scenario::CoilAnswers> PresetCoils(const char* name) {
  return scenario::ParseCoilList(scenario::FindPreset(name)->Coils).Coils;
}

// 65536 steps; the argument is the count of coils.
void BM_ProgramArithmetic(benchmark::State& state) {
  const std::vector<scenario::CoilAnswers> coils =
      PresetCoils(state.range(0) == 3 ? "three-phase" : "two-phase");
  for (auto _ : state) benchmark::DoNotOptimize(RunProgramArithmetic(coils));
}
BENCHMARK(BM_ProgramArithmetic)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_AnalyseAndReport(benchmark::State& state) {
  std::vector<analysis::Coil> coils;
  for (const scenario::CoilAnswers& c : PresetCoils("three-phase"))
    coils.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
  for (auto _ : state) benchmark::DoNotOptimize(classroom::JsonReport(analysis::AnalyseField(coils)));
}
BENCHMARK(BM_AnalyseAndReport)->Unit(benchmark::kMicrosecond);

std::vector<analysis::Coil> Values(const std::vector<scenario::CoilAnswers>& answers) {
  std::vector<analysis::Coil> coils;
  for (const scenario::CoilAnswers& c : answers)
    coils.push_back({c.Orientation.Value, c.FieldMax.Value, c.Frequency.Value, c.Phase.Value});
  return coils;
}

// What the page gets once a pass: the pass and its JSON (analysis, words, path, geometry).
void BM_PassJson(benchmark::State& state) {
  const std::vector<analysis::Coil> coils = Values(PresetCoils("unbalanced"));
  for (auto _ : state) benchmark::DoNotOptimize(classroom::PassJson(classroom::MakePass(coils), {2, 0.03}));
}
BENCHMARK(BM_PassJson)->Unit(benchmark::kMicrosecond);

// What it gets at each step shown: the step's numbers.
void BM_StepNumbers(benchmark::State& state) {
  const classroom::Pass pass = classroom::MakePass(Values(PresetCoils("unbalanced")));
  int64_t step = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(classroom::StepNumbers(classroom::GeometryAtStep(pass, step++, {2, 0.03})));
}
BENCHMARK(BM_StepNumbers)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vorti
