// The graphics phase: one animation step against the copy of the bytes it must at least touch, and the static
// scene.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "bench/animation_fixture.h"
#include "bench/bench_host.h"
#include "core/state.h"
#include "field/field_model.h"
#include "graphics/animation.h"
#include "graphics/static_scene.h"
#include "platform/graphics_kernel.h"
#include "platform/host.h"

namespace vorti {
namespace {

void BM_AnimationStep(benchmark::State& state) {
  StartAnimationOf(static_cast<int>(state.range(0)));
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
// the yardstick of a step, which pastes the saved diagram back (and rewrites only what its last one drew).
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

// The saved vector diagram pasted back with nothing drawn since, where the kernel compares it with the one it
// pasted last; and at two places in turn, where it unpacks the whole of it each time.
void BM_PasteDiagram(benchmark::State& state) {
  StartAnimationOf(3);
  const PlotRegion& v = State.VectorRegion;
  const bool moving = state.range(0) != 0;
  int16_t x = v.Left;
  for (auto _ : state) {
    if (moving) x = static_cast<int16_t>(x == v.Left ? v.Left + 2 : v.Left);
    PutImage(x, v.Top, State.BackgroundImage, 0);
    benchmark::ClobberMemory();
  }
  EndGraphicsPhase();
}
BENCHMARK(BM_PasteDiagram)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The graphics start, frames, axes, direction lines, the saved background and the captions.
void BM_StaticScene(benchmark::State& state) {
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
