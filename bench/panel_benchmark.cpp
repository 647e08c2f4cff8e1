// The window's panel while the field turns (the three-phase preset), as beside the picture at 1366 x 768 (the
// panel 352 pixels wide, its font 16 pixels), with the sections that a first run opens: a frame of its
// widgets built by Dear ImGui where only the step's numbers change, and what the window then draws of it.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/window_panel.h"
#include "bench/animation_fixture.h"
#include "bench/bench_host.h"
#include "core/state.h"
#include "hosts/sdl/panel.h"
#include "hosts/sdl/panel_window.h"

namespace vorti {
namespace {

constexpr int kFontPixels = 16;
constexpr int kWidth = 22 * kFontPixels;
constexpr int kHeight = 768;

// The three-phase coils in the program's table, as the dialog leaves them.
panel::Pass ThreePhase(WindowPanel& model) {
  EnterCoils(3);
  return *model.PassOfAnimation(TheMachine(), {});
}

struct PanelFrames {
  PanelFrames() {
    context = CreatePanelContext(kFontPixels);
    pass = ThreePhase(model);
    presets = model.Presets();
    view.Animating = true;
    view.WritesFiles = true;
    view.Presets = &presets;
    view.Pass = &pass;
  }
  ~PanelFrames() { ImGui::DestroyContext(context); }

  ImDrawData* Frame(int64_t step) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60;
    numbers = model.StepOf(step, {});
    view.Step = step;
    view.Numbers = &numbers;
    ImGui::NewFrame();
    panel.Build(view, kWidth, kHeight);
    ImGui::Render();
    return ImGui::GetDrawData();
  }

  ImGuiContext* context = nullptr;
  WindowPanel model;
  panel::Pass pass;
  panel::StepNumbers numbers;
  std::vector<panel::Preset> presets;
  PanelView view;
  Panel panel;
};

void BM_PanelFrame(benchmark::State& state) {
  PanelFrames frames;
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  int64_t step = 0;
  for (auto _ : state) benchmark::DoNotOptimize(frames.Frame(step++)->TotalVtxCount);
}
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMicrosecond);

// What the window does for the panel on SDL's software renderer of a dummy window: at a step where the panel
// shows it (its line, the tip on its path), the frame built and what changed drawn into the panel's texture;
// and all of it drawn anew, as after a resize. The panel is tall enough here for the field's drawing to be in
// view.
template <bool kWhole>
void BM_PanelInWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, 2 * kHeight, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    PanelWindow panel;
    std::string error;
    if (!renderer || !panel.Open(window, renderer, kFontPixels, error)) {
      state.SkipWithError(error.empty() ? SDL_GetError() : error.c_str());
      return;
    }
    PanelFrames frames;
    PanelRequests requests;
    int64_t step = 0;
    auto frame = [&](int height) {
      frames.numbers = frames.model.StepOf(step, {});
      frames.view.Step = step;
      frames.view.Numbers = &frames.numbers;
      const bool changed = panel.RunFrame(frames.view, {0, 0, kWidth, height}, 1, requests);
      SDL_RenderFlush(renderer);
      return changed;
    };
    // Settled: the frames after the first draw what the step changes alone.
    for (int i = 0; i < 3; ++i) frame(2 * kHeight);
    if (!panel.Widgets().ShowsTheStep()) state.SkipWithError("the step is not in view");
    for (auto _ : state) {
      if (!kWhole) ++step;
      benchmark::DoNotOptimize(frame(kWhole ? 2 * kHeight - static_cast<int>(step++ % 2) : 2 * kHeight));
    }
    panel.Close();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
void BM_PanelStepShown(benchmark::State& state) {
  BM_PanelInWindow<false>(state);
}
void BM_PanelDrawnWhole(benchmark::State& state) {
  BM_PanelInWindow<true>(state);
}
BENCHMARK(BM_PanelStepShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelDrawnWhole)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorti
