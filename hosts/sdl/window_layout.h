// Where the picture and the panel go in the window: side by side where the window is wide enough, the panel
// below the picture where it is tall enough, otherwise the panel as a drawer over the picture's right side.
#pragma once

namespace vorti {

struct WindowRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool Contains(int x, int y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

enum class PanelPlace {
  Hidden,  // the picture has the whole window
  Beside,  // on the right of the picture
  Below,
  Drawer,  // over the right of the picture, which keeps the whole window
};

struct WindowLayout {
  PanelPlace Place = PanelPlace::Hidden;
  WindowRect Picture;  // the place that the picture is fitted into at 4:3
  WindowRect Panel;    // empty while hidden
  friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// A panel beside the picture takes at least panel_width and at most twice that (a wider window leaves black
// around the picture); below it, at least panel_height. The panel goes beside the picture unless below it
// the picture is a tenth larger, and becomes a drawer where the picture would be smaller than its own
// 640 x 480 pixels either way.
WindowLayout LayOutWindow(int width, int height, bool panel_shown, int panel_width, int panel_height);

}  // namespace vorti
