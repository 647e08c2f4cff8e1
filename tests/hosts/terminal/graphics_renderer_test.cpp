#include "hosts/terminal/graphics_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/graphics_kernel.h"
#include "tests/hosts/terminal/virtual_terminal.h"
#include "tests/support/test_host.h"

namespace vorti {

// By name, not as bytes; argument-dependent lookup finds it here, beside the type, not in the unnamed
// namespace.
void PrintTo(GraphicsMode mode, std::ostream* out) {
  constexpr const char* kNames[] = {"Symbols24", "Symbols16", "Sixels", "Kitty"};
  *out << kNames[static_cast<int>(mode)];
}

namespace {

using testing::VirtualTerminal;

// An environment for chafa's detection, as a null-terminated list of "NAME=value".
class Environment {
 public:
  explicit Environment(std::vector<std::string> variables) : strings_(std::move(variables)) {
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char** Get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

struct ChoiceCase {
  const char* Name;
  const char* Option;
  std::vector<std::string> Variables;
  GraphicsMode Mode;
  bool AskForSixels;  // the terminal is to be asked as well
};

std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) {
  return out << c.Name;
}

class GraphicsChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(GraphicsChoiceTest, Chooses) {
  const ChoiceCase& c = GetParam();
  Environment env(c.Variables);
  GraphicsChoice choice;
  std::string error;
  ASSERT_TRUE(ChooseGraphicsMode(c.Option, env.Get(), choice, error)) << error;
  EXPECT_EQ(choice.Mode, c.Mode);
  EXPECT_EQ(choice.AskForSixels, c.AskForSixels);
}

// A mode that the person chose is taken as it is, announced or not, and the terminal is not asked.
INSTANTIATE_TEST_SUITE_P(
    Modes, GraphicsChoiceTest,
    ::testing::Values(
        ChoiceCase{"AutoWithoutColorterm", "auto", {"TERM=xterm-256color"}, GraphicsMode::Symbols16, true},
        ChoiceCase{"AutoInTmuxWithTruecolor",
                   "auto",
                   {"TERM=tmux-256color", "COLORTERM=truecolor"},
                   GraphicsMode::Symbols24,
                   true},
        ChoiceCase{"Auto24bit", "auto", {"TERM=screen", "COLORTERM=24bit"}, GraphicsMode::Symbols24, true},
        ChoiceCase{"AutoKitty", "auto", {"TERM=xterm-kitty"}, GraphicsMode::Kitty, false},
        ChoiceCase{"AutoSixelTerminal", "auto", {"TERM=mlterm"}, GraphicsMode::Sixels, false},
        ChoiceCase{
            "SymbolsChosenWithoutColorterm", "symbols", {"TERM=xterm"}, GraphicsMode::Symbols24, false},
        ChoiceCase{
            "Symbols16", "symbols16", {"TERM=xterm", "COLORTERM=truecolor"}, GraphicsMode::Symbols16, false},
        ChoiceCase{"SixelsChosen", "sixels", {"TERM=xterm-256color"}, GraphicsMode::Sixels, false},
        ChoiceCase{"SixelsAnnounced", "sixels", {"TERM=mlterm"}, GraphicsMode::Sixels, false},
        ChoiceCase{"KittyChosen", "kitty", {"TERM=tmux-256color"}, GraphicsMode::Kitty, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.Name); });

TEST(GraphicsChoice, UnknownModeRefused) {
  Environment env({"TERM=xterm"});
  GraphicsChoice choice;
  std::string error;
  EXPECT_FALSE(ChooseGraphicsMode("ascii", env.Get(), choice, error));
  EXPECT_NE(error.find("\"ascii\""), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

// A terminal as tmux announces it: no 24-bit sequences in chafa's database, no sixels.
Environment& TmuxWithoutColorterm() {
  static Environment env({"TERM=tmux-256color"});
  return env;
}

std::unique_ptr<Machine> Stripes() {
  auto m = std::make_unique<Machine>();
  for (int y = 0; y < Machine::kHeight; ++y) {
    for (int x = 0; x < Machine::kWidth; ++x) m->Pixel(x, y) = static_cast<uint8_t>(x / 40);
  }
  return m;
}

// The colour that a cell of a flat area shows: its background behind a blank, its foreground in a full block.
uint32_t FlatColour(const VirtualTerminal& vt, int column, int row) {
  const char32_t c = vt.At(column, row).Character;
  if (c == U' ') return vt.ShownBackground(column, row);
  if (c == U'█') return vt.ShownForeground(column, row);
  return 0xDEADBEEF;
}

// What a person sees in a cell: its symbol and the colours that show in it (a blank shows no foreground).
std::string Look(const VirtualTerminal& vt, int column, int row) {
  const char32_t c = vt.At(column, row).Character;
  std::string look;
  AppendUtf8(look, c);
  if (c != U' ' && c != U'█') look += " in " + std::to_string(vt.ShownForeground(column, row));
  if (c != U'█') look += " on " + std::to_string(vt.ShownBackground(column, row));
  return look;
}

class SymbolsTest : public ::testing::TestWithParam<GraphicsMode> {
 protected:
  GraphicsRenderer renderer_{GetParam(), TmuxWithoutColorterm().Get()};
  std::string out_;
};

// chafa's 16-colour mode merges palette colours unless its preprocessing is off, and its 24-bit mode prints
// no colour at all where the detected terminal lacks the sequences: every one of the 16 must come through.
TEST_P(SymbolsTest, EveryPaletteColourExact) {
  auto m = Stripes();
  const TerminalSize size{80, 25};
  const auto place = GraphicsRenderer::Place(GetParam(), size);
  renderer_.Render(*m, size, out_);
  VirtualTerminal vt(80, 25);
  vt.Feed(out_);
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  for (int colour = 0; colour < 16; ++colour) {
    // The cell at the middle of the stripe, in the middle row.
    const int column = place.Column + (colour * 40 + 20) * place.Columns / Machine::kWidth;
    EXPECT_EQ(FlatColour(vt, column, place.Row + place.Rows / 2), kPalette[colour]) << "colour " << colour;
  }
}

// Wherever a line of one pixel lies in its cells: a symbol's strokes are at fixed places in the cell, and a
// line between them must not vanish, on the ground of the frames' faces or on black.
TEST_P(SymbolsTest, OnePixelLinesStayVisible) {
  struct Case {
    TerminalSize Size;
    uint8_t Ground;
    int Y, X;  // of the horizontal line and of the vertical one
  };
  const Case cases[] = {
      {{80, 25}, 0, 241, 333}, {{80, 25}, 8, 240, 320}, {{80, 25}, 8, 250, 327},  {{80, 25}, 8, 258, 322},
      {{80, 25}, 8, 249, 325}, {{80, 24}, 8, 259, 324}, {{120, 40}, 0, 245, 331}, {{72, 25}, 8, 243, 329},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.Size.Columns << " x " << c.Size.Rows << ", lines at y " << c.Y << " and x " << c.X);
    auto m = std::make_unique<Machine>();
    std::fill(m->Frame.begin(), m->Frame.end(), c.Ground);
    for (int x = 0; x < Machine::kWidth; ++x) m->Pixel(x, c.Y) = 14;
    for (int y = 0; y < Machine::kHeight; ++y) m->Pixel(c.X, y) = 10;
    GraphicsRenderer renderer(GetParam(), TmuxWithoutColorterm().Get());
    std::string out;
    const auto place = GraphicsRenderer::Place(GetParam(), c.Size);
    renderer.Render(*m, c.Size, out);
    VirtualTerminal vt(c.Size.Columns, c.Size.Rows);
    vt.Feed(out);
    // The cells that hold the lines: cell k covers the pixels from k * 640 / columns to the next's first.
    const int line_row = place.Row + ((c.Y + 1) * place.Rows - 1) / Machine::kHeight;
    const int line_column = place.Column + ((c.X + 1) * place.Columns - 1) / Machine::kWidth;
    int across = 0;
    for (int col = place.Column; col < place.Column + place.Columns; ++col) {
      if (vt.At(col, line_row).Character != U' ' && vt.ShownForeground(col, line_row) == kPalette[14])
        ++across;
    }
    int down = 0;
    for (int r = place.Row; r < place.Row + place.Rows; ++r) {
      if (vt.At(line_column, r).Character != U' ' && vt.ShownForeground(line_column, r) == kPalette[10])
        ++down;
    }
    EXPECT_GE(across, place.Columns - 2) << vt.RowText(line_row);
    EXPECT_GE(down, place.Rows - 2);
  }
}

// The time graph's curves are points, one for each step of the animation, a pixel or two apart, each in its
// coil's colour, on the dark grey face of the frame: each curve shows in its colour all along, not only where
// it is steep.
TEST_P(SymbolsTest, DottedCurvesShowInTheirColours) {
  auto m = std::make_unique<Machine>();
  std::fill(m->Frame.begin(), m->Frame.end(), 8);
  constexpr int kHalfWave = 60;  // pixels
  constexpr int kFrom = 40, kTo = 600;
  for (int step = 0; step < 400; ++step) {
    const int x = kFrom + step * (kTo - kFrom) / 400;
    const double phase = 3.14159265 * (x - kFrom) / kHalfWave;
    m->Pixel(x, 120 - static_cast<int>(std::lround(50 * std::sin(phase)))) = 14;
    m->Pixel(x, 120 - static_cast<int>(std::lround(50 * std::cos(phase)))) = 4;
    m->Pixel(x, 70) = 15;  // the magnitude of a circular field
  }
  for (int x = kFrom; x < kTo; ++x) m->Pixel(x, 120) = 7;  // the axis
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{80, 24}, TerminalSize{100, 30}}) {
    SCOPED_TRACE(::testing::Message() << size.Columns << " x " << size.Rows);
    GraphicsRenderer renderer(GetParam(), TmuxWithoutColorterm().Get());
    std::string out;
    renderer.Render(*m, size, out);
    VirtualTerminal vt(size.Columns, size.Rows);
    vt.Feed(out);
    const int half_waves = (kTo - kFrom) / kHalfWave;
    for (const int colour : {14, 4}) {
      int cells = 0;
      for (int r = 0; r < size.Rows; ++r) {
        for (int c = 0; c < size.Columns; ++c) {
          if (vt.At(c, r).Character != U' ' && vt.ShownForeground(c, r) == kPalette[colour]) ++cells;
        }
      }
      EXPECT_GE(cells, 4 * half_waves) << "colour " << colour;
    }
  }
}

// A second frame sends only the cells that changed, and the terminal then shows what a full picture of the
// new frame shows. Black is the commonest colour by far here, and stays so: a change of the screen's
// background would work out the whole picture again, not only the changed part of it.
TEST_P(SymbolsTest, SecondFrameSendsOnlyWhatChanged) {
  auto m = Stripes();
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < Machine::kWidth; ++x) m->Pixel(x, y) = 0;
  }
  const TerminalSize size{120, 40};
  VirtualTerminal vt(120, 40);
  renderer_.Render(*m, size, out_);
  vt.Feed(out_);
  const int printed = vt.Printed();

  out_.clear();
  renderer_.Render(*m, size, out_);
  EXPECT_EQ(out_, "") << "the same frame again";

  for (int y = 200; y < 230; ++y) {
    for (int x = 300; x < 330; ++x) m->Pixel(x, y) = 15;
  }
  out_.clear();
  renderer_.Render(*m, size, out_);
  vt.Feed(out_);
  EXPECT_LE(vt.Printed() - printed, 5 * 5) << "a 30-pixel square covers a few cells";
  EXPECT_GT(vt.Printed() - printed, 0);

  GraphicsRenderer fresh(GetParam(), TmuxWithoutColorterm().Get());
  VirtualTerminal whole(120, 40);
  std::string all;
  fresh.Render(*m, size, all);
  whole.Feed(all);
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 120; ++c) ASSERT_EQ(Look(vt, c, r), Look(whole, c, r)) << c + 1 << "," << r + 1;
  }
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});

  renderer_.Invalidate();
  out_.clear();
  renderer_.Render(*m, size, out_);
  EXPECT_EQ(out_.size(), all.size()) << "after Invalidate the whole picture";
}

// The framebuffer's texts come as characters in their colours, at 80 cells across (a terminal of 100 x 30);
// from frame to frame only what changed is sent, and the terminal shows what a whole picture would.
TEST_P(SymbolsTest, TextsAsCharacters) {
  TestHost host;
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  SetColor(14);
  OutTextXY(320, 216, " h1(t)=10.0*(2*3.14*50.0*t+  0.0\xf8).");
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
  auto readout = [](const char* number) {
    SetColor(4);
    OutTextXY(400, 469, "\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb");
    SetColor(15);
    OutTextXY(320, 469, std::string("  t =") + number + " [s]");
  };
  readout(" 0.00E+00");
  const TerminalSize size{100, 30};
  const auto place = GraphicsRenderer::Place(GetParam(), size);
  ASSERT_EQ(place.Columns, 80);
  VirtualTerminal vt(100, 30);
  renderer_.Render(TheMachine(), size, out_);
  vt.Feed(out_);
  EXPECT_EQ(vt.RowText(place.Row + 13).substr(place.Column + 41), "h1(t)=10.0*(2*3.14*50.0*t+  0.0°).");
  EXPECT_EQ(vt.RowText(place.Row + 28).substr(place.Column + 42), "t = 0.00E+00 [s]");
  EXPECT_EQ(Look(vt, place.Column + 41, place.Row + 13), "h in " + std::to_string(kPalette[14]) + " on 0");
  EXPECT_EQ(Look(vt, place.Column + 46, place.Row + 28),
            "0 in " + std::to_string(kPalette[15]) + " on " + std::to_string(kPalette[4]))
      << "the number on its red field";

  auto expect_as_a_whole_picture = [&] {
    GraphicsRenderer fresh(GetParam(), TmuxWithoutColorterm().Get());
    VirtualTerminal whole(100, 30);
    std::string all;
    fresh.Render(TheMachine(), size, all);
    whole.Feed(all);
    for (int r = 0; r < 30; ++r) {
      for (int c = 0; c < 100; ++c) ASSERT_EQ(Look(vt, c, r), Look(whole, c, r)) << c + 1 << "," << r + 1;
    }
    EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  };

  readout(" 2.00E-04");
  // On both sides of the caption's row: the run of cells that chafa draws again covers the caption.
  PutPixel(300, 210, 10);
  PutPixel(630, 210, 10);
  out_.clear();
  renderer_.Render(TheMachine(), size, out_);
  vt.Feed(out_);
  EXPECT_EQ(vt.RowText(place.Row + 28).substr(place.Column + 42), "t = 2.00E-04 [s]");
  expect_as_a_whole_picture();

  readout(" 4.00E-04");
  out_.clear();
  renderer_.Render(TheMachine(), size, out_);
  vt.Feed(out_);
  EXPECT_EQ(vt.RowText(place.Row + 28).substr(place.Column + 42), "t = 4.00E-04 [s]");
  EXPECT_LT(out_.size(), 100u) << "more than the character that changed";
  expect_as_a_whole_picture();

  // Gone under a bar, and then, back to the picture there.
  SetFillStyle(1, 2);
  SetColor(2);
  Bar3D(300, 440, 639, 479, 0, false);
  out_.clear();
  renderer_.Render(TheMachine(), size, out_);
  vt.Feed(out_);
  EXPECT_EQ(vt.RowText(place.Row + 28).find('t'), std::string::npos);
  expect_as_a_whole_picture();
}

// In the terminal of 80 x 25 that most open with, and in tmux's 80 x 24: 8 x 19 (or 20) pixels a cell.
TEST_P(SymbolsTest, TextsAsCharactersAtEightyColumns) {
  TestHost host;
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  SetColor(12);
  OutTextXY(320, 232, " h2(t)=10.0*(2*3.14*50.0*t+ 90.0\xf8).");
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
  SetColor(4);
  OutTextXY(400, 439, "\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb");
  SetColor(15);
  OutTextXY(320, 439, " hr = 1.00E+01 [A/m]");
  struct Case {
    int Rows;
    int CaptionRow, ReadoutRow;  // the rows of cells that cover most of them
  };
  for (const Case c : {Case{25, 12, 22}, Case{24, 11, 21}}) {
    SCOPED_TRACE(::testing::Message() << "80 x " << c.Rows);
    const TerminalSize size{80, c.Rows};
    GraphicsRenderer renderer(GetParam(), TmuxWithoutColorterm().Get());
    std::string out;
    renderer.Render(TheMachine(), size, out);
    VirtualTerminal vt(80, c.Rows);
    vt.Feed(out);
    EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
    EXPECT_EQ(vt.RowText(c.CaptionRow).substr(41), "h2(t)=10.0*(2*3.14*50.0*t+ 90.0°).");
    EXPECT_EQ(vt.RowText(c.ReadoutRow).substr(41), "hr = 1.00E+01 [A/m]");
    EXPECT_EQ(Look(vt, 41, c.CaptionRow), "h in " + std::to_string(kPalette[12]) + " on 0");
    EXPECT_EQ(Look(vt, 46, c.ReadoutRow),
              "1 in " + std::to_string(kPalette[15]) + " on " + std::to_string(kPalette[4]));
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, SymbolsTest,
                         ::testing::Values(GraphicsMode::Symbols16, GraphicsMode::Symbols24),
                         [](const ::testing::TestParamInfo<GraphicsMode>& p) {
                           return ::testing::PrintToString(p.param);
                         });

TEST(GraphicsPlacement, FourToThreeCentredInside) {
  struct Case {
    TerminalSize Size;
    GraphicsMode Mode;
  };
  const Case cases[] = {
      {{79, 25}, GraphicsMode::Symbols16},
      {{200, 50}, GraphicsMode::Symbols16},
      {{100, 70}, GraphicsMode::Symbols24},
      {{30, 8}, GraphicsMode::Symbols16},
      {{80, 25}, GraphicsMode::Sixels},
      {{80, 24, 640, 384}, GraphicsMode::Kitty},
      {{120, 40, 1200, 800}, GraphicsMode::Sixels},
      {{120, 40}, GraphicsMode::Kitty},
  };
  for (const Case& c : cases) {
    const auto p = GraphicsRenderer::Place(c.Mode, c.Size);
    const bool pixels = c.Mode == GraphicsMode::Sixels || c.Mode == GraphicsMode::Kitty;
    const int rows = pixels ? c.Size.Rows - 1 : c.Size.Rows;  // a picture must not reach the last row
    SCOPED_TRACE(::testing::Message() << c.Size.Columns << " x " << c.Size.Rows);
    EXPECT_GE(p.Column, 0);
    EXPECT_GE(p.Row, 0);
    EXPECT_LE(p.Column + p.Columns, c.Size.Columns);
    EXPECT_LE(p.Row + p.Rows, rows);
    EXPECT_TRUE(p.Columns == c.Size.Columns || p.Rows == rows) << "as large as it fits";
    EXPECT_LE(std::abs(2 * p.Column + p.Columns - c.Size.Columns), 1) << "centred";
    EXPECT_LE(std::abs(2 * p.Row + p.Rows - rows), 1) << "centred";
    // Cells twice as tall as wide unless the terminal tells its pixels.
    const double cell_ratio = c.Size.PixelWidth > 0 ? (double(c.Size.PixelWidth) / c.Size.Columns) /
                                                          (double(c.Size.PixelHeight) / c.Size.Rows)
                                                    : 0.5;
    const double aspect = p.Columns * cell_ratio / p.Rows;
    EXPECT_NEAR(aspect, 4.0 / 3.0, 4.0 / 3.0 * (1.0 / p.Rows + 1.0 / p.Columns) + 0.01);
  }
}

// Symbols at 4:3 would leave a cell more than 8 pixels across in fewer than 30 rows, too wide for the texts'
// characters: where the terminal has 80 columns, they take them.
TEST(GraphicsPlacement, SymbolsTakeEightyColumnsWhereThereAre) {
  struct Case {
    TerminalSize Size;
    GraphicsRenderer::Placement Place;
  };
  const Case cases[] = {
      {{80, 25}, {0, 0, 80, 25}},   {{80, 24}, {0, 0, 80, 24}},           {{120, 25}, {20, 0, 80, 25}},
      {{81, 20}, {0, 0, 80, 20}},   {{80, 25, 640, 400}, {0, 0, 80, 25}}, {{100, 30}, {10, 0, 80, 30}},
      {{120, 40}, {7, 0, 106, 40}},
  };
  for (const Case& c : cases) {
    for (const GraphicsMode mode : {GraphicsMode::Symbols16, GraphicsMode::Symbols24}) {
      const auto p = GraphicsRenderer::Place(mode, c.Size);
      EXPECT_EQ((std::vector<int>{p.Column, p.Row, p.Columns, p.Rows}),
                (std::vector<int>{c.Place.Column, c.Place.Row, c.Place.Columns, c.Place.Rows}))
          << c.Size.Columns << " x " << c.Size.Rows;
    }
  }
}

// chafa prints nothing in sixel mode where its detection finds no sixels: forced, they must come anyway.
TEST(GraphicsPictures, SixelsAndKittyWhereTheTerminalDoesNotAnnounceThem) {
  auto m = Stripes();
  for (GraphicsMode mode : {GraphicsMode::Sixels, GraphicsMode::Kitty}) {
    GraphicsRenderer renderer(mode, TmuxWithoutColorterm().Get());
    std::string out;
    renderer.Render(*m, {80, 25, 800, 500}, out);
    VirtualTerminal vt(80, 25);
    vt.Feed(out);
    EXPECT_EQ(vt.Pictures(), 1) << (mode == GraphicsMode::Sixels ? "sixels" : "kitty");
    EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
    EXPECT_EQ(vt.Printed(), 0);
  }
}

}  // namespace
}  // namespace vorti
