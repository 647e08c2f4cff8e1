// The graphics phase: one animation step against the copy of the bytes it must at least touch, and the static
// scene.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "bench/bench_host.h"
#include "core/state.h"
#include "field/field_model.h"
#include "graphics/animation.h"
#include "graphics/static_scene.h"
#include "platform/graphics_kernel.h"
#include "platform/host.h"

namespace vorti {
namespace {

Real Number(int n) {
  return Real(n);
}

// The worked example (two coils at 0 and 90 degrees) or three coils at 0, 120 and 240 degrees: the usual
// dialogs, with every vector, readout and time-graph point of a step on the screen.
void EnterCoils(int coils) {
  StartUp();
  State.CoilCount = static_cast<int16_t>(coils);
  State.ThreeCoils = coils == 3;
  for (int k = 1; k <= coils; ++k) {
    State.CoilOrientationDeg[k] = Number(coils == 3 ? 120 * (k - 1) : 90 * (k - 1));
    State.CoilFieldMax[k] = Number(10);
    State.CoilFrequency[k] = Number(50);
    State.CoilPhaseDeg[k] = Number(coils == 3 ? -120 * (k - 1) : 90 * (k - 1));
  }
}

// What AnimateUntilKey does before its first step.
void StartAnimation() {
  State.StepIndex = 0;
  SetLineStyle(0, 0, 3);
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
}

void EndGraphicsPhase() {
  delete[] State.BackgroundImage;
  State.BackgroundImage = nullptr;
  CloseGraph();
}

void BM_AnimationStep(benchmark::State& state) {
  AttachBenchHost();
  EnterCoils(static_cast<int>(state.range(0)));
  ComputeScales();
  DrawStaticScene();
  StartAnimation();
  for (auto _ : state) {
    DrawStep();
    State.StepIndex = static_cast<int16_t>(State.StepIndex + 1);
  }
  benchmark::DoNotOptimize(TheMachine().Frame.data());
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  EndGraphicsPhase();
}
BENCHMARK(BM_AnimationStep)->ArgName("coils")->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The vector diagram's rectangle, 321 x 264 pixels at one byte each, copied into the framebuffer row by row:
// a step has to rewrite at least these bytes, since it pastes the saved diagram back.
void BM_VectorDiagramCopy(benchmark::State& state) {
  constexpr int kLeft = 0, kTop = 216, kWidth = 321, kHeight = 264;
  static std::array<uint8_t, kWidth * kHeight> saved;
  for (size_t i = 0; i < saved.size(); ++i) saved[i] = static_cast<uint8_t>(i % 16);
  AttachBenchHost();
  Machine& m = TheMachine();
  for (auto _ : state) {
    for (int row = 0; row < kHeight; ++row)
      std::memcpy(&m.Pixel(kLeft, kTop + row), &saved[static_cast<size_t>(row) * kWidth], kWidth);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VectorDiagramCopy)->Unit(benchmark::kMicrosecond);

// The saved vector diagram pasted back, as every step begins.
void BM_PasteDiagram(benchmark::State& state) {
  AttachBenchHost();
  EnterCoils(3);
  ComputeScales();
  DrawStaticScene();
  const PlotRegion& v = State.VectorRegion;
  for (auto _ : state) {
    PutImage(v.Left, v.Top, State.BackgroundImage, 0);
    benchmark::ClobberMemory();
  }
  EndGraphicsPhase();
}
BENCHMARK(BM_PasteDiagram)->Unit(benchmark::kMicrosecond);

// The graphics start, frames, axes, direction lines, the saved background and the captions.
void BM_StaticScene(benchmark::State& state) {
  AttachBenchHost();
  EnterCoils(3);
  ComputeScales();
  for (auto _ : state) {
    DrawStaticScene();
    EndGraphicsPhase();
  }
}
BENCHMARK(BM_StaticScene)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorti
