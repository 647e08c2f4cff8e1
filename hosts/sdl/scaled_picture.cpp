#include "hosts/sdl/scaled_picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/machine.h"

namespace vorti {
namespace {

constexpr int kSourceWidth = Machine::kWidth;

// Changes are looked for in strips of rows, eight columns at a time: the animation changes the vector
// diagram, its readouts and a few points of the time graph, which a single rectangle around them all would
// make most of the screen.
constexpr int kStripRows = 16;
constexpr int kGroup = 8;
constexpr int kGroups = kSourceWidth / kGroup;
// Changed groups this close together are drawn as one rectangle: the gap costs less than another one.
constexpr int kMergeGap = 2;

constexpr std::array<uint32_t, 256> MakeArgb() {
  std::array<uint32_t, 256> argb{};
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | kPalette[i & 0x0F];
  return argb;
}
constexpr std::array<uint32_t, 256> kArgb = MakeArgb();

// a and b mixed, weight 256ths of b: red with blue and green alone, each in a field that its product fits.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t red_blue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
  const uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8 & 0x00FF00u;
  return 0xFF000000u | red_blue | green;
}

}  // namespace

void ScaledPicture::Plan(int width, int height, int rows, int factor_x, int factor_y, bool linear) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  rows = std::clamp(rows, 1, Machine::kHeight);
  factor_x = std::max(factor_x, 1);
  factor_y = std::max(factor_y, 1);
  if (width == width_ && height == height_ && rows == rows_ && factor_x == factor_x_ &&
      factor_y == factor_y_ && linear == linear_ && !column_taps_.empty())
    return;
  width_ = width;
  height_ = height;
  rows_ = rows;
  factor_x_ = factor_x;
  factor_y_ = factor_y;
  linear_ = linear;
  column_taps_ = MapAxis(width, kSourceWidth, factor_x, linear);
  row_taps_ = MapAxis(height, rows, factor_y, linear);
  for (std::vector<uint32_t>& line : lines_) line.resize(static_cast<size_t>(width));
  taken_indices_.assign(static_cast<size_t>(kSourceWidth) * Machine::kHeight, 0);
  taken_ = false;
}

std::vector<ScaledPicture::Tap> ScaledPicture::MapAxis(int size, int source, int factor, bool linear) {
  std::vector<Tap> taps(static_cast<size_t>(size));
  const int64_t enlarged = int64_t{source} * factor;
  const int64_t twice_size = 2 * int64_t{size};
  for (int o = 0; o < size; ++o) {
    Tap& tap = taps[static_cast<size_t>(o)];
    if (!linear) {
      // The picture's pixel under the centre of this one.
      tap.First = tap.Second = static_cast<uint16_t>((2 * int64_t{o} + 1) * source / twice_size);
      continue;
    }
    // The centre of pixel o in the enlarged picture's pixels, less half of one, in 2 size-ths of one: the
    // linear scaling mixes the enlarged pixels e and e + 1 by what lies beyond e.
    const int64_t at = std::max<int64_t>((2 * int64_t{o} + 1) * enlarged - size, 0);
    int64_t e = at / twice_size;
    int64_t beyond = at % twice_size;
    if (e >= enlarged - 1) {
      e = enlarged - 1;
      beyond = 0;
    }
    const auto first = static_cast<uint16_t>(e / factor);
    const auto second = static_cast<uint16_t>((e + 1) / factor);
    const auto weight = static_cast<uint16_t>((beyond * 256 + size) / twice_size);
    if (first == second || weight == 0) {
      tap = {first, first, 0};
    } else if (weight == 256) {
      tap = {second, second, 0};
    } else {
      tap = {first, second, weight};
    }
  }
  return taps;
}

std::pair<int, int> ScaledPicture::Reach(const std::vector<Tap>& taps, int from, int to) {
  // Both ends of the taps only grow along the axis.
  const auto first =
      std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.Second < from; });
  const auto end = std::partition_point(first, taps.end(), [&](const Tap& t) { return t.First < to; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(end - taps.begin())};
}

const std::vector<PictureArea>& ScaledPicture::Update(std::span<const uint8_t> indices) {
  changed_.clear();
  const size_t size = static_cast<size_t>(kSourceWidth) * rows_;
  if (width_ == 0 || height_ == 0 || indices.size() < size) return changed_;
  if (!taken_) {
    std::memcpy(taken_indices_.data(), indices.data(), size);
    taken_ = true;
    changed_.push_back({0, 0, width_, height_});
    return changed_;
  }
  for (int top = 0; top < rows_; top += kStripRows) {
    const int bottom = std::min(top + kStripRows, rows_);
    std::array<bool, kGroups> changed{};
    bool any = false;
    for (int y = top; y < bottom; ++y) {
      const uint8_t* now = indices.data() + static_cast<size_t>(y) * kSourceWidth;
      uint8_t* taken = taken_indices_.data() + static_cast<size_t>(y) * kSourceWidth;
      if (std::memcmp(now, taken, kSourceWidth) == 0) continue;
      for (int g = 0; g < kGroups; ++g) {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, now + g * kGroup, kGroup);
        std::memcpy(&b, taken + g * kGroup, kGroup);
        changed[static_cast<size_t>(g)] |= a != b;
      }
      std::memcpy(taken, now, kSourceWidth);
      any = true;
    }
    if (!any) continue;
    for (int g = 0; g < kGroups;) {
      if (!changed[static_cast<size_t>(g)]) {
        ++g;
        continue;
      }
      int end = g + 1;  // past the last changed group of the run, gaps of kMergeGap taken in
      for (int next = end; next < kGroups && next <= end + kMergeGap; ++next)
        if (changed[static_cast<size_t>(next)]) end = next + 1;
      Changed(g * kGroup, end * kGroup, top, bottom);
      g = end;
    }
  }
  return changed_;
}

void ScaledPicture::Changed(int left, int right, int top, int bottom) {
  const auto [first_column, end_column] = Reach(column_taps_, left, right);
  const auto [first_row, end_row] = Reach(row_taps_, top, bottom);
  if (first_column < end_column && first_row < end_row)
    changed_.push_back({first_column, first_row, end_column - first_column, end_row - first_row});
}

void ScaledPicture::Draw(std::span<const uint8_t> indices, const PictureArea& area, uint32_t* pixels,
                         size_t pitch) {
  const int left = std::max(area.X, 0);
  const int end_column = std::min(area.X + area.Width, width_);
  const int top = std::max(area.Y, 0);
  const int end_row = std::min(area.Y + area.Height, height_);
  if (left >= end_column || top >= end_row || indices.size() < static_cast<size_t>(kSourceWidth) * rows_)
    return;
  const auto count = static_cast<size_t>(end_column - left);
  int line_row[2] = {-1, -1};
  // The two rows that a pixel mixes are next to each other: one of each parity.
  auto line = [&](int row) {
    std::vector<uint32_t>& out = lines_[row & 1];
    if (line_row[row & 1] != row) {
      Resample(indices.data() + static_cast<size_t>(row) * kSourceWidth, left, end_column, out.data());
      line_row[row & 1] = row;
    }
    return out.data();
  };
  const uint32_t* alone = nullptr;  // a row drawn already of the picture's row alone_row alone
  int alone_row = -1;
  for (int y = top; y < end_row; ++y) {
    const Tap& tap = row_taps_[static_cast<size_t>(y)];
    uint32_t* out = pixels + static_cast<size_t>(y - area.Y) * pitch + static_cast<size_t>(left - area.X);
    if (tap.Weight == 0) {
      if (alone_row == tap.First) {
        std::memcpy(out, alone, count * sizeof(uint32_t));
      } else if (line_row[tap.First & 1] == tap.First) {
        std::memcpy(out, lines_[tap.First & 1].data(), count * sizeof(uint32_t));
      } else {
        Resample(indices.data() + static_cast<size_t>(tap.First) * kSourceWidth, left, end_column, out);
      }
      alone = out;
      alone_row = tap.First;
      continue;
    }
    const uint32_t* upper = line(tap.First);
    const uint32_t* lower = line(tap.Second);
    for (size_t x = 0; x < count; ++x) out[x] = Mix(upper[x], lower[x], tap.Weight);
  }
}

void ScaledPicture::Resample(const uint8_t* row, int first, int end, uint32_t* out) const {
  for (int x = first; x < end; ++x) {
    const Tap& tap = column_taps_[static_cast<size_t>(x)];
    uint32_t colour = kArgb[row[tap.First]];
    if (tap.Weight != 0) colour = Mix(colour, kArgb[row[tap.Second]], tap.Weight);
    *out++ = colour;
  }
}

}  // namespace vorti
