// The window host's picture where the renderer draws on the CPU: what a step costs it at 1366 x 768 (the
// picture 1024 x 768), the step's changes found and drawn, and the whole picture drawn afresh, as after a
// resize.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/animation_fixture.h"
#include "core/state.h"
#include "graphics/animation.h"
#include "hosts/sdl/scaled_picture.h"
#include "platform/host.h"

namespace vorti {
namespace {

constexpr int kAreaWidth = 1024;
constexpr int kAreaHeight = 768;

// A step, then what the window does with it: its changes found and drawn.
void BM_StepAndWindowPicture(benchmark::State& state) {
  StartAnimationOf(3);
  ScaledPicture picture;
  picture.Plan(kAreaWidth, kAreaHeight, 480, 2, 2, true);
  std::vector<uint32_t> pixels(static_cast<size_t>(kAreaWidth) * kAreaHeight);
  const Machine& machine = TheMachine();
  picture.Update(machine.Frame);
  double drawn = 0;
  for (auto _ : state) {
    DrawStep();
    State.StepIndex = static_cast<int16_t>(State.StepIndex + 1);
    for (const PictureArea& r : picture.Update(machine.Frame)) {
      picture.Draw(machine.Frame, r, pixels.data() + static_cast<size_t>(r.Y) * kAreaWidth + r.X, kAreaWidth);
      drawn += static_cast<double>(r.Width) * r.Height;
    }
    benchmark::ClobberMemory();
  }
  state.counters["pixels drawn"] = drawn / static_cast<double>(state.iterations());
  EndGraphicsPhase();
}
BENCHMARK(BM_StepAndWindowPicture)->Unit(benchmark::kMicrosecond);

// The whole picture, as after a resize.
void BM_WholeWindowPicture(benchmark::State& state) {
  StartAnimationOf(3);
  ScaledPicture picture;
  picture.Plan(kAreaWidth, kAreaHeight, 480, 2, 2, true);
  std::vector<uint32_t> pixels(static_cast<size_t>(kAreaWidth) * kAreaHeight);
  for (auto _ : state) {
    picture.Draw(TheMachine().Frame, {0, 0, kAreaWidth, kAreaHeight}, pixels.data(), kAreaWidth);
    benchmark::ClobberMemory();
  }
  EndGraphicsPhase();
}
BENCHMARK(BM_WholeWindowPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorti
