// The program's icon for the window (its frame, the task switcher), rendered at build time from the SVG that
// the installed icons come from, so that the window needs no file to find at run time.
#pragma once

#include <cstdint>

namespace vorti {

struct WindowIcon {
  int Width = 0;  // 0 in a build that had no rsvg-convert to render it: the window has SDL's own icon
  int Height = 0;
  const uint8_t* Rgba = nullptr;  // R, G, B and A bytes, row by row from the top left, not premultiplied
};
extern const WindowIcon kWindowIcon;

}  // namespace vorti
