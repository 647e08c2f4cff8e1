#include "hosts/sdl/window_size.h"

#include <algorithm>

namespace vorti {
namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// The largest 4:3 size within width x height.
WindowSize FourToThree(int width, int height) {
  const int down = std::min(height, width * 3 / 4);
  return {down * 4 / 3, down};
}

}  // namespace

WindowSize FirstWindowSize(int usable_width, int usable_height, int panel_width, WindowScale scale) {
  usable_width = std::max(usable_width, 0);
  usable_height = std::max(usable_height, 0);
  panel_width = std::max(panel_width, 0);
  const int across = std::max(usable_width * kFirstWindowPercent / 100 - panel_width, 0);
  const int down = usable_height * kFirstWindowPercent / 100;
  WindowSize picture;
  if (scale == WindowScale::Integer) {
    const int factor = std::max(1, std::min(across / kPictureWidth, down / kPictureHeight));
    picture = {kPictureWidth * factor, kPictureHeight * factor};
  } else {
    picture = FourToThree(across, down);
    if (picture.Width < kPictureWidth) {
      // Shrunk below its own pixels the picture blurs: the whole picture where the desktop holds it.
      const WindowSize whole = FourToThree(std::max(usable_width - panel_width, 0), usable_height);
      picture = whole.Width >= kPictureWidth ? WindowSize{kPictureWidth, kPictureHeight} : whole;
    }
    // A desktop too small for any picture at all still gets a window that can be found and enlarged.
    if (picture.Width < 4) picture = {kPictureWidth, kPictureHeight};
  }
  return {picture.Width + panel_width, picture.Height};
}

WindowSize FitWindowSize(WindowSize size, int usable_width, int usable_height) {
  if (usable_width > 0) size.Width = std::min(size.Width, usable_width);
  if (usable_height > 0) size.Height = std::min(size.Height, usable_height);
  return size;
}

}  // namespace vorti
