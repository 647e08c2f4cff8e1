#include "graphics/static_scene.h"

#include <new>
#include <string_view>

#include "core/fatal_error.h"
#include "core/number_format.h"
#include "core/short_string.h"
#include "core/state.h"
#include "field/field_model.h"
#include "graphics/plot_regions.h"
#include "platform/graphics_kernel.h"

namespace vorti {
namespace {

enum Colour : uint16_t {
  kBlue = 1,
  kRed = 4,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightRed = 12,
  kYellow = 14,
  kWhite = 15,
};

constexpr uint16_t kSegment = 0x0004;  // where the scene reports a fault
constexpr uint16_t kAllocationSite = 0x0010;

// A pixel from a Real: rounded, and like every pixel coordinate only its low 16 bits kept.
int16_t PixelOf(Real v) {
  return static_cast<int16_t>(Round(v));
}
Real PixelReal(int16_t p) {
  return Real(p);
}

// The axes of CurrentRegion through the world origin, each with its arrowhead at the far end: two strokes
// that go back dx and dy pixels from the tip, one to either side.
void HorizontalAxis(Real dx, Real dy) {
  const PlotRegion& r = State.CurrentRegion;
  const int16_t bx = MapX(r.XMax), by = MapY(Real());
  Line(MapX(r.XMin), by, bx, by);
  Line(bx, by, PixelOf(PixelReal(bx) - dx), PixelOf(PixelReal(by) - dy));
  Line(bx, by, PixelOf(PixelReal(bx) - dx), PixelOf(PixelReal(by) + dy));
}

void VerticalAxis(Real dx, Real dy) {
  const PlotRegion& r = State.CurrentRegion;
  const int16_t bx = MapX(Real()), by = MapY(r.YMax);
  Line(bx, MapY(r.YMin), bx, by);
  Line(bx, by, PixelOf(PixelReal(bx) - dx), PixelOf(PixelReal(by) + dy));
  Line(bx, by, PixelOf(PixelReal(bx) + dx), PixelOf(PixelReal(by) + dy));
}

Real Width(const PlotRegion& r) {
  return Real(static_cast<int16_t>(r.Right - r.Left));
}
Real Height(const PlotRegion& r) {
  return Real(static_cast<int16_t>(r.Bottom - r.Top));
}

ShortString Equation(int k) {
  static constexpr std::string_view kNames[] = {"", " h1(t)=", " h2(t)=", " h3(t)="};
  ShortString text(kNames[k]);
  text += FormatFixed(State.CoilFieldMax[k], 4, 1);
  text += "*(2*3.14*";
  text += FormatFixed(State.CoilFrequency[k], 4, 1);
  text += "*t+";
  text += FormatFixed(State.CoilPhaseDeg[k], 5, 1);
  text += "\xF8).";  // the degree sign
  return text;
}

void Caption(int row, uint16_t colour, std::string_view text) {
  const PlotRegion& v = State.VectorRegion;
  SetColor(colour);
  OutTextXY(v.Right, static_cast<int16_t>(v.Top + row * TextHeight(text)), text);
}

}  // namespace

void DrawStaticScene() {
  State.GraphDriver = 0;
  InitGraph(State.GraphDriver, State.GraphMode, "");
  if (GraphResult() != 0) EndProcess(1);

  SetRegionPixels(GetMaxX(), GetMaxY());

  // The frames: dark-grey faces, red outlines.
  SetLineStyle(0, 0, 1);
  SetFillStyle(1, kDarkGrey);
  SetColor(kRed);
  const PlotRegion& t = State.TimeRegion;
  Bar3D(t.Left, t.Top, t.Right, t.Bottom, 1, true);
  SetFillStyle(1, kDarkGrey);
  const PlotRegion& v = State.VectorRegion;
  Bar3D(v.Left, v.Top, v.Right, v.Bottom, 1, true);

  // The vector diagram's axes.
  SetVectorWindow();
  UseRegion(State.VectorRegion);
  SetColor(kLightGrey);
  {
    const Real dx = Width(State.CurrentRegion) / Real(40);
    const Real dy = Height(State.CurrentRegion) / Real(40);
    HorizontalAxis(dx, dy);
    VerticalAxis(dx, dy);
  }

  // The positive half of each coil's axis, ending short of the frame.
  SetColor(kBlue);
  SetLineStyle(2, 0, 1);
  const Real length = State.CurrentRegion.XMax * Real::Nearest(0.9L);
  const int coils = State.ThreeCoils ? 3 : 2;
  for (int k = 1; k <= coils; ++k) {
    const Real a = DegToRad(State.CoilOrientationDeg[k]);
    Line(MapX(Real()), MapY(Real()), MapX(Cos(a) * length), MapY(Sin(a) * length));
  }

  // The animation pastes this back at every step; the captions drawn after it stay outside.
  State.BackgroundSize = ImageSize(v.Left, v.Top, v.Right, v.Bottom);
  State.BackgroundImage = new (std::nothrow) uint8_t[State.BackgroundSize];
  if (State.BackgroundImage == nullptr) RuntimeError(203, kSegment, kAllocationSite);
  GetImage(v.Left, v.Top, v.Right, v.Bottom, State.BackgroundImage);

  SetTextStyle(0, 0, 1);
  SetTextJustify(0, 2);
  Caption(0, kYellow, Equation(1));
  Caption(2, kLightRed, Equation(2));
  if (State.ThreeCoils) Caption(4, kLightGreen, Equation(3));
  Caption(6, kWhite, " Campo risultante hr, nel grafico in");
  Caption(8, kWhite, " alto dei valori istantanei \x8A riportato");  // 138 is a grave e
  Caption(10, kWhite, " il valore assoluto (sempre positivo).");
  Caption(12, kLightBlue, " Orientamento nello spazio dei campi.");
  Caption(14, kLightGrey, " Assi cartesiani di riferimento.");

  // The time graph's axes, in the light grey of the last caption; its vertical arrowhead is half as wide.
  SetTimeWindow();
  UseRegion(State.TimeRegion);
  SetLineStyle(0, 0, 1);
  {
    const PlotRegion& r = State.CurrentRegion;
    const Real dy = Height(r) / Real(40);
    HorizontalAxis(Width(r) / Real(40), dy);
    VerticalAxis(Width(r) / Real(80), dy);
    const int16_t below_axis = MapY(r.YMin / Real(10));
    OutTextXY(MapX(r.XMin), below_axis, "   0");
    OutTextXY(MapX(r.XMax * Real::Nearest(0.95L)), below_axis, "t");
    OutTextXY(MapX(r.XMin), MapY(r.YMax * Real::Nearest(0.93L)), "h(t)");
  }
}

}  // namespace vorti
