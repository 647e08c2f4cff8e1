#include "graphics/plot_regions.h"

namespace vorti {
namespace {

// round(Real(size) * fraction), halves away from zero.
int16_t ScaledPixel(int16_t size, long double fraction) {
  return static_cast<int16_t>(Round(Real(size) * Real::Nearest(fraction)));
}

// from + (v - lo) * (to - from) / (hi - lo), multiplication before division, in the low 16 bits. Nothing is
// clipped: values outside the window land outside the rectangle, and far ones wrap.
int16_t MapAxis(Real v, Real lo, Real hi, int16_t from, int16_t to) {
  Real d = v - lo;
  Real w(static_cast<int16_t>(to - from));
  Real p = d * w;
  Real q = p / (hi - lo);
  Real r = q + Real(from);
  return static_cast<int16_t>(static_cast<uint16_t>(Round(r)));
}

}  // namespace

void SetRegionPixels(int16_t max_x, int16_t max_y) {
  PlotRegion& vector = State.VectorRegion;
  vector.Left = 0;
  vector.Right = ScaledPixel(max_x, 0.5L);
  vector.Top = ScaledPixel(max_y, 0.45L);
  vector.Bottom = max_y;
  PlotRegion& time = State.TimeRegion;
  time.Left = 0;
  time.Right = max_x;
  time.Top = 0;
  time.Bottom = ScaledPixel(max_y, 0.44L);
}

void SetVectorWindow() {
  PlotRegion& vector = State.VectorRegion;
  vector.XMin = (-State.FieldScale) * Real(2);
  vector.XMax = State.FieldScale * Real(2);
  vector.YMin = (-State.FieldScale) * Real(2);
  vector.YMax = State.FieldScale * Real(2);
}

void SetTimeWindow() {
  PlotRegion& time = State.TimeRegion;
  // From -2/9 of the longest period, which leaves room for the zero label left of the vertical axis, to four
  // periods.
  time.XMin = (-State.PeriodScale) / Real::Nearest(4.5L);
  time.XMax = Real(4) * State.PeriodScale;
  time.YMin = (-State.FieldScale) * Real(2);
  time.YMax = State.FieldScale * Real(2);
}

void UseRegion(const PlotRegion& region) {
  State.CurrentRegion = region;
}

int16_t MapX(Real x) {
  const PlotRegion& c = State.CurrentRegion;
  return MapAxis(x, c.XMin, c.XMax, c.Left, c.Right);
}

int16_t MapY(Real y) {
  const PlotRegion& c = State.CurrentRegion;
  return MapAxis(y, c.YMin, c.YMax, c.Bottom, c.Top);
}

}  // namespace vorti
