// How large the window opens: as large as fits well on the desktop, or as it was left.
#pragma once

#include "hosts/common/host_options.h"

namespace vorti {

struct WindowSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The share of the desktop's usable area (without its panels) that a first window takes across and down,
// leaving room for the window's frame and the desktop itself.
inline constexpr int kFirstWindowPercent = 85;

// The first window on a desktop whose usable area is usable_width x usable_height: the picture at 4:3 as
// large as fits in kFirstWindowPercent of it, beside panel_width pixels of controls on its right. Never less
// than the picture's 640 x 480 where the usable area holds that, nor more than the usable area otherwise.
// With WindowScale::Integer the picture is a whole multiple of 640 x 480 (at least one), so that the window
// has no black border.
WindowSize FirstWindowSize(int usable_width, int usable_height, int panel_width, WindowScale scale);

// A remembered size on the desktop of today: cut down to its usable area where that has shrunk.
WindowSize FitWindowSize(WindowSize size, int usable_width, int usable_height);

}  // namespace vorti
