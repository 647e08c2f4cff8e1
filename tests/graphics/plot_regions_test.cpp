#include "graphics/plot_regions.h"

#include <gtest/gtest.h>

#include "core/state.h"
#include "field/field_model.h"

namespace vorti {
namespace {

struct Rectangle {
  int16_t left, right, top, bottom;
};

void ExpectPixels(const PlotRegion& r, Rectangle expected) {
  EXPECT_EQ(r.Left, expected.left);
  EXPECT_EQ(r.Right, expected.right);
  EXPECT_EQ(r.Top, expected.top);
  EXPECT_EQ(r.Bottom, expected.bottom);
}

struct Screen {
  int16_t max_x, max_y;
  Rectangle vector, time;
};

// round(639 * 0.5) = round(319.5) = 320: halves go away from zero.
constexpr Screen kScreens[] = {
    {639, 479, {0, 320, 216, 479}, {0, 639, 0, 211}},
    {639, 349, {0, 320, 157, 349}, {0, 639, 0, 154}},
    {639, 199, {0, 320, 90, 199}, {0, 639, 0, 88}},
    {719, 347, {0, 360, 156, 347}, {0, 719, 0, 153}},
};

class PlotRegionsTest : public testing::Test {
 protected:
  void SetUp() override { StartUp(); }

  // The regions of a graphics phase, as the static scene builds them.
  static void BuildRegions(int16_t max_x, int16_t max_y, Real field_scale, Real period_scale) {
    State.FieldScale = field_scale;
    State.PeriodScale = period_scale;
    SetRegionPixels(max_x, max_y);
    SetVectorWindow();
    SetTimeWindow();
  }
};

TEST_F(PlotRegionsTest, RectanglesFollowTheScreenSize) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(testing::Message() << s.max_x << " x " << s.max_y);
    SetRegionPixels(s.max_x, s.max_y);
    ExpectPixels(State.VectorRegion, s.vector);
    ExpectPixels(State.TimeRegion, s.time);
  }
}

struct MappedValue {
  long double world;
  int16_t pixel;
};

TEST_F(PlotRegionsTest, VectorRegionMapping) {
  BuildRegions(639, 479, Real(100), Real(1));
  UseRegion(State.VectorRegion);
  const MappedValue xs[] = {{0, 160}, {-200, 0}, {200, 320}, {100, 240}};
  // 0 maps to 347.5, which rounds away from zero.
  const MappedValue ys[] = {{0, 348}, {-200, 479}, {200, 216}};
  for (const auto& c : xs) EXPECT_EQ(MapX(Real::Nearest(c.world)), c.pixel) << "x " << c.world;
  for (const auto& c : ys) EXPECT_EQ(MapY(Real::Nearest(c.world)), c.pixel) << "y " << c.world;
}

TEST_F(PlotRegionsTest, TimeRegionMapping) {
  BuildRegions(639, 479, Real(100), Real(1));
  UseRegion(State.TimeRegion);
  // Nothing is clipped: 4.01 s and 8 s lie beyond the right edge.
  const MappedValue xs[] = {{0, 34}, {0.01L, 35}, {4, 639}, {4.01L, 641}, {8, 1244}};
  const MappedValue ys[] = {{0, 106}, {200, 0}, {-200, 211}};
  for (const auto& c : xs) EXPECT_EQ(MapX(Real::Nearest(c.world)), c.pixel) << "x " << c.world;
  for (const auto& c : ys) EXPECT_EQ(MapY(Real::Nearest(c.world)), c.pixel) << "y " << c.world;
}

// These values lie within rounding noise of a half pixel, where dividing first, or scaling the quotient,
// would go to the other neighbour.
TEST_F(PlotRegionsTest, MappingMultipliesBeforeItDivides) {
  BuildRegions(639, 479, Real(100), Real(1));
  UseRegion(State.TimeRegion);
  EXPECT_EQ(MapX(Real::FromExactDouble(-0x1.1df53a44d2p-3)), 12);
  UseRegion(State.VectorRegion);
  EXPECT_EQ(MapY(Real::FromExactDouble(-0x1.14ce5b7f8p+7)), 439);
}

TEST_F(PlotRegionsTest, MappingReadsOnlyTheRegionInForce) {
  BuildRegions(639, 479, Real(100), Real(1));
  UseRegion(State.VectorRegion);
  const PlotRegion vector = State.VectorRegion;
  // Changing the source afterwards does not reach the copy in force.
  State.VectorRegion = State.TimeRegion;
  EXPECT_EQ(MapX(Real()), 160);
  EXPECT_EQ(MapY(Real()), 348);
  UseRegion(State.TimeRegion);
  EXPECT_EQ(MapX(Real()), 34);
  EXPECT_EQ(MapY(Real()), 106);
  State.VectorRegion = vector;
}

TEST_F(PlotRegionsTest, WindowEndsMapToTheEdges) {
  const long double scales[][2] = {{100, 1}, {20, 0.04L}, {1e-6L, 1e6L}, {12345.678L, 0.0033L}};
  for (const Screen& s : kScreens) {
    for (const auto& scale : scales) {
      SCOPED_TRACE(testing::Message()
                   << s.max_x << " x " << s.max_y << ", scales " << scale[0] << " " << scale[1]);
      BuildRegions(s.max_x, s.max_y, Real::Nearest(scale[0]), Real::Nearest(scale[1]));
      for (const PlotRegion* r : {&State.VectorRegion, &State.TimeRegion}) {
        UseRegion(*r);
        EXPECT_EQ(MapX(r->XMin), r->Left);
        EXPECT_EQ(MapX(r->XMax), r->Right);
        EXPECT_EQ(MapY(r->YMin), r->Bottom);
        EXPECT_EQ(MapY(r->YMax), r->Top);
      }
      // The vector diagram's window is a square centred on the origin.
      EXPECT_EQ(State.VectorRegion.XMin, -State.VectorRegion.XMax);
      EXPECT_EQ(State.VectorRegion.YMin, -State.VectorRegion.YMax);
      EXPECT_EQ(State.VectorRegion.XMax, State.VectorRegion.YMax);
    }
  }
}

TEST_F(PlotRegionsTest, FarTimesWrapToSixteenBits) {
  BuildRegions(639, 479, Real(100), Real(1));
  UseRegion(State.TimeRegion);
  // 327.67 s maps to 49624 and -327.68 s to -49558; both keep only their low 16 bits.
  EXPECT_EQ(MapX(TimeOfStep(32767)), -15912);
  EXPECT_EQ(MapX(TimeOfStep(-32768)), 15978);
}

}  // namespace
}  // namespace vorti
