// The window's panel while the field turns, where only the step's numbers change: a frame of its widgets
// built by Dear ImGui, and the same drawn by SDL's software renderer into a texture of the panel's size, as
// beside the picture at 1366 x 768 (the panel 352 x 768, its font 16 pixels), with the sections that a first
// run opens.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/window_panel.h"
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
  AttachBenchHost();
  StartUp();
  State.CoilCount = 3;
  State.ThreeCoils = true;
  for (int k = 1; k <= 3; ++k) {
    State.CoilOrientationDeg[k] = Real(static_cast<int16_t>(120 * (k - 1)));
    State.CoilFieldMax[k] = Real(10);
    State.CoilFrequency[k] = Real(50);
    State.CoilPhaseDeg[k] = Real(static_cast<int16_t>(-120 * (k - 1)));
  }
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

void BM_PanelFrameDrawn(benchmark::State& state) {
  PanelFrames frames;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer || !ImGui_ImplSDLRenderer_Init(renderer)) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  int64_t step = 0;
  for (auto _ : state) {
    ImDrawData* data = frames.Frame(step++);
    SDL_SetRenderDrawColor(renderer, 23, 23, 26, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(data);
    SDL_RenderFlush(renderer);
  }
  ImGui_ImplSDLRenderer_Shutdown();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_PanelFrameDrawn)->Unit(benchmark::kMicrosecond);

// What the window does at a step where the panel shows it (its line, the tip on its path): the frame built
// and what changed drawn into the panel's texture, on SDL's software renderer of a dummy window. The panel
// is tall enough here for the field's drawing to be in view.
void BM_PanelStepShown(benchmark::State& state) {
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
    const WindowRect place{0, 0, kWidth, 2 * kHeight};
    PanelRequests requests;
    int64_t step = 0;
    // Settled: the frames after the first draw what the step changes alone.
    for (int i = 0; i < 3; ++i) {
      frames.numbers = frames.model.StepOf(step, {});
      frames.view.Step = step;
      frames.view.Numbers = &frames.numbers;
      panel.RunFrame(frames.view, place, 1, requests);
    }
    if (!panel.Widgets().ShowsTheStep()) state.SkipWithError("the step is not in view");
    for (auto _ : state) {
      ++step;
      frames.numbers = frames.model.StepOf(step, {});
      frames.view.Step = step;
      benchmark::DoNotOptimize(panel.RunFrame(frames.view, place, 1, requests));
      SDL_RenderFlush(renderer);
    }
    panel.Close();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PanelStepShown)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorti
