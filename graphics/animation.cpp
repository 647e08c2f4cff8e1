/*
 * Draws the coils' field vectors, their resultant and the matching points of the time graph, step
 * after step until a key waits. Values pass through State: the step index gives the time, the time
 * gives each coil's field, and the components add up to the resultant. Both plots map through the
 * one current region, so each step selects the vector region first and the time region last. The
 * background image and the open graphics must exist beforehand, and both are gone when the loop
 * has ended.
 */
#include "graphics/animation.h"

#include <string_view>

#include "core/number_format.h"
#include "core/short_string.h"
#include "core/state.h"
#include "field/field_model.h"
#include "graphics/plot_regions.h"
#include "platform/graphics_kernel.h"
#include "platform/text_console.h"

namespace vorti {
namespace {

enum Colour : uint16_t { kBlack = 0, kGreen = 2, kRed = 4, kYellow = 14, kWhite = 15 };
// Indexed by coil number, which starts at 1; entry 0 is a filler.
constexpr uint16_t kCoilColour[4] = {0, kYellow, kRed, kGreen};

// Nine full blocks (219): the red field under a readout's number, one cell per character.
constexpr std::string_view kField = "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
constexpr std::string_view kWarning = " Vettore risultante hr fuori riquadro !";
// A blank and 38 blocks: drawn in black over the warning at once, cell for cell, so it only flickers.
constexpr std::string_view kEraser =
    " \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
static_assert(kWarning.size() == 39 && kEraser.size() == 39);

// Bottom rows of the readouts, up from the vector diagram's bottom edge, and the field's offset to the right.
constexpr int kTimeRow = 10, kMagnitudeRow = 40, kArgumentRow = 70, kWarningRow = 110;
constexpr int kFieldOffset = 80;  // the 5-character label at 16 pixels a cell

int16_t Up(int16_t bottom, int rows) {
  return static_cast<int16_t>(bottom - rows);
}

void Readout(int16_t x, int16_t y, std::string_view label, Real value, std::string_view unit) {
  ShortString text(label);
  text += FormatScientific(value, 9);
  text += unit;
  OutTextXY(x, y, text);
}

}  // namespace

void DrawStep() {
  State.TimeNow = TimeOfStep(State.StepIndex);
  UseRegion(State.VectorRegion);
  State.SumX = Real();
  State.SumY = Real();
  const PlotRegion& v = State.VectorRegion;
  // Pasting the saved diagram wipes the previous step's vectors; the time graph is not restored,
  // so its points build up into curves.
  PutImage(v.Left, v.Top, State.BackgroundImage, 0);

  const int coils = State.ThreeCoils ? 3 : 2;
  Real field[4];  // each coil's value, plotted again on the time graph
  const int16_t ox = MapX(Real()), oy = MapY(Real());
  for (int k = 1; k <= coils; ++k) {
    State.CoilValue = CoilFieldAt(k, State.TimeNow);
    field[k] = State.CoilValue;
    const CoilXY c = CoilComponents(k, State.CoilValue);
    State.CoilX = c.X;
    State.CoilY = c.Y;
    const int16_t ex = MapX(State.CoilX), ey = MapY(State.CoilY);
    State.SumX = State.SumX + State.CoilX;
    State.SumY = State.SumY + State.CoilY;
    SetColor(kCoilColour[k]);
    Line(ox, oy, ex, ey);
  }

  SetColor(kWhite);
  State.ResultantOutOfBox = ResultantOutOfBox(State.SumX, State.SumY);
  if (!State.ResultantOutOfBox) {
    Line(ox, oy, MapX(State.SumX), MapY(State.SumY));
  } else {
    // The warning is drawn in small text; size 2 must come back afterwards because the readouts
    // and kFieldOffset count on 16-pixel cells.
    SetTextStyle(0, 0, 1);
    OutTextXY(v.Right, Up(v.Bottom, kWarningRow), kWarning);
    SetColor(kBlack);
    OutTextXY(v.Right, Up(v.Bottom, kWarningRow), kEraser);
    SetTextStyle(0, 0, 2);
  }

  const auto field_x = static_cast<int16_t>(v.Right + kFieldOffset);
  SetColor(kRed);
  // The readouts lie to the right of the restored image, so these red blocks are what covers the
  // last step's digits before new ones are drawn.
  OutTextXY(field_x, Up(v.Bottom, kTimeRow), kField);
  OutTextXY(field_x, Up(v.Bottom, kMagnitudeRow), kField);
  OutTextXY(field_x, Up(v.Bottom, kArgumentRow), kField);
  State.ResultantMagnitude = ResultantMagnitude(State.SumX, State.SumY);
  State.ResultantArgument = ResultantArgument(State.SumX, State.SumY);
  State.ResultantArgumentDeg = ResultantArgumentDeg(State.ResultantArgument);
  SetColor(kWhite);
  Readout(v.Right, Up(v.Bottom, kTimeRow), "  t =", State.TimeNow, " [s]");
  Readout(v.Right, Up(v.Bottom, kMagnitudeRow), " hr =", State.ResultantMagnitude, " [A/m]");
  Readout(v.Right, Up(v.Bottom, kArgumentRow), " arg=", State.ResultantArgumentDeg, " [\xF8]");

  UseRegion(State.TimeRegion);
  const int16_t x = MapX(State.TimeNow);
  // Uses the values kept in field, since State.CoilValue holds only the last coil's by now.
  for (int k = 1; k <= coils; ++k) PutPixel(x, MapY(field[k]), kCoilColour[k]);
  PutPixel(x, MapY(State.ResultantMagnitude), kWhite);
}

void AnimateUntilKey() {
  State.StepIndex = 0;
  SetLineStyle(0, 0, 3);
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
  // The test comes last, so one step is drawn even when a key is already waiting.
  do {
    DrawStep();
    State.StepIndex = static_cast<int16_t>(State.StepIndex + 1);  // wraps after 32767
  } while (!KeyWaiting());

  State.LastKey = NextKey();
  // DrawStaticScene allocated this with new[]; the null keeps State from pointing at freed memory.
  delete[] State.BackgroundImage;
  State.BackgroundImage = nullptr;
  CloseGraph();
}

}  // namespace vorti
