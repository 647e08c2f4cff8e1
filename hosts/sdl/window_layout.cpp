#include "hosts/sdl/window_layout.h"

#include <algorithm>

namespace vorti {
namespace {

constexpr int kPictureWidth = 640;

struct Size {
  int Width = 0;
  int Height = 0;
};

// The largest 4:3 picture in width x height.
Size Fit(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width * 3 <= height * 4) return {width, width * 3 / 4};
  return {height * 4 / 3, height};
}

}  // namespace

WindowLayout LayOutWindow(int width, int height, bool panel_shown, int panel_width, int panel_height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  WindowLayout layout;
  layout.Picture = {0, 0, width, height};
  if (!panel_shown) return layout;

  const Size beside = Fit(width - panel_width, height);
  const Size below = Fit(width, height - panel_height);
  if (std::max(beside.Width, below.Width) < kPictureWidth) {
    const int drawer = std::min(panel_width, width);
    layout.Place = PanelPlace::Drawer;
    layout.Panel = {width - drawer, 0, drawer, height};
    return layout;
  }
  // Beside, the panel is a column to read down: it stays there unless below leaves a picture a tenth larger.
  if (beside.Width * 11 >= below.Width * 10) {
    const int panel = std::clamp(width - beside.Width, panel_width, 2 * panel_width);
    layout.Place = PanelPlace::Beside;
    layout.Picture = {0, 0, width - panel, height};
    layout.Panel = {width - panel, 0, panel, height};
  } else {
    layout.Place = PanelPlace::Below;
    layout.Picture = {0, 0, width, below.Height};
    layout.Panel = {0, below.Height, width, height - below.Height};
  }
  return layout;
}

}  // namespace vorti
