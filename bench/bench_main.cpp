// The benchmark run: Google Benchmark's report, then the figure that matters most, the cost of one animation
// step as a multiple of the copy of the vector diagram's rectangle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The console report, and each benchmark's CPU time per iteration in seconds, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Single runs, or of repeated ones the median alone.
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
        continue;
      // CPU time: on a shared machine the wall clock also counts the time that others had the core.
      seconds_[run.run_name.str()].push_back(run.GetAdjustedCPUTime() /
                                             benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
  }

  // The median of what was recorded; 0 when the benchmark did not run.
  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end()) return 0;
    std::vector<double> v = it->second;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double copy = reporter.Seconds("BM_VectorDiagramCopy");
  // For scripts/bench, which sets a whole run of the program against it.
  if (copy > 0) std::printf("copy of the vector diagram: %.3f us\n", copy * 1e6);
  for (const char* coils : {"2", "3"}) {
    const double step = reporter.Seconds(std::string("BM_AnimationStep/coils:") + coils);
    if (step == 0) continue;
    std::printf("animation step, %s coils: %.2f us, %.0f steps/s", coils, step * 1e6, 1 / step);
    if (copy > 0)
      std::printf(", %.2f times the copy of the vector diagram (%.2f us)", step / copy, copy * 1e6);
    std::printf("\n");
  }
  return 0;
}
