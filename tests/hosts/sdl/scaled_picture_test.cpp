// The picture scaled by the CPU: against the two passes that it stands for (nearest neighbour up by whole
// factors, then linearly down, worked out here in floating point), and drawn again where it changed exactly
// as it would be drawn afresh, every changed pixel in a rectangle that Update gives.
#include "hosts/sdl/scaled_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace vorti {
namespace {

constexpr int kWidth = Machine::kWidth;

struct Plan {
  int Width, Height, Rows, FactorX, FactorY;
  bool Linear;
};
std::string Name(const Plan& p) {
  return std::to_string(p.Width) + "x" + std::to_string(p.Height) + " from 640x" + std::to_string(p.Rows) +
         (p.Linear ? " by " + std::to_string(p.FactorX) + "," + std::to_string(p.FactorY) + " then down"
                   : " nearest");
}

std::vector<uint8_t> RandomIndices(int rows, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> indices(static_cast<size_t>(kWidth) * rows);
  for (uint8_t& i : indices) i = static_cast<uint8_t>(random() % 16);
  return indices;
}

// Along one axis: what the enlarged picture's position at the centre of the output's pixel o takes from the
// source, as (pixel, weight) pairs.
std::vector<std::pair<int, double>> Sample(int o, int size, int source, int factor, bool linear) {
  if (!linear) return {{static_cast<int>(std::floor((o + 0.5) * source / size)), 1.0}};
  const int enlarged = source * factor;
  const double t = std::clamp((o + 0.5) * enlarged / size - 0.5, 0.0, enlarged - 1.0);
  const int e = static_cast<int>(std::floor(t));
  const double beyond = t - e;
  return {{e / factor, 1 - beyond}, {std::min(e + 1, enlarged - 1) / factor, beyond}};
}

uint32_t Reference(const std::vector<uint8_t>& indices, const Plan& p, int x, int y) {
  double rgb[3] = {0, 0, 0};
  for (const auto& [sy, wy] : Sample(y, p.Height, p.Rows, p.FactorY, p.Linear)) {
    for (const auto& [sx, wx] : Sample(x, p.Width, kWidth, p.FactorX, p.Linear)) {
      const uint32_t colour = kPalette[indices[static_cast<size_t>(sy) * kWidth + sx]];
      for (int c = 0; c < 3; ++c) rgb[c] += wx * wy * ((colour >> (16 - 8 * c)) & 0xFF);
    }
  }
  uint32_t out = 0;
  for (const double v : rgb) out = out << 8 | static_cast<uint32_t>(std::lround(v));
  return out;
}

// The largest difference in a channel between two 0xRRGGBB colours.
int Deviation(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most,
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

// All of the place, drawn afresh.
std::vector<uint32_t> DrawAll(ScaledPicture& picture, const std::vector<uint8_t>& indices) {
  std::vector<uint32_t> pixels(static_cast<size_t>(picture.Width()) * picture.Height(), 0);
  picture.Draw(indices, {0, 0, picture.Width(), picture.Height()}, pixels.data(),
               static_cast<size_t>(picture.Width()));
  return pixels;
}

const Plan kPlans[] = {
    {1024, 768, 480, 2, 2, true},   // a 1366 x 768 screen
    {1024, 768, 400, 2, 2, true},   // its text screen
    {1440, 1080, 480, 3, 3, true},  // 1920 x 1080
    {641, 480, 480, 2, 1, true},    // down across only
    {640, 480, 400, 1, 2, true},    // the text screen at 1x
    {320, 240, 480, 1, 1, true},    // smaller than the picture
    {1280, 960, 480, 2, 2, false},  // whole factors
    {1280, 960, 400, 2, 2, false},  // the text screen's rows stretched, by whole factors across
    {400, 300, 480, 1, 1, false},
};

TEST(ScaledPictureTest, IsTheEnlargedPictureScaledDown) {
  for (const Plan& p : kPlans) {
    const std::vector<uint8_t> indices = RandomIndices(p.Rows, 1);
    ScaledPicture picture;
    picture.Plan(p.Width, p.Height, p.Rows, p.FactorX, p.FactorY, p.Linear);
    const std::vector<PictureArea> changed = picture.Update(indices);
    ASSERT_EQ(changed.size(), 1u) << Name(p);
    EXPECT_EQ(changed[0].X, 0) << Name(p);
    EXPECT_EQ(changed[0].Y, 0) << Name(p);
    EXPECT_EQ(changed[0].Width, p.Width) << Name(p);
    EXPECT_EQ(changed[0].Height, p.Height) << Name(p);
    const std::vector<uint32_t> pixels = DrawAll(picture, indices);
    int most = 0;
    long opaque = 0;
    for (int y = 0; y < p.Height; ++y) {
      for (int x = 0; x < p.Width; ++x) {
        const uint32_t pixel = pixels[static_cast<size_t>(y) * p.Width + x];
        opaque += pixel >> 24 == 0xFF;
        most = std::max(most, Deviation(pixel & 0xFFFFFF, Reference(indices, p, x, y)));
      }
    }
    EXPECT_EQ(opaque, long{p.Width} * p.Height) << Name(p);
    // Weights in 256ths, and a mix of four in two steps: a unit of rounding at most.
    EXPECT_LE(most, p.Linear ? 1 : 0) << Name(p);
  }
}

// Changes as the animation makes them, and at the picture's edges and corners: rectangles repainted
// (inclusive), each pixel in another colour.
struct Change {
  const char* Name;
  std::vector<PictureArea> Painted;
  size_t Rectangles = 0;  // how many are reported, where it is certain
};
const Change kChanges[] = {
    {"OnePixel", {{320, 240, 1, 1}}, 1},          {"TopLeftCorner", {{0, 0, 1, 1}}, 1},
    {"BottomRightCorner", {{639, 399, 1, 1}}, 1}, {"ALineAcross", {{0, 100, 640, 1}}, 1},
    {"AColumnDown", {{17, 0, 1, 400}}},           {"TheVectorDiagram", {{0, 216, 321, 184}}},
    {"AcrossTwoStrips", {{100, 15, 40, 2}}, 2},   {"FarApartInAStrip", {{8, 50, 1, 1}, {600, 52, 1, 1}}, 2},
};

TEST(ScaledPictureTest, DrawsWhereThePictureChangedAsIfAfresh) {
  for (const Plan& p : {kPlans[0], kPlans[1], kPlans[5], kPlans[6]}) {
    std::vector<uint8_t> indices = RandomIndices(p.Rows, 2);
    ScaledPicture picture;
    picture.Plan(p.Width, p.Height, p.Rows, p.FactorX, p.FactorY, p.Linear);
    picture.Update(indices);
    // What a window shows, drawn again in the rectangles that Update gives.
    std::vector<uint32_t> shown = DrawAll(picture, indices);
    EXPECT_TRUE(picture.Update(indices).empty()) << Name(p) << ": nothing changed";
    std::mt19937 random(3);
    for (const Change& change : kChanges) {
      const std::vector<uint32_t> before = shown;
      for (const PictureArea& r : change.Painted) {
        for (int y = r.Y; y < std::min(r.Y + r.Height, p.Rows); ++y) {
          for (int x = r.X; x < r.X + r.Width; ++x) {
            indices[static_cast<size_t>(y) * kWidth + x] ^= static_cast<uint8_t>(1 + random() % 15);
          }
        }
      }
      const std::vector<PictureArea> changed = picture.Update(indices);
      for (const PictureArea& r : changed)
        picture.Draw(indices, r, shown.data() + static_cast<size_t>(r.Y) * p.Width + r.X,
                     static_cast<size_t>(p.Width));
      const std::vector<uint32_t> afresh = DrawAll(picture, indices);
      long wrong = 0;
      long outside = 0;
      long covered = 0;
      for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
          const size_t at = static_cast<size_t>(y) * p.Width + x;
          wrong += shown[at] != afresh[at];
          const bool in = std::any_of(changed.begin(), changed.end(), [&](const PictureArea& r) {
            return x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
          });
          covered += in;
          outside += !in && afresh[at] != before[at];
        }
      }
      const std::string name = Name(p) + ", " + change.Name;
      EXPECT_EQ(wrong, 0) << name;
      EXPECT_EQ(outside, 0) << name << ": changed pixels outside the rectangles reported";
      if (change.Rectangles != 0) {
        EXPECT_EQ(changed.size(), change.Rectangles) << name;
      }
      // Only around the change: within 16 of the picture's pixels of a painted one.
      double near = 0;
      for (const PictureArea& r : change.Painted)
        near += ((r.Width + 32.0) * p.Width / kWidth + 2) * ((r.Height + 32.0) * p.Height / p.Rows + 2);
      EXPECT_LE(static_cast<double>(covered), near) << name;
    }
  }
}

TEST(ScaledPictureTest, ANewPlanDrawsEverythingAgain) {
  const std::vector<uint8_t> text = RandomIndices(400, 4);
  ScaledPicture picture;
  picture.Plan(1024, 768, 400, 2, 2, true);
  picture.Update(text);
  picture.Plan(1024, 768, 400, 2, 2, true);  // the same: nothing to draw
  EXPECT_TRUE(picture.Update(text).empty());
  // The graphics in the same place: the same first 400 rows, all of it drawn again.
  std::vector<uint8_t> graphics = RandomIndices(480, 4);
  picture.Plan(1024, 768, 480, 2, 2, true);
  ASSERT_EQ(picture.Update(graphics).size(), 1u);
  picture.Forget();
  EXPECT_EQ(picture.Update(graphics).size(), 1u);
  // No place at all: nothing to draw, and nothing read.
  picture.Plan(0, 0, 480, 1, 1, true);
  EXPECT_TRUE(picture.Update(graphics).empty());
  EXPECT_EQ(picture.Width(), 0);
}

}  // namespace
}  // namespace vorti
