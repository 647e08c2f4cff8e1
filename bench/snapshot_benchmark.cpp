// The headless host's snapshot: the PNG of the graphics screen at a step of three coils, and of a text
// screen, made in memory (the file's write and rename left out). A snapshot compresses only the bands of 16
// rows that changed since the last: the pictures here are compressed whole (a pixel of every band changed at
// each), but for the snapshot at each step, as a run of {steps 1}{snap ...} makes them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/animation_fixture.h"
#include "bench/bench_host.h"
#include "core/state.h"
#include "graphics/animation.h"
#include "hosts/headless/snapshot.h"
#include "platform/host.h"

namespace vorti {
namespace {

// Snapshots, each after change() has changed the picture.
template <typename Change>
void Encode(benchmark::State& state, Change change) {
  std::string error;
  size_t size = 0;
  for (auto _ : state) {
    change();
    const std::string* png = EncodePngSnapshot(TheMachine(), error);
    if (!png) {
      state.SkipWithError(error.c_str());
      return;
    }
    size = png->size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}

// The graphics of three coils at their 50th step.
void StartScene() {
  StartAnimationOf(3);
  for (; State.StepIndex < 50; ++State.StepIndex) DrawStep();
}

void BM_PngSnapshotGraphics(benchmark::State& state) {
  StartScene();
  Machine& machine = TheMachine();
  Encode(state, [&machine] {
    for (int y = 0; y < Machine::kHeight; y += 16) machine.Pixel(639, y) ^= 1;
  });
  EndGraphicsPhase();
}
BENCHMARK(BM_PngSnapshotGraphics);

// A step of three coils (a few µs: BM_AnimationStep), then its snapshot.
void BM_PngSnapshotAtEachStep(benchmark::State& state) {
  StartScene();
  Encode(state, [] {
    DrawStep();
    State.StepIndex = static_cast<int16_t>(State.StepIndex + 1);
  });
  EndGraphicsPhase();
}
BENCHMARK(BM_PngSnapshotAtEachStep);

void BM_PngSnapshotTextScreen(benchmark::State& state) {
  AttachBenchHost();
  Machine& machine = TheMachine();
  machine.Mode = DisplayMode::Text;
  // A header row and five rows of text over the title screen's colours.
  for (int row = 0; row < Machine::kRows; ++row)
    for (int column = 0; column < Machine::kColumns; ++column)
      machine.Cell(column, row) = {
          static_cast<uint8_t>(row == 0 || (row > 2 && row < 8 && column % 7 != 0) ? 'A' + (column + row) % 26
                                                                                   : ' '),
          static_cast<uint8_t>(row == 0 ? 0x40 : 0x1F)};
  Encode(state, [&machine] {
    for (int row = 0; row < Machine::kRows; ++row) machine.Cell(79, row).Character ^= 1;
  });
}
BENCHMARK(BM_PngSnapshotTextScreen);

}  // namespace
}  // namespace vorti
