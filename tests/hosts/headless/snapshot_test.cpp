#include "hosts/headless/snapshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_render.h"
#include "tests/support/png_reader.h"

namespace vorti {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

class SnapshotTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/snapshot_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
};

TEST_F(SnapshotTest, GraphicsModeIsTheFramebufferInThePalette) {
  Machine& m = *machine_;
  m.Mode = DisplayMode::Graphics;
  for (int y = 0; y < Machine::kHeight; ++y)
    for (int x = 0; x < Machine::kWidth; ++x) m.Pixel(x, y) = static_cast<uint8_t>((x / 3 + y * 7) % 16);
  m.Pixel(639, 479) = 14;

  std::string error;
  ASSERT_TRUE(SavePngSnapshot(m, File("g.png"), error)) << error;
  const RgbImage png = ReadPng(File("g.png"));
  ASSERT_EQ(png.Width, 640);
  ASSERT_EQ(png.Height, 480);
  EXPECT_TRUE(png.Indexed);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) wrong += png.At(x, y) != kPalette[m.Pixel(x, y)];
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(png.At(639, 479), 0xFFFF55u);
}

TEST_F(SnapshotTest, TextModeIsTheTextScreenWithoutTheCursor) {
  Machine& m = *machine_;
  m.Frame.fill(15);  // left over from a graphics phase: must not show
  for (TextCell& cell : m.Text) cell = {' ', 0x1E};
  m.Cell(0, 0) = {219, 0x1E};
  m.Cell(79, 24) = {219, 0x4F};
  m.Cell(10, 5) = {'A', 0x07};
  m.CursorColumn = 1;  // on a blank cell, whose cursor would be yellow
  m.CursorRow = 0;
  m.ReadingLine = true;

  std::string error;
  ASSERT_TRUE(SavePngSnapshot(m, File("t.png"), error)) << error;
  const RgbImage png = ReadPng(File("t.png"));
  ASSERT_EQ(png.Width, 640);
  ASSERT_EQ(png.Height, 400);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(png.At(x, y), 0xFFFF55u);              // the full block, yellow
      EXPECT_EQ(png.At(8 + x, y), 0x0000AAu);          // the cursor's cell, blue only
      EXPECT_EQ(png.At(632 + x, 384 + y), 0xFFFFFFu);  // white block on red
    }
  }
  std::vector<uint8_t> expected(static_cast<size_t>(kTextPixelWidth) * kTextPixelHeight);
  RenderTextScreen(m, expected.data(), false);
  int wrong = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      wrong += png.At(x, y) != kPalette[expected[static_cast<size_t>(y) * 640 + x]];
  EXPECT_EQ(wrong, 0);
}

TEST_F(SnapshotTest, TextFileHoldsCharactersAndColoursInAlignedGrids) {
  Machine& m = *machine_;
  m.Cell(0, 0) = {'A', 0x1E};
  m.Cell(1, 0) = {248, 0x4F};
  m.Cell(2, 0) = {0, 0x70};
  m.Cell(3, 0) = {1, 0x07};
  m.Cell(79, 24) = {133, 0x12};
  m.Mode = DisplayMode::Graphics;  // the text screen is still there behind the graphics

  std::string error;
  ASSERT_TRUE(SaveTextSnapshot(m, File("s.txt"), error)) << error;
  const std::string text = ReadFile(File("s.txt"));
  EXPECT_EQ(text, TextSnapshot(m));
  ASSERT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 77u);
  EXPECT_EQ(lines[0], "A° ☺" + std::string(76, ' '));
  EXPECT_EQ(lines[1], std::string(80, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + "à");
  EXPECT_EQ(lines[25], "--- foreground");
  EXPECT_EQ(lines[26], "EF07" + std::string(76, '7'));
  EXPECT_EQ(lines[50], std::string(79, '7') + "2");
  EXPECT_EQ(lines[51], "--- background");
  EXPECT_EQ(lines[52], "1470" + std::string(76, '0'));
  EXPECT_EQ(lines[76], std::string(79, '0') + "1");
}

TEST_F(SnapshotTest, UnwritableFileIsReported) {
  for (const char* name : {"missing/s.png", "missing/s.txt"}) {
    const std::string path = File(name);
    std::string error;
    const bool saved = std::string(name).ends_with(".png") ? SavePngSnapshot(*machine_, path, error)
                                                           : SaveTextSnapshot(*machine_, path, error);
    EXPECT_FALSE(saved) << name;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vorti
