// The window's first size on desktops of the usual sizes, and a remembered size on a smaller desktop.
#include "hosts/sdl/window_size.h"

#include <gtest/gtest.h>

namespace vorti {
namespace {

TEST(FirstWindowSizeTest, FourToThreeInMostOfTheDesktop) {
  struct Case {
    int UsableWidth, UsableHeight, Panel;
    WindowScale Scale;
    WindowSize Expected;
  };
  constexpr WindowScale kSharp = WindowScale::Sharp;
  constexpr WindowScale kInteger = WindowScale::Integer;
  const Case cases[] = {
      {1366, 768, 0, kSharp, {869, 652}},     // a laptop, a projector: 85 % of 768 down
      {1366, 768, 300, kSharp, {1160, 645}},  // a panel beside it takes from the picture's width
      {1920, 1053, 0, kSharp, {1193, 895}},   // under a desktop's top bar
      {3840, 2160, 0, kSharp, {2448, 1836}},
      {1024, 768, 0, kSharp, {869, 652}},
      {800, 600, 0, kSharp, {680, 510}},
      {2000, 500, 0, kSharp, {640, 480}},  // too low for 85 %, but it holds the picture's own pixels
      {640, 480, 0, kSharp, {640, 480}},
      {600, 400, 0, kSharp, {533, 400}},     // not even those: the whole desktop at 4:3
      {0, 0, 0, kSharp, {640, 480}},         // no desktop known
      {1366, 768, 0, kInteger, {640, 480}},  // whole multiples only, no black border
      {2560, 1440, 0, kInteger, {1280, 960}},
      {3840, 2160, 0, kInteger, {1920, 1440}},
      {600, 400, 0, kInteger, {640, 480}},
      {2560, 1440, 400, kInteger, {1680, 960}},
  };
  for (const Case& c : cases) {
    const WindowSize got = FirstWindowSize(c.UsableWidth, c.UsableHeight, c.Panel, c.Scale);
    EXPECT_EQ(got, c.Expected) << c.UsableWidth << "x" << c.UsableHeight << " panel " << c.Panel << ": "
                               << got.Width << "x" << got.Height;
  }
}

TEST(FitWindowSizeTest, CutDownToTheUsableArea) {
  struct Case {
    WindowSize Size;
    int UsableWidth, UsableHeight;
    WindowSize Expected;
  };
  const Case cases[] = {
      {{800, 600}, 1366, 768, {800, 600}},   {{2560, 1440}, 1366, 768, {1366, 768}},
      {{1600, 500}, 1366, 768, {1366, 500}}, {{700, 900}, 1366, 768, {700, 768}},
      {{2560, 1440}, 0, 0, {2560, 1440}},  // the desktop unknown: as it was left
  };
  for (const Case& c : cases) {
    const WindowSize got = FitWindowSize(c.Size, c.UsableWidth, c.UsableHeight);
    EXPECT_EQ(got, c.Expected) << c.Size.Width << "x" << c.Size.Height << " on " << c.UsableWidth << "x"
                               << c.UsableHeight;
  }
}

}  // namespace
}  // namespace vorti
