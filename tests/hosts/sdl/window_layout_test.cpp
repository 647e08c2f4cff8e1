// Where the picture and the panel go in windows of the usual sizes, and in those too small for both.
#include "hosts/sdl/window_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vorti {

void PrintTo(const WindowRect& r, std::ostream* out) {
  *out << r.Width << "x" << r.Height << "+" << r.X << "+" << r.Y;
}

namespace {

TEST(WindowLayoutTest, BesideBelowOrADrawer) {
  // The panel of a 16-pixel font: 352 wide beside, 240 tall below.
  constexpr int kWide = 352;
  constexpr int kTall = 240;
  struct Case {
    const char* Name;
    int Width, Height;
    PanelPlace Place;
    WindowRect Picture, Panel;
  };
  const Case cases[] = {
      {"1366 x 768, full screen", 1366, 768, PanelPlace::Beside, {0, 0, 1014, 768}, {1014, 0, 352, 768}},
      {"the first window on 1366 x 768", 1160, 606, PanelPlace::Beside, {0, 0, 808, 606}, {808, 0, 352, 606}},
      // Wider than picture and panel need: the panel takes the rest, up to twice its width.
      {"1920 x 1080", 1920, 1080, PanelPlace::Beside, {0, 0, 1440, 1080}, {1440, 0, 480, 1080}},
      {"3440 x 1440", 3440, 1440, PanelPlace::Beside, {0, 0, 2736, 1440}, {2736, 0, 704, 1440}},
      {"a 4:3 projector", 1024, 768, PanelPlace::Beside, {0, 0, 672, 768}, {672, 0, 352, 768}},
      {"portrait", 800, 1280, PanelPlace::Below, {0, 0, 800, 600}, {0, 600, 800, 680}},
      {"the picture's own size", 640, 480, PanelPlace::Drawer, {0, 0, 640, 480}, {288, 0, 352, 480}},
      {"narrower than the panel", 300, 200, PanelPlace::Drawer, {0, 0, 300, 200}, {0, 0, 300, 200}},
  };
  for (const Case& c : cases) {
    const WindowLayout layout = LayOutWindow(c.Width, c.Height, true, kWide, kTall);
    EXPECT_EQ(layout.Place, c.Place) << c.Name;
    EXPECT_EQ(layout.Picture, c.Picture) << c.Name;
    EXPECT_EQ(layout.Panel, c.Panel) << c.Name;
  }
}

TEST(WindowLayoutTest, HiddenThePictureHasTheWindow) {
  const WindowLayout layout = LayOutWindow(1366, 768, false, 352, 240);
  EXPECT_EQ(layout.Place, PanelPlace::Hidden);
  EXPECT_EQ(layout.Picture, (WindowRect{0, 0, 1366, 768}));
  EXPECT_EQ(layout.Panel, WindowRect{});
  // A window of no size yet (minimized) lays out nothing, shown or not.
  EXPECT_EQ(LayOutWindow(0, 0, true, 352, 240).Panel.Width, 0);
  EXPECT_EQ(LayOutWindow(-5, 10, false, 352, 240).Picture, (WindowRect{0, 0, 0, 10}));
}

}  // namespace
}  // namespace vorti
