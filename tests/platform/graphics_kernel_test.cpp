/*
 * Draws through the graphics kernel's calls and reads the result back from the machine's
 * framebuffer, one colour number per pixel. Shapes are compared as sets of points: a clipped line
 * or text must equal the same shape drawn wholly on the screen, moved back and cut at the edge.
 * The fixtures build on GraphicsTest, which starts graphics mode before each test, so colour, line
 * style and text style begin at their defaults. Other tests read the machine's list of drawn
 * texts, or run one drawing sequence twice, with PutImage and with a plain reference paste, and
 * compare the screens after each paste.
 */
#include "platform/graphics_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts.h"
#include "platform/text_console.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

using Point = std::pair<int, int>;

// The host member is constructed before SetUp runs, so InitGraph finds it in place. Driver 0 lets
// the kernel choose the driver and mode; a failed start ends the test here through the ASSERT,
// before its body draws.
class GraphicsTest : public testing::Test {
 protected:
  void SetUp() override {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), 0);
  }

  static uint8_t Pixel(int x, int y) { return TheMachine().Pixel(x, y); }
  // A set forgets the order of drawing and how often a pixel was set, so two shapes are equal when
  // they cover the same points. That lets a line drawn by one path be compared with a line drawn
  // by another.
  static std::set<Point> PixelsOf(uint8_t colour) {
    std::set<Point> points;
    for (int y = 0; y < Machine::kHeight; ++y)
      for (int x = 0; x < Machine::kWidth; ++x)
        if (Pixel(x, y) == colour) points.insert({x, y});
    return points;
  }
  static int Count(uint8_t colour) { return static_cast<int>(PixelsOf(colour).size()); }
  // Blanks the pixels and nothing else: colour, line style and the list of drawn texts stay, so a
  // test can clear between shapes without setting its style again.
  static void Clear() { TheMachine().Frame.fill(0); }
  // The machine's bytes before and after the framebuffer, which no drawing may change.
  static std::vector<uint8_t> BesideTheFramebuffer() {
    // Reads the Machine object as raw bytes, the part before Frame and then the part after it. Any
    // field that changes between two snapshots shows up as a difference, so both are taken with no
    // other state change than the drawing under test.
    const Machine& m = TheMachine();
    const auto* all = reinterpret_cast<const uint8_t*>(&m);
    const auto* frame = m.Frame.data();
    std::vector<uint8_t> bytes(all, frame);
    bytes.insert(bytes.end(), frame + m.Frame.size(), all + sizeof(Machine));
    return bytes;
  }
  static std::set<Point> Shifted(const std::set<Point>& points, int dx, int dy) {
    std::set<Point> out;
    // Points that leave the screen are dropped, which is what clipping should do. Shifting by
    // -100, a point at x = 82 vanishes and one at x = 119 becomes 19.
    for (auto [x, y] : points)
      if (x + dx >= 0 && x + dx < Machine::kWidth && y + dy >= 0 && y + dy < Machine::kHeight)
        out.insert({x + dx, y + dy});
    return out;
  }

  TestHost host;
};

TEST_F(GraphicsTest, StartsOnABlackVgaScreenWithFreshAttributes) {
  // The screen, colour and line style are spoiled first, so that the black screen and the solid
  // white line below can come only from InitGraph.
  TheMachine().Frame.fill(6);
  SetColor(3);
  SetLineStyle(2, 0, 3);
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), 0);
  // Both arguments are passed by reference: 0 and 0 go in, and the driver and mode that were
  // chosen come back as 9 and 2.
  EXPECT_EQ(driver, 9);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(TheMachine().Mode, DisplayMode::Graphics);
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  EXPECT_EQ(Count(0), Machine::kWidth * Machine::kHeight);
  Line(0, 10, 99, 10);
  EXPECT_EQ(Count(15), 100) << "solid thin lines in colour 15";
}

TEST(GraphicsStartTest, FailsWhereTheHostCannotShowGraphics) {
  TestHost host;
  host.SetCanShowGraphics(false);
  TheMachine().Frame.fill(6);
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_NE(GraphResult(), 0);
  EXPECT_EQ(TheMachine().Mode, DisplayMode::Text);
  // A failed start must leave the framebuffer alone. One pixel in the middle of the data stands
  // for the rest.
  EXPECT_EQ(TheMachine().Frame[12345], 6);
}

TEST(GraphicsStartTest, DriversOtherThanTheVgaAreRefused) {
  TestHost host;
  // The first attempt has a wrong driver, the second the right driver with a wrong mode, and the
  // third both right. The last one also shows that earlier refusals do not block a later start.
  int16_t driver = 3, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_NE(GraphResult(), 0);
  driver = 9;
  mode = 1;
  InitGraph(driver, mode, "");
  EXPECT_NE(GraphResult(), 0);
  EXPECT_EQ(TheMachine().Mode, DisplayMode::Text);
  mode = 2;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), 0);
  EXPECT_EQ(TheMachine().Mode, DisplayMode::Graphics);
}

TEST_F(GraphicsTest, CloseGraphBringsBackTheTextScreenAsItWas) {
  // The fixture has already started graphics, so the text screen has to be brought back before
  // anything can be written on it.
  CloseGraph();
  WriteText("kept");
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  Line(0, 0, 639, 479);
  CloseGraph();
  EXPECT_EQ(TheMachine().Mode, DisplayMode::Text);
  // The fifth character is checked too: a blank there shows that nothing has been left behind the
  // word.
  EXPECT_EQ(TextRow(1).substr(0, 5), "kept ");
}

// A solid thin line: both ends, one pixel per step of its major direction, nothing outside its box.
struct LineCase {
  int x1, y1, x2, y2;
};

TEST_F(GraphicsTest, LinesHaveBothEndsAndOnePixelPerStep) {
  // The list covers level, upright and diagonal lines, shallow and steep ones, lines drawn
  // leftwards and upwards, and a single point. From (100, 50) to (3, 90) the larger distance is
  // 97, so 98 pixels are expected.
  const LineCase cases[] = {{10, 10, 20, 10},  {10, 10, 10, 30}, {5, 5, 25, 25},   {100, 50, 3, 90},
                            {7, 200, 11, 100}, {40, 40, 40, 40}, {639, 479, 0, 0}, {300, 1, 0, 2}};
  for (const LineCase& c : cases) {
    Clear();
    Line(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
         static_cast<int16_t>(c.y2));
    const std::set<Point> drawn = PixelsOf(15);
    const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    EXPECT_EQ(static_cast<int>(drawn.size()), steps + 1);
    EXPECT_TRUE(drawn.count({c.x1, c.y1}));
    EXPECT_TRUE(drawn.count({c.x2, c.y2}));
    for (auto [x, y] : drawn) {
      EXPECT_TRUE(x >= std::min(c.x1, c.x2) && x <= std::max(c.x1, c.x2));
      EXPECT_TRUE(y >= std::min(c.y1, c.y2) && y <= std::max(c.y1, c.y2));
    }
  }
}

TEST_F(GraphicsTest, ThickLinesAreThreeParallelLines) {
  SetLineStyle(0, 0, 3);
  Line(10, 10, 20, 10);
  // Eleven columns of three rows, 9 to 11, make 33. The count together with the loop below proves
  // that nothing else was set.
  EXPECT_EQ(Count(15), 33);
  for (int x = 10; x <= 20; ++x)
    for (int y = 9; y <= 11; ++y) EXPECT_EQ(Pixel(x, y), 15) << x << "," << y;
  Clear();
  Line(50, 60, 50, 40);
  EXPECT_EQ(Count(15), 63);
  // Three pixels of colour 15 add up to 45. With 21 rows of three accounting for all 63 pixels,
  // the line has no stray ones.
  for (int y = 40; y <= 60; ++y) EXPECT_EQ(Pixel(49, y) + Pixel(50, y) + Pixel(51, y), 45) << y;
  Clear();
  // The search from row 90 to 120 is wider than the line with its two side lines, rows 99 to 111,
  // so a misplaced side line would be counted as well.
  Line(100, 100, 130, 110);  // x-major: offset in y, three pixels in every column
  for (int x = 100; x <= 130; ++x) {
    int column = 0;
    for (int y = 90; y <= 120; ++y) column += Pixel(x, y) == 15;
    EXPECT_EQ(column, 3) << x;
  }
}

TEST_F(GraphicsTest, CentreLinesAreDashed) {
  SetLineStyle(2, 0, 1);
  Line(0, 100, 639, 100);
  const int drawn = Count(15);
  EXPECT_GT(drawn, 640 / 2);
  EXPECT_LT(drawn, 640);
  EXPECT_EQ(Pixel(0, 100), 15) << "the dash starts at the first end";
  int gaps = 0;
  // The loop covers x = 0 to 623, which is 39 whole periods of 16. Counting each change from lit
  // to dark, two dashes a period give 78; the bound of 76 leaves one period to spare.
  for (int x = 0; x + 16 < 640; ++x) {
    EXPECT_EQ(Pixel(x, 100), Pixel(x + 16, 100)) << "a 16-pixel pattern, at " << x;
    gaps += Pixel(x, 100) == 15 && Pixel(x + 1, 100) == 0;
  }
  EXPECT_GE(gaps, 2 * 38) << "a long dash and a short one in every 16 pixels";
  Clear();
  SetLineStyle(2, 0, 3);
  Line(0, 200, 639, 200);
  // If the side lines started the pattern at another point the total could differ, since 640
  // pixels are shared out by the same 16-pixel mask.
  EXPECT_EQ(Count(15), 3 * drawn) << "the three lines of a thick one share the pattern";
}

// A line partly off the screen draws exactly what the same line shows when moved onto it.
TEST_F(GraphicsTest, LinesAreClippedToTheScreen) {
  struct Case {
    LineCase line;
    int dx, dy;  // moves it wholly onto the screen
  };
  const Case partly_off[] = {{{-20, 5, 30, 40}, 100, 100},
                             {{600, 470, 700, 500}, -200, -200},
                             {{-50, -60, 60, 70}, 100, 100},
                             {{320, -5, 320, 10}, 0, 100}};
  for (const Case& c : partly_off) {
    const LineCase& l = c.line;
    for (int thickness : {1, 3}) {
      SetLineStyle(0, 0, static_cast<uint16_t>(thickness));
      Clear();
      Line(static_cast<int16_t>(l.x1 + c.dx), static_cast<int16_t>(l.y1 + c.dy),
           static_cast<int16_t>(l.x2 + c.dx), static_cast<int16_t>(l.y2 + c.dy));
      const std::set<Point> whole = PixelsOf(15);
      // Checks the test's own premise: the moved line must be complete, or pixels missing from it
      // would be missing from the expectation too. For 100 steps at thickness 3 that is 3 * 101 =
      // 303 pixels.
      ASSERT_EQ(static_cast<int>(whole.size()),
                thickness * (std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1));
      Clear();
      Line(static_cast<int16_t>(l.x1), static_cast<int16_t>(l.y1), static_cast<int16_t>(l.x2),
           static_cast<int16_t>(l.y2));
      // Comparing point by point also catches a clipped line that is recomputed from its cut end:
      // its steps could fall in other columns or rows than those of the full line, though its
      // length were right.
      EXPECT_EQ(PixelsOf(15), Shifted(whole, -c.dx, -c.dy))
          << l.x1 << "," << l.y1 << " thickness " << thickness;
    }
  }
}

// Lines wholly on the screen take a walk of their own, without clipping: in every direction, thin and thick,
// solid and dashed, it sets the pixels that the clipped walk sets for the same line across the screen's edge.
TEST_F(GraphicsTest, LinesOnTheScreenAreTheClippedLinesMovedOntoIt) {
  // These are the offsets from the first end to the second: steep and shallow in all four
  // quadrants, exact diagonals, level and upright lines, nearly straight ones, and a single point.
  const Point directions[] = {{37, 5},   {5, 37},  {-37, 5},  {-5, 37},  {37, -5}, {5, -37}, {-37, -5},
                              {-5, -37}, {30, 30}, {-30, 30}, {30, -30}, {0, 25},  {25, 0},  {0, -25},
                              {-25, 0},  {1, 40},  {40, 1},   {-40, -1}, {17, 11}, {0, 0}};
  for (auto [ex, ey] : directions) {
    for (int style : {0, 2}) {
      for (int thickness : {1, 3}) {
        SetLineStyle(static_cast<uint16_t>(style), 0, static_cast<uint16_t>(thickness));
        // Across the left edge (a thick vertical one by its side line), then 100 pixels to the right.
        const int x1 = -ex / 2;
        // With ex = 37 the division gives x1 = -18, so the line runs from -18 to 19 across column
        // 0. With ex = 0 it stands on column 0, and at thickness 3 its left side line falls on
        // column -1.
        Clear();
        Line(static_cast<int16_t>(x1), 240, static_cast<int16_t>(x1 + ex), static_cast<int16_t>(240 + ey));
        const std::set<Point> clipped = PixelsOf(15);
        Clear();
        Line(static_cast<int16_t>(x1 + 100), 240, static_cast<int16_t>(x1 + ex + 100),
             static_cast<int16_t>(240 + ey));
        EXPECT_EQ(clipped, Shifted(PixelsOf(15), -100, 0))
            << "to " << ex << "," << ey << " style " << style << " thickness " << thickness;
      }
    }
  }
}

// At the right and bottom edges (and the left and top ones) a line on the last column or row, or one past it,
// must not take the walk without clipping: a side line there would wrap into the next row, or beyond the
// framebuffer. Each draws what the line moved inwards draws, moved back and cut at the edge.
TEST_F(GraphicsTest, LinesAtTheScreensEdgesAreClippedThere) {
  struct Case {
    LineCase line;
    int dx, dy;  // moves it inwards, wholly onto the screen
  };
  // The upright line on column 639 shows the idea. Moved inwards at thickness 3 it fills columns
  // 538 to 540; moved back these are 638 to 640, and the last is cut, which leaves 2 * 21 = 42
  // pixels.
  const Case at_edges[] = {
      {{639, 100, 639, 120}, -100, 0},    {{638, 100, 639, 140}, -100, 0},    {{630, 100, 640, 100}, -100, 0},
      {{630, 100, 640, 104}, -100, 0},    {{0, 100, 0, 120}, 100, 0},         {{100, 479, 200, 479}, 0, -100},
      {{100, 440, 104, 479}, 0, -100},    {{100, 470, 100, 480}, 0, -100},    {{100, 0, 200, 0}, 0, 100},
      {{600, 470, 639, 479}, -100, -100}, {{630, 440, 639, 479}, -100, -100},
  };
  for (const Case& c : at_edges) {
    const LineCase& l = c.line;
    for (int thickness : {1, 3}) {
      SetLineStyle(0, 0, static_cast<uint16_t>(thickness));
      // Taken after SetLineStyle and before either line, so that the comparison at the end of the
      // loop covers the drawing calls alone.
      const std::vector<uint8_t> beside = BesideTheFramebuffer();
      Clear();
      Line(static_cast<int16_t>(l.x1 + c.dx), static_cast<int16_t>(l.y1 + c.dy),
           static_cast<int16_t>(l.x2 + c.dx), static_cast<int16_t>(l.y2 + c.dy));
      const std::set<Point> inwards = PixelsOf(15);
      Clear();
      Line(static_cast<int16_t>(l.x1), static_cast<int16_t>(l.y1), static_cast<int16_t>(l.x2),
           static_cast<int16_t>(l.y2));
      EXPECT_EQ(PixelsOf(15), Shifted(inwards, -c.dx, -c.dy))
          << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2 << " thickness " << thickness;
      EXPECT_TRUE(BesideTheFramebuffer() == beside) << "written beside the framebuffer";
    }
  }
}

TEST_F(GraphicsTest, LinesFarOffTheScreen) {
  struct Case {
    int16_t x1, y1, x2, y2;
    int pixels;
  };
  // The ends can be 65535 apart, more than a signed 16-bit number holds, so the distances need a
  // wider type than the coordinates. On the diagonal x equals y, which puts (0, 0) to (479, 479)
  // on the screen: 480 pixels.
  const Case cases[] = {{-32768, -32768, 32767, 32767, 480},  // the diagonal through (0, 0)
                        {-32768, 240, 32767, 240, 640},      {320, 32767, 320, -32768, 480},
                        {-32768, -32768, -1, -1, 0},         {640, 0, 32767, 479, 0},
                        {-32768, 32767, 32767, 32767, 0},    {0, -1, 639, -1, 0}};
  for (const Case& c : cases) {
    Clear();
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Count(15), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
  Clear();
  SetLineStyle(0, 0, 3);
  Line(-32768, 0, 32767, 0);
  // At y = 0 the three lines are rows -1, 0 and 1, of which two are visible.
  EXPECT_EQ(Count(15), 2 * 640) << "the row above the screen is clipped";
  EXPECT_EQ(TextRow(1), std::string(80, ' ')) << "nothing written beside the framebuffer";
}

TEST_F(GraphicsTest, PutPixelIsClipped) {
  PutPixel(3, 4, 12);
  EXPECT_EQ(Pixel(3, 4), 12);
  // These include the nearest positions past each edge. Without a check on x, (640, 0) would
  // become the first pixel of the next row; without one on y, (0, 480) would lie past the last
  // row.
  const Point off[] = {{-1, 0}, {640, 0}, {0, 480}, {0, -1}, {-32768, 32767}, {32767, -32768}};
  for (auto [x, y] : off) PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 9);
  EXPECT_EQ(Count(9), 0);
}

class Bar3DTest : public GraphicsTest {
 protected:
  void SetUp() override {
    // The base comes first, because InitGraph resets the attributes and would undo the two calls
    // that follow. Colour 8 then marks the face and colour 4 the outline and edges, so the tests
    // can tell them apart.
    GraphicsTest::SetUp();
    SetFillStyle(1, 8);
    SetColor(4);
  }
};

TEST_F(Bar3DTest, FaceOutlineAndEdges) {
  Bar3D(100, 100, 200, 150, 1, true);
  EXPECT_EQ(Pixel(150, 125), 8);
  EXPECT_EQ(Pixel(101, 101), 8);
  EXPECT_EQ(Pixel(199, 149), 8);
  for (Point p : {Point{100, 100}, Point{150, 100}, Point{200, 100}, Point{200, 125}, Point{200, 150},
                  Point{150, 150}, Point{100, 150}, Point{100, 125}})
    EXPECT_EQ(Pixel(p.first, p.second), 4) << "outline at " << p.first << "," << p.second;
  EXPECT_EQ(Pixel(201, 99), 4) << "the top-right corner moved back";
  EXPECT_EQ(Pixel(201, 125), 4) << "right face";
  EXPECT_EQ(Pixel(150, 99), 4) << "top face";
  EXPECT_EQ(Pixel(101, 99), 4);
  for (Point p : {Point{202, 125}, Point{150, 98}, Point{99, 125}, Point{150, 151}, Point{100, 99}})
    EXPECT_EQ(Pixel(p.first, p.second), 0) << p.first << "," << p.second;
  // The face with its outline is 101 * 51 pixels. At depth 1 the top face adds row 99 from x = 101
  // to 201, 101 pixels, and the right face adds column 201 from y = 100 to 149, 50 pixels.
  EXPECT_EQ(Count(8) + Count(4), 101 * 51 + 101 + 50) << "face, outline and the two one-pixel faces only";
}

TEST_F(Bar3DTest, WithoutTopOnlyTheRightFace) {
  Bar3D(200, 150, 100, 100, 10, false);  // corners in either order
  EXPECT_EQ(Pixel(150, 125), 8);
  // Depth moves the back edges right and up by the same amount. The right edge at x = 200, y = 100
  // to 150, has its back edge at x = 210, y = 90 to 140, and the slanted edges pass halfway
  // through (205, 95) and (205, 145).
  EXPECT_EQ(Pixel(210, 90), 4);
  EXPECT_EQ(Pixel(210, 140), 4);
  EXPECT_EQ(Pixel(205, 145), 4);
  EXPECT_EQ(Pixel(205, 95), 4);
  // These two points would lie on the back edge of the top and on its left slanted edge, which are
  // left out when the last argument is false.
  EXPECT_EQ(Pixel(150, 90), 0);
  EXPECT_EQ(Pixel(105, 95), 0);
}

TEST_F(Bar3DTest, FarOffTheScreen) {
  // With the largest coordinates and depth the outline lies far outside, so the fill alone must
  // cover the whole screen.
  Bar3D(-32768, -32768, 32767, 32767, 65535, true);
  EXPECT_EQ(Count(8), Machine::kWidth * Machine::kHeight);
  Clear();
  // The face ends at x = -10, but the depth of 50 puts the back edge of the right face at x = 40,
  // from y = -40 to 50. Judging the bar by its face alone would lose that edge.
  Bar3D(-100, 10, -10, 100, 50, true);
  EXPECT_EQ(Count(8), 0);
  EXPECT_GT(Count(4), 0) << "the edge reaches onto the screen";
}

// Text: the 8 x 8 glyph, each pixel an s x s block, only the glyph's pixels set.
struct TextCase {
  const char* name;
  uint16_t size;
  uint16_t vertical;  // 2 top, 0 bottom
  int16_t x, y;
  int left, top;  // where the first glyph's cell lands
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

// The parameter comes from WithParamInterface because GraphicsTest is already a testing::Test;
// TestWithParam would bring in a second copy of that base.
class OutTextTest : public GraphicsTest, public testing::WithParamInterface<TextCase> {};

TEST_P(OutTextTest, DrawsOnlyTheGlyphPixels) {
  const TextCase& c = GetParam();
  // A background of 3 shows up any dark pixel that the text call might paint between the strokes,
  // which on a black screen would go unnoticed.
  TheMachine().Frame.fill(3);
  SetTextStyle(0, 0, c.size);
  SetTextJustify(0, c.vertical);
  SetColor(14);
  OutTextXY(c.x, c.y, "A B");
  const int s = c.size;
  int set = 0;
  // The space at index 1 is skipped here and covered by the total count after the loop.
  for (int i : {0, 2}) {
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>("A B"[i]));
    for (int row = 0; row < 8 * s; ++row)
      for (int column = 0; column < 8 * s; ++column) {
        // Dividing by s turns screen pixels back into glyph pixels. At size 2, rows 0 and 1 both
        // read glyph row 0, and columns 4 and 5 both read the bit 0x80 >> 2.
        const bool on = glyph[row / s] & (0x80 >> (column / s));
        set += on;
        ASSERT_EQ(Pixel(c.left + i * 8 * s + column, c.top + row), on ? 14 : 3)
            << "character " << i << " at " << column << "," << row;
      }
  }
  EXPECT_EQ(Count(14), set) << "the space sets nothing, and nothing outside the cells";
  EXPECT_EQ(TextHeight("A B"), 8 * s);
  EXPECT_EQ(TextWidth("A B"), 24 * s);
}

INSTANTIATE_TEST_SUITE_P(Graphics, OutTextTest,
                         testing::Values(TextCase{"TopSize1", 1, 2, 10, 20, 10, 20},
                                         TextCase{"BottomSize1", 1, 0, 10, 20, 10, 13},
                                         TextCase{"CaptionTopSize2", 2, 2, 320, 216, 320, 216},
                                         TextCase{"ReadoutBottomSize2", 2, 0, 320, 469, 320, 454}),
                         [](const testing::TestParamInfo<TextCase>& param) { return param.param.name; });

TEST_F(GraphicsTest, TheBlockFillsItsCell) {
  SetTextStyle(0, 0, 2);
  OutTextXY(400, 100, "\xdb\xdb");
  // Two cells of 16 x 16 make 512 pixels. Neighbouring cells must touch without a gap, because the
  // loop below expects 32 lit columns in a row.
  EXPECT_EQ(Count(15), 2 * 16 * 16);
  for (int y = 100; y < 116; ++y)
    for (int x = 400; x < 432; ++x) ASSERT_EQ(Pixel(x, y), 15);
}

TEST_F(GraphicsTest, TextIsClippedToTheScreen) {
  SetTextStyle(0, 0, 2);
  const std::string text = "\xdbWg\xf8";
  OutTextXY(100, 100, text);
  const std::set<Point> whole = PixelsOf(15);
  // The text is 64 pixels wide and 16 high, so these places cut it at the top left corner, the
  // bottom right corner, the left edge within the third character, and the top right corner.
  const Point places[] = {{-20, -5}, {600, 470}, {-40, 200}, {630, -10}};
  for (auto [x, y] : places) {
    Clear();
    OutTextXY(static_cast<int16_t>(x), static_cast<int16_t>(y), text);
    EXPECT_EQ(PixelsOf(15), Shifted(whole, x - 100, y - 100)) << x << "," << y;
  }
  Clear();
  const std::string long_text(255, '\xdb');
  // At size 2 the text is 255 * 16 = 4080 pixels wide, so from x = 32767 it runs past what 16 bits
  // hold. Bottom-justified at y = -32768, further down, its top row would be -32783, which does
  // not fit either.
  for (Point p :
       {Point{-32768, 0}, Point{32767, 0}, Point{0, -32768}, Point{0, 32767}, Point{-32768, -32768}})
    OutTextXY(static_cast<int16_t>(p.first), static_cast<int16_t>(p.second), long_text);
  SetTextJustify(0, 0);
  OutTextXY(0, -32768, long_text);
  OutTextXY(0, 32767, long_text);
  EXPECT_EQ(Count(15), 0);
}

// The record of the texts drawn, as a host that shows the framebuffer in characters reads it.
class DrawnTextsTest : public GraphicsTest {
 protected:
  static std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    const Machine& m = TheMachine();
    // Only the first DrawnTextCount entries are read, and of each the first Length characters, so
    // neither a terminator nor what lies behind them matters. The result keeps the order of the
    // list.
    for (int i = 0; i < m.DrawnTextCount; ++i) {
      const DrawnText& t = m.DrawnTexts[i];
      texts.push_back(std::to_string(t.Left) + "," + std::to_string(t.Top) + " size " +
                      std::to_string(t.Size) + " colour " + std::to_string(t.Colour) + " \"" +
                      std::string(t.Characters.begin(), t.Characters.begin() + t.Length) + "\"");
    }
    return texts;
  }
};

TEST_F(DrawnTextsTest, WhereInWhichColourAndWhat) {
  SetColor(14);
  OutTextXY(320, 216, " h1(t)=10.0\xf8");
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
  SetColor(15);
  OutTextXY(320, 469, "  t = 0.00E+00 [s]");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"320,216 size 1 colour 14 \" h1(t)=10.0\xf8\"",
                                               "320,454 size 2 colour 15 \"  t = 0.00E+00 [s]\""}));
}

TEST_F(DrawnTextsTest, OnlyTheCharactersWhollyOnTheScreen) {
  struct Case {
    int16_t x, y;
    const char* expected;  // nullptr: no record
  };
  // At x = -10 character A covers -10 to -3 and B covers -2 to 5, so the record starts with C at
  // 6. At x = 561 J would cover 633 to 640, one column too many. A row cut at the top or bottom
  // touches all the characters, so no record is made.
  const Case cases[] = {
      {-10, 0, "6,0 size 1 colour 15 \"CDEFGHIJ\""},      // A off the screen, B cut at its edge
      {560, 0, "560,0 size 1 colour 15 \"ABCDEFGHIJ\""},  // just fits
      {561, 0, "561,0 size 1 colour 15 \"ABCDEFGHI\""},   // J is cut at the right edge
      {-32768, 0, nullptr},
      {640, 0, nullptr},
      {0, -1, nullptr},
      {0, 473, nullptr},
      {0, 472, "0,472 size 1 colour 15 \"ABCDEFGHIJ\""},
  };
  for (const Case& c : cases) {
    // Texts() returns the whole list, so it has to be empty before each case; otherwise the
    // records of earlier cases would be in the comparison.
    ResetGraphics();
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    OutTextXY(c.x, c.y, "ABCDEFGHIJ");
    EXPECT_EQ(Texts(), c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{})
        << c.x << "," << c.y;
  }
  const std::string long_text(255, 'x');
  OutTextXY(0, 100, long_text);
  // The string has 255 characters, but 640 / 8 = 80 of them fit in the row.
  EXPECT_EQ(Texts().back(), "0,100 size 1 colour 15 \"" + std::string(80, 'x') + "\"");
}

// An animation step: the red fields, then the readouts over them, again and again; the warning and its
// eraser. The list stays as long as it was after the first step, the newest last.
TEST_F(DrawnTextsTest, TheSamePlaceAgainReplaces) {
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
  // A step draws four texts at three places, since the eraser lands on the warning. Without
  // replacement three steps would leave twelve records instead of three. The readout overlaps the
  // red field but starts at another x, so both are kept.
  for (int step = 0; step < 3; ++step) {
    SetTextStyle(0, 0, 1);
    OutTextXY(320, 369, " Vettore");
    SetColor(0);
    OutTextXY(320, 369, " \xdb\xdb\xdb\xdb\xdb\xdb\xdb");
    SetTextStyle(0, 0, 2);
    SetColor(4);
    OutTextXY(400, 469, "\xdb\xdb\xdb");
    SetColor(15);
    OutTextXY(320, 469, "  t = " + std::to_string(step));
  }
  EXPECT_EQ(Texts(), (std::vector<std::string>{"320,362 size 1 colour 0 \" \xdb\xdb\xdb\xdb\xdb\xdb\xdb\"",
                                               "400,454 size 2 colour 4 \"\xdb\xdb\xdb\"",
                                               "320,454 size 2 colour 15 \"  t = 2\""}));
}

// Each text drawn is numbered, so that a host tells a text redrawn in a step from one left since before it,
// whether its characters changed or not.
TEST_F(DrawnTextsTest, EachTextDrawnHasANewSerial) {
  const uint32_t before = TheMachine().TextsDrawn;
  OutTextXY(0, 0, "still");
  OutTextXY(0, 100, "again");
  OutTextXY(0, 100, "again");
  // Its cell would cover rows 479 to 486. One row of it is on the screen, yet no character is
  // there in full, so it gets neither a record nor a number.
  OutTextXY(0, 479, "off the screen");
  const Machine& m = TheMachine();
  ASSERT_EQ(m.DrawnTextCount, 2);
  EXPECT_EQ(m.DrawnTexts[0].Serial, before + 1);
  // The repeated text took numbers 2 and 3 after the start, and the record that is left carries
  // the later one.
  EXPECT_EQ(m.DrawnTexts[1].Serial, before + 3);
  EXPECT_EQ(m.TextsDrawn, before + 3) << "a text with nothing on the screen has no number";
}

TEST_F(DrawnTextsTest, CoveredWhollyByABarOrAnImageDropped) {
  OutTextXY(100, 100, "inside");
  OutTextXY(100, 200, "across");
  std::vector<uint8_t> image(ImageSize(0, 0, 99, 99));
  GetImage(0, 0, 99, 99, image.data());
  // The image covers 95 to 194 both ways. The first text, 48 pixels wide and 8 high, lies at x =
  // 100 to 147 and y = 100 to 107, wholly inside; the second starts at y = 200, below it.
  PutImage(95, 95, image.data(), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"100,200 size 1 colour 15 \"across\""}));
  OutTextXY(100, 100, "inside");
  // The bar ends at x = 140, or 141 with its depth, and the text runs on to 147. What is still
  // partly visible keeps its record.
  Bar3D(90, 190, 140, 220, 1, true);  // half of "across"
  EXPECT_EQ(Texts().size(), 2u);
  // The bottom edge at 107 is the last row of the text's cell, the tightest bar that still counts
  // as covering it.
  Bar3D(90, 90, 149, 107, 1, true);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"100,200 size 1 colour 15 \"across\""}));
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(Texts(), std::vector<std::string>{}) << "a fresh start";
}

TEST_F(DrawnTextsTest, WhenFullTheOldestGoes) {
  // The last text drawn is number 36, so the list holds 32 and the first five of the 37 are gone.
  // Each text has a row of its own, because one drawn at the same place would replace instead of
  // adding.
  for (int i = 0; i < Machine::kMaxDrawnTexts + 5; ++i)
    OutTextXY(0, static_cast<int16_t>(i * 8), std::to_string(i));
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), size_t{Machine::kMaxDrawnTexts});
  EXPECT_EQ(texts.front(), "0,40 size 1 colour 15 \"5\"");
  EXPECT_EQ(texts.back(), "0,288 size 1 colour 15 \"36\"");
}

TEST_F(GraphicsTest, ImageSizes) {
  // Four bytes of header, then two pixels to a byte with each row rounded up to whole bytes. From
  // 0 to 320 is 321 pixels, thus 161 bytes, and from 216 to 479 is 264 rows: 42508 bytes in all.
  EXPECT_EQ(ImageSize(0, 216, 320, 479), 4 + 161 * 264) << "the vector diagram";
  EXPECT_EQ(ImageSize(0, 0, 0, 0), 5);
  EXPECT_EQ(ImageSize(0, 0, 1, 0), 5);
  // Corners may be given in either order: 4 pixels by 3 rows is 2 bytes a row, 10 bytes with the
  // header.
  EXPECT_EQ(ImageSize(3, 2, 0, 0), 4 + 2 * 3);
  EXPECT_EQ(ImageSize(-10, -10, 309, 189), 4 + 160 * 200) << "off the screen counts too";
  EXPECT_EQ(GraphResult(), 0);
}

// A pattern of every colour, so that each nibble of the image matters.
void Scribble(int left, int top, int right, int bottom, int seed) {
  // The factor 7 is odd, so any 16 neighbouring pixels of a row hold all 16 colours. The seed
  // shifts the pattern, so two seeds that differ modulo 16 differ in every pixel.
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (x >= 0 && x < Machine::kWidth && y >= 0 && y < Machine::kHeight)
        TheMachine().Pixel(x, y) = static_cast<uint8_t>((x * 7 + y * 13 + seed) % 16);
}

TEST_F(GraphicsTest, PutImageRestoresTheRectangleExactly) {
  Scribble(0, 0, 639, 479, 0);
  const std::vector<uint8_t> saved(TheMachine().Frame.begin(), TheMachine().Frame.end());
  std::vector<uint8_t> image(ImageSize(0, 216, 320, 479));
  GetImage(0, 216, 320, 479, image.data());
  // Spoils the image's rectangle and a margin around it; the next two calls put back everything
  // outside the rectangle. The paste must then repair the inside, and any pixel that it set
  // outside would show in the comparison.
  Scribble(0, 200, 340, 479, 5);
  Scribble(0, 0, 639, 215, 0);
  Scribble(321, 216, 639, 479, 0);
  PutImage(0, 216, image.data(), 0);
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), TheMachine().Frame.begin()));
  PutImage(0, 216, image.data(), 0);
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), TheMachine().Frame.begin()))
      << "pasting again changes nothing";
}

TEST_F(GraphicsTest, ImagesMoveAndClip) {
  Scribble(10, 20, 14, 22, 0);  // 5 x 3, an odd width
  std::vector<uint8_t> image(ImageSize(14, 22, 10, 20));
  // Five pixels take three bytes, the last of them half used, and there are three rows.
  ASSERT_EQ(image.size(), 4u + 3 * 3);
  GetImage(14, 22, 10, 20, image.data());
  // None of the three places overlaps the source at (10, 20), so it can still serve as the
  // expectation after each paste. At (637, 478) three columns and two rows are visible, and at
  // (-3, -1) the last two columns and rows.
  for (Point at : {Point{100, 100}, Point{637, 478}, Point{-3, -1}}) {
    PutImage(static_cast<int16_t>(at.first), static_cast<int16_t>(at.second), image.data(), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const int px = at.first + x, py = at.second + y;
        if (px < 0 || px >= Machine::kWidth || py < 0 || py >= Machine::kHeight) continue;
        EXPECT_EQ(Pixel(px, py), Pixel(10 + x, 20 + y))
            << at.first << "," << at.second << " +" << x << "," << y;
      }
  }
  Clear();
  Scribble(0, 0, 2, 2, 1);
  // The rectangle is 5 x 5, and its first two rows and columns lie off the screen. Screen pixel
  // (0, 0) is therefore column 2, row 2 of the image and appears at (12, 12) after the paste at
  // (10, 10).
  std::vector<uint8_t> corner(ImageSize(-2, -2, 2, 2));
  GetImage(-2, -2, 2, 2, corner.data());
  // Colour 9 shows that the saved zeros are really written, not skipped as if they were
  // transparent.
  TheMachine().Frame.fill(9);
  PutImage(10, 10, corner.data(), 0);
  EXPECT_EQ(Pixel(10, 10), 0) << "a pixel off the screen is saved as 0";
  EXPECT_EQ(Pixel(12, 12), (0 * 7 + 0 * 13 + 1) % 16);
  EXPECT_EQ(Pixel(14, 14), (2 * 7 + 2 * 13 + 1) % 16);
}

// The paste as the images' format defines it, pixel by pixel: what PutImage must leave on the screen however
// little of it it rewrites.
void PlainPaste(int x, int y, const std::vector<uint8_t>& image) {
  // Width and height come first, each with its low byte first: 321 is stored as 0x41, 0x01.
  const int width = image[0] | image[1] << 8, height = image[2] | image[3] << 8;
  const int row_bytes = (width + 1) / 2;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const int px = x + column, py = y + row;
      if (px < 0 || px >= Machine::kWidth || py < 0 || py >= Machine::kHeight) continue;
      const uint8_t pair = image[4 + static_cast<size_t>(row) * row_bytes + column / 2];
      // The left pixel of a pair is in the high four bits. In a row of odd width the low four bits
      // of the last byte are padding, and the loop never reaches them.
      TheMachine().Pixel(px, py) = column % 2 == 0 ? pair >> 4 : pair & 0x0F;
    }
}

// What a program may do between two pastes, run once with PutImage and once with the plain paste in its
// place: the screens must be the same after every paste. Images: the vector diagram's rectangle (a) and one
// of odd width (b), both of a screen in every colour.
class PasteAgainTest : public GraphicsTest {
 protected:
  using Paste = void (*)(int x, int y, const std::vector<uint8_t>& image);
  // Handed to the steps by reference, so that a sequence can change an image between two pastes.
  struct Images {
    std::vector<uint8_t> a, b;
  };
  using Steps = void (*)(Paste paste, Images& images);

  // Gives PutImage the same signature as PlainPaste, so that Run can swap one for the other. Mode
  // 0 is a plain copy.
  static void KernelPaste(int x, int y, const std::vector<uint8_t>& image) {
    PutImage(static_cast<int16_t>(x), static_cast<int16_t>(y), image.data(), 0);
  }

  // The screens after each paste of the steps, on a fresh start.
  static std::vector<std::vector<uint8_t>> Run(Steps steps, bool plain) {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    Scribble(0, 0, 639, 479, 3);
    Images images;
    images.a.resize(ImageSize(0, 216, 320, 479));
    GetImage(0, 216, 320, 479, images.a.data());
    images.b.resize(ImageSize(101, 17, 231, 99));
    GetImage(101, 17, 231, 99, images.b.data());
    // This pattern differs from the one in the images, so the first paste changes the screen. It
    // is written straight into the frame instead of through a drawing call, which is why it stands
    // before the first paste and not between two.
    Scribble(0, 0, 639, 479, 11);  // before any paste, as a program draws its scene
    // The lambda below must turn into a plain function pointer and so cannot capture anything;
    // static variables are reachable without a capture. Because they outlive the call, the list is
    // cleared for each run, and the caller gets a copy.
    static std::vector<std::vector<uint8_t>> screens;
    screens.clear();
    static Paste pasting;
    pasting = plain ? &PlainPaste : &KernelPaste;
    steps(
        [](int x, int y, const std::vector<uint8_t>& image) {
          pasting(x, y, image);
          screens.emplace_back(TheMachine().Frame.begin(), TheMachine().Frame.end());
        },
        images);
    return screens;
  }

  static void Check(const char* name, Steps steps) {
    // Both runs start from InitGraph and the same patterns, so any difference comes from the
    // paste. The first result is a copy, which the second run cannot overwrite although both fill
    // the same static list.
    const std::vector<std::vector<uint8_t>> plain = Run(steps, true), kernel = Run(steps, false);
    ASSERT_EQ(plain.size(), kernel.size()) << name;
    for (size_t i = 0; i < plain.size(); ++i) {
      size_t differ = 0;
      // Differences are counted first and reported once for each paste, since a single failed
      // paste could otherwise produce thousands of messages.
      for (size_t p = 0; p < plain[i].size(); ++p) differ += plain[i][p] != kernel[i][p];
      EXPECT_EQ(differ, 0u) << name << ": pixels that differ after paste " << i + 1;
    }
  }

  // Thick vectors from the diagram's centre in every direction, as a step draws them, in colour c.
  static void Vectors(int c) {
    // Colour and the thick solid style stay set afterwards, so steps that draw other lines choose
    // their own style first.
    SetColor(static_cast<uint16_t>(c));
    SetLineStyle(0, 0, 3);
    const Point ends[] = {{290, 350}, {160, 230}, {30, 470},  {300, 470},
                          {20, 230},  {200, 340}, {161, 478}, {128, 478}};
    for (auto [x, y] : ends) Line(160, 348, static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
};

TEST_F(PasteAgainTest, TheSameScreenAsThePlainPaste) {
  struct Case {
    const char* name;
    Steps steps;
  };
  // The first paste of a case establishes the image on the screen, the drawing damages it, and a
  // later paste has to repair exactly that. What was drawn outside the rectangle, columns 0 to 320
  // and rows 216 to 479, has to stay.
  const Case cases[] = {
      {"nothing drawn between", [](Paste paste, Images& i) { paste(0, 216, i.a), paste(0, 216, i.a); }},
      {"an animation's steps",
       [](Paste paste, Images& i) {
         for (int step = 0; step < 4; ++step) {
           paste(0, 216, i.a);
           Vectors(step + 1);
           SetTextStyle(0, 0, 2);
           // The text begins on column 320, the last one of the image, so the paste must remove
           // its first column and keep the rest. The pixel on row 100 lies above the image and has
           // to survive all the pastes.
           OutTextXY(320, 400, "  t = 1.2E-03 [s]");
           PutPixel(static_cast<int16_t>(step), 100, 14);
         }
         paste(0, 216, i.a);
       }},
      {"thin and dashed lines, clipped ones",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         SetLineStyle(2, 0, 1);
         Line(0, 216, 320, 479);
         SetLineStyle(2, 0, 3);
         Line(-40, 300, 700, 260);
         SetLineStyle(0, 0, 3);
         // This line fills columns 319 to 321, and the next one rows 478 to 480: partly inside the
         // image, partly beside it or off the screen.
         Line(320, 479, 320, 216);
         Line(0, 479, 330, 479);
         Line(-3, 250, 1, 480);
         paste(0, 216, i.a);
       }},
      {"texts across its edges and the screen's",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         SetTextStyle(0, 0, 2);
         OutTextXY(300, 420, "\xdb\xdbreadout");
         OutTextXY(-7, 210, "cut");
         SetTextJustify(0, 0);
         OutTextXY(100, 485, "below");
         SetTextStyle(0, 0, 1);
         // At size 1 the three blanks cover x = 315 to 338, and the visible character starts at
         // 339, right of the image. The text after it covers rows 210 to 217, of which the last
         // two are inside.
         OutTextXY(315, 300, "   x");
         OutTextXY(1, 217, "A");
         paste(0, 216, i.a);
       }},
      {"bars and pixels",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         SetFillStyle(1, 5);
         Bar3D(250, 200, 400, 260, 12, true);
         Bar3D(-10, 470, 5, 490, 0, false);
         // These are opposite corners of the image, where a damaged area that is one pixel too
         // small would show.
         PutPixel(320, 479, 1);
         PutPixel(0, 216, 2);
         paste(0, 216, i.a);
       }},
      {"moved, clipped at every edge, and back",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         Vectors(14);
         // A shift by one pixel changes which screen columns share a byte of the image. Pasting at
         // -6 starts with column 6, the high half of a byte, and pasting at -7, further down, with
         // column 7, the low half.
         paste(1, 216, i.a);
         Vectors(5);
         paste(1, 216, i.a);
         paste(-6, 300, i.a);
         Vectors(6);
         paste(-6, 300, i.a);
         paste(0, 215, i.a);
         Vectors(2);
         paste(-7, 300, i.a);
         paste(-7, 300, i.a);
         Vectors(4);
         paste(-7, 300, i.a);
         paste(500, 400, i.a);
         Vectors(9);
         paste(500, 400, i.a);
         paste(200, -100, i.a);
         paste(0, 216, i.a);
       }},
      {"another image, then the first",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         // The second image is 131 x 83 and covers part of the first. Going back to the first must
         // therefore restore what the smaller one covered, as well as the vectors drawn outside
         // it.
         paste(0, 216, i.b);
         Vectors(7);
         paste(0, 216, i.b);
         paste(0, 216, i.a);
         paste(130, 300, i.b);
         paste(0, 216, i.a);
       }},
      {"the same bytes in another buffer, and changed in the same one",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         Vectors(12);
         // Equal bytes at another address must give the same screen, and so must changed bytes at
         // the old address, so an image cannot be recognised by its pointer alone.
         const std::vector<uint8_t> copy = i.a;
         paste(0, 216, copy);
         // Row 100 at 161 bytes a row, byte 80: the high half is column 160, so one pixel changes,
         // the one shown at (160, 316).
         i.a[4 + 100 * 161 + 80] ^= 0x10;
         paste(0, 216, i.a);
         i.a[4] ^= 0x01;
         i.a[i.a.size() - 1] ^= 0x50;  // the padding nibble and the last pixel
         paste(0, 216, i.a);
       }},
      {"saved again after drawing",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         Vectors(10);
         // The buffer now holds the vectors in colour 10. The next paste must show them again
         // where colour 11 was drawn over them.
         GetImage(0, 216, 320, 479, i.a.data());
         Vectors(11);
         paste(0, 216, i.a);
       }},
      {"a refused paste and a fresh start between",
       [](Paste paste, Images& i) {
         paste(0, 216, i.a);
         Vectors(13);
         // Called directly and not through paste, since mode 1 is refused in both runs and leaves
         // the screen as it was.
         PutImage(0, 216, i.a.data(), 1);
         paste(0, 216, i.a);
         int16_t driver = 0, mode = 0;
         // The start blanks the screen, so the paste after it has to write the whole image,
         // although the same one was pasted at that place before.
         InitGraph(driver, mode, "");
         paste(0, 216, i.a);
       }},
  };
  for (const Case& c : cases) Check(c.name, c.steps);
}

// A long run of what a program may draw, the two images pasted now and then at a few places, the same
// screen as the plain paste after each.
TEST_F(PasteAgainTest, ALongRunOfDrawingAndPastes) {
  Check("drawing at random", [](Paste paste, Images& images) {
    // The fixed start value gives both runs the same sequence, without which their screens could
    // not be compared. Unsigned arithmetic wraps without undefined behaviour, and the shift by 8
    // drops the low bits, which repeat after few steps in a generator of this kind.
    uint32_t state = 12345;
    auto next = [&state](int n) {
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    };
    // The first place is listed three times, so about half of the pastes go there and often repeat
    // the one before, with drawing in between.
    const Point places[] = {{0, 216}, {0, 216}, {0, 216}, {1, 216}, {-5, 430}, {400, 0}};
    for (int i = 0; i < 400; ++i) {
      SetColor(static_cast<uint16_t>(next(16)));
      switch (next(6)) {
        case 0: {
          SetLineStyle(next(4) == 0 ? 2 : 0, 0, next(2) == 0 ? 1 : 3);
          // Ends range from -30 to 669 across and from -30 to 509 down, so a share of the lines
          // crosses an edge.
          Line(static_cast<int16_t>(next(700) - 30), static_cast<int16_t>(next(540) - 30),
               static_cast<int16_t>(next(700) - 30), static_cast<int16_t>(next(540) - 30));
          break;
        }
        case 1:
          SetTextStyle(0, 0, static_cast<uint16_t>(1 + next(2)));
          OutTextXY(static_cast<int16_t>(next(660) - 10), static_cast<int16_t>(next(500) - 10), " 1.5E+00 x");
          break;
        case 2:
          PutPixel(static_cast<int16_t>(next(640)), static_cast<int16_t>(next(480)),
                   static_cast<uint16_t>(next(16)));
          break;
        case 3:
          Bar3D(static_cast<int16_t>(next(640)), static_cast<int16_t>(next(480)),
                static_cast<int16_t>(next(640)), static_cast<int16_t>(next(480)),
                static_cast<uint16_t>(next(3)), next(2) == 0);
          break;
        // Takes the values 4 and 5, so about one step in three is a paste, and one paste in five
        // uses the second image.
        default: {
          const Point at = places[next(6)];
          paste(at.first, at.second, next(5) == 0 ? images.b : images.a);
        }
      }
    }
  });
}

TEST_F(GraphicsTest, AnImageTooBigForSixteenBitsIsEmpty) {
  // The full screen would need 4 + 320 * 480 = 153604 bytes, more than 16 bits can hold, so the
  // size is that of the header alone.
  EXPECT_EQ(ImageSize(0, 0, 639, 479), 4);
  EXPECT_EQ(GraphResult(), -11);
  Scribble(0, 0, 639, 479, 0);
  const std::vector<uint8_t> before(TheMachine().Frame.begin(), TheMachine().Frame.end());
  auto image = std::make_unique<uint8_t[]>(4);  // what ImageSize asked for: a sanitizer sees any overrun
  // Reading the result above cleared it, so the -11 checked next belongs to this call. It may
  // write four bytes at most, and they must describe an image that PutImage draws as nothing.
  GetImage(-32768, -32768, 32767, 32767, image.get());
  EXPECT_EQ(GraphResult(), -11);
  PutImage(0, 0, image.get(), 0);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), TheMachine().Frame.begin()));
}

TEST_F(GraphicsTest, RefusedValuesChangeNothing) {
  struct Call {
    const char* name;
    void (*call)();
    int16_t result;
  };
  const Call calls[] = {
      {"dotted line", [] { SetLineStyle(1, 0, 1); }, -11},
      {"thickness 2", [] { SetLineStyle(0, 0, 2); }, -11},
      {"hatched fill", [] { SetFillStyle(2, 8); }, -11},
      {"fill colour 16", [] { SetFillStyle(1, 16); }, -11},
      {"colour 16", [] { SetColor(16); }, -11},
      {"pixel colour 16", [] { PutPixel(1, 1, 16); }, -11},
      {"stroked font", [] { SetTextStyle(1, 0, 1); }, -8},
      {"vertical text", [] { SetTextStyle(0, 1, 1); }, -11},
      {"size 0", [] { SetTextStyle(0, 0, 0); }, -11},
      {"size 11", [] { SetTextStyle(0, 0, 11); }, -11},
      {"centred text", [] { SetTextJustify(1, 2); }, -11},
      {"vertically centred text", [] { SetTextJustify(0, 1); }, -11},
      {"exclusive-or put",
       [] {
         // One pixel wide and one high, in colour 15: had the refused call drawn it, the count of
         // black pixels after the loop would be one short.
         uint8_t image[5] = {1, 0, 1, 0, 0xF0};
         PutImage(0, 0, image, 1);
       },
       -11},
  };
  for (const Call& c : calls) {
    c.call();
    EXPECT_EQ(GraphResult(), c.result) << c.name;
    EXPECT_EQ(GraphResult(), 0) << "reading the result clears it";
  }
  EXPECT_EQ(Count(0), Machine::kWidth * Machine::kHeight);
  // Fill and outline share colour 15 and the depth is 0, so the bar is a plain square of 11 x 11 =
  // 121 pixels.
  Bar3D(10, 10, 20, 20, 0, false);
  EXPECT_EQ(Count(15), 11 * 11) << "fill and colour as they were: 15";
  Clear();
  // Had the text become bottom-justified, just the last row of the block would be on the screen at
  // y = 0, 8 pixels instead of 64.
  OutTextXY(0, 0, "\xdb");
  EXPECT_EQ(Count(15), 64) << "text size 1, top-justified, as it was";
  Clear();
  Line(0, 0, 100, 0);
  EXPECT_EQ(Count(15), 101) << "solid thin lines as they were";
}

}  // namespace
}  // namespace vorti
