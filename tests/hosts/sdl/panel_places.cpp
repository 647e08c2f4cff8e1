// Where the window's panel has its controls, for the shell tests that click them: the panel built as the
// window builds it (its font for the desktop, its place in the window's layout, the presets, an animation
// under way) on an ImGui context without a display.
//
//   panel_places WIDTH HEIGHT USABLE_HEIGHT [click:NAME...] NAME...
//
// For the window of WIDTH x HEIGHT on a desktop USABLE_HEIGHT pixels tall, prints one line for each NAME
// (Panel::PlaceOf's, or "picture" for the picture's place): "NAME X Y WIDTH HEIGHT", in the window's
// coordinates, once the controls named by click: have been clicked in turn (a section folded or unfolded, as
// the test will click it). Exit code 1 for a name that the panel has not drawn.
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "classroom/editor.h"
#include "hosts/sdl/panel.h"
#include "hosts/sdl/panel_window.h"
#include "hosts/sdl/window_layout.h"
#include "scenario/presets.h"

int main(int argc, char** argv) {
  using namespace vorti;
  if (argc < 5) {
    std::fputs("usage: panel_places WIDTH HEIGHT USABLE_HEIGHT NAME...\n", stderr);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  const int font = PanelFontPixels(std::atoi(argv[3]));
  const WindowLayout layout =
      LayOutWindow(width, height, true, PanelWindow::BesideWidthFor(font), PanelWindow::BelowHeightFor(font));
  ImGuiContext* context = CreatePanelContext(font);
  unsigned char* pixels = nullptr;
  int atlas_width = 0;
  int atlas_height = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);

  std::vector<panel::Preset> presets;
  for (const scenario::Preset& p : scenario::Presets())
    presets.push_back({std::string(p.Name), std::string(p.Coils), {}});
  // The editor's table as the app gives it.
  const auto told = [](const classroom::FixedWords& words) {
    return panel::Words{std::string(words.Italian), std::string(words.English)};
  };
  const classroom::EditorTable& table = classroom::Editor();
  panel::Editor editor{{}, told(table.Coil), told(table.Apply), told(table.FromField)};
  for (const classroom::EditorValue& v : table.Values)
    editor.Values.push_back({told(v.Label), std::string(v.Unit), v.Min, v.Max, v.Step});
  PanelView view;
  view.Animating = true;
  view.WritesFiles = true;
  view.Presets = &presets;
  view.Editor = &editor;
  Panel panel;
  auto frame = [&](float x, float y, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(layout.Panel.Width), static_cast<float>(layout.Panel.Height));
    io.DeltaTime = 1.0f / 60;
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    panel.Build(view, io.DisplaySize.x, io.DisplaySize.y);
    ImGui::Render();
  };
  // The second frame has the sizes that the first one measured.
  frame(-1, -1, false);
  frame(-1, -1, false);
  int status = 0;
  int i = 4;
  for (; i < argc && std::string_view(argv[i]).starts_with("click:"); ++i) {
    const std::optional<Panel::Place> place = panel.PlaceOf(argv[i] + 6);
    if (!place) {
      std::fprintf(stderr, "panel_places: the panel has no %s to click\n", argv[i] + 6);
      return 1;
    }
    const float x = place->X + place->Width / 2;
    const float y = place->Y + place->Height / 2;
    frame(x, y, false);
    frame(x, y, true);
    frame(x, y, false);
    frame(-1, -1, false);
  }
  for (; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "picture") {
      std::printf("picture %d %d %d %d\n", layout.Picture.X, layout.Picture.Y, layout.Picture.Width,
                  layout.Picture.Height);
      continue;
    }
    const std::optional<Panel::Place> place = panel.PlaceOf(name);
    if (!place) {
      std::fprintf(stderr, "panel_places: the panel has no %s\n", name.c_str());
      status = 1;
      continue;
    }
    std::printf("%s %d %d %d %d\n", name.c_str(), layout.Panel.X + static_cast<int>(place->X),
                layout.Panel.Y + static_cast<int>(place->Y), static_cast<int>(place->Width),
                static_cast<int>(place->Height));
  }
  ImGui::DestroyContext(context);
  return status;
}
