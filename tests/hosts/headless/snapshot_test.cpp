#include "hosts/headless/snapshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

bool Save(bool png, const Machine& machine, const std::string& path, std::string& error) {
  return png ? SavePngSnapshot(machine, path, error) : SaveTextSnapshot(machine, path, error);
}

// Every entry of a folder with its kind and what it holds (a link's target, a file's bytes), to show that a
// failed snapshot changed nothing, left nothing behind.
std::string Listing(const std::string& folder) {
  std::vector<std::string> entries;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
    std::string line = entry.path().filename().string();
    if (entry.is_symlink()) {
      line += " -> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      line += ": " + ReadFile(entry.path().string());
    } else {
      line += entry.is_directory() ? " (folder)" : " (other)";
    }
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  std::string listing;
  for (const std::string& entry : entries) listing += entry + "\n";
  return listing;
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

uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct Chunk {
  std::string Type;
  std::string Data;
};

// The chunks of a PNG, each CRC checked by zlib; a fault in the framing is a test failure.
std::vector<Chunk> Chunks(const std::string& png) {
  std::vector<Chunk> chunks;
  if (png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  for (size_t at = 8; at < png.size();) {
    if (png.size() - at < 12) {
      ADD_FAILURE() << "a chunk cut short at byte " << at;
      break;
    }
    const uint32_t length = BigEndian(png, at);
    if (png.size() - at - 12 < length) {
      ADD_FAILURE() << "a chunk of " << length << " bytes at byte " << at << " runs past the end";
      break;
    }
    const auto* typed = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    EXPECT_EQ(crc32(0, typed, 4 + length), BigEndian(png, at + 8 + length)) << png.substr(at + 4, 4);
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

// Each snapshot decoded on its own (zlib, not the library that compressed it) against the palette indices it
// shows, in an order where the kept buffers would carry one snapshot's rows into the next: graphics, the
// shorter text screen, graphics again.
TEST_F(SnapshotTest, EverySnapshotIsAValidPngOfTheIndicesShown) {
  Machine& m = *machine_;
  for (TextCell& cell : m.Text) cell = {176, 0x1E};
  m.Cell(5, 3) = {'A', 0x4F};
  struct Case {
    DisplayMode Mode;
    int Seed;
  };
  for (const Case& c :
       {Case{DisplayMode::Graphics, 1}, Case{DisplayMode::Text, 0}, Case{DisplayMode::Graphics, 2}}) {
    m.Mode = c.Mode;
    for (int y = 0; y < Machine::kHeight; ++y)
      for (int x = 0; x < Machine::kWidth; ++x)
        m.Pixel(x, y) = static_cast<uint8_t>(x < 400 ? 0 : (x * c.Seed + y / 5) % 16);
    const int height = c.Mode == DisplayMode::Text ? kTextPixelHeight : Machine::kHeight;
    std::vector<uint8_t> shown(m.Frame.begin(), m.Frame.end());
    if (c.Mode == DisplayMode::Text) RenderTextScreen(m, shown.data(), false);

    std::string error;
    const std::string* png = EncodePngSnapshot(m, error);
    ASSERT_NE(png, nullptr) << error;
    const std::vector<Chunk> chunks = Chunks(*png);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].Type, "IHDR");
    EXPECT_EQ(chunks[1].Type, "PLTE");
    EXPECT_EQ(chunks[2].Type, "IDAT");
    EXPECT_EQ(chunks[3].Type, "IEND");
    EXPECT_EQ(chunks[3].Data, "");
    // 640 x height, 4 bits a pixel of a palette, deflate, the standard filters, not interlaced.
    const std::string header = chunks[0].Data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(BigEndian(header, 0), 640u);
    EXPECT_EQ(BigEndian(header, 4), static_cast<uint32_t>(height));
    EXPECT_EQ(header.substr(8), std::string("\x04\x03\0\0\0", 5));
    ASSERT_EQ(chunks[1].Data.size(), 48u);
    for (size_t i = 0; i < kPalette.size(); ++i)
      EXPECT_EQ(BigEndian(std::string(1, '\0') + chunks[1].Data.substr(3 * i, 3), 0), kPalette[i]) << i;

    const size_t row_bytes = 1 + 320;
    std::vector<uint8_t> rows(row_bytes * height + 1);
    uLongf size = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(chunks[2].Data.data()),
                         chunks[2].Data.size()),
              Z_OK);
    ASSERT_EQ(size, row_bytes * height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = rows.data() + row_bytes * y;
      EXPECT_EQ(row[0], 0) << "the filter of row " << y;
      for (int x = 0; x < 640; ++x)
        wrong +=
            (x % 2 ? row[1 + x / 2] & 0x0F : row[1 + x / 2] >> 4) != shown[static_cast<size_t>(y) * 640 + x];
    }
    EXPECT_EQ(wrong, 0) << "seed " << c.Seed;
  }
}

// A snapshot takes again what the last one compressed of the rows that did not change: the file must still
// be a function of the picture alone, whatever was snapped before it. Each picture is snapped once after a
// history and compared with its bytes after another: the first snapshot of its kind, after a picture that
// differs in one row, in every band, after the text screen, and after a failed save.
TEST_F(SnapshotTest, APictureGivesTheSameFileWhateverWasSnappedBefore) {
  Machine& m = *machine_;
  const auto draw = [&m](int seed) {
    m.Mode = DisplayMode::Graphics;
    for (int y = 0; y < Machine::kHeight; ++y)
      for (int x = 0; x < Machine::kWidth; ++x)
        m.Pixel(x, y) = static_cast<uint8_t>(y > 100 && y < 300 ? (x / (seed + 1) + y) % 16 : (y / 40) % 16);
  };
  const auto encode = [&m]() {
    std::string error;
    const std::string* png = EncodePngSnapshot(m, error);
    EXPECT_NE(png, nullptr) << error;
    return png ? *png : std::string();
  };
  draw(0);
  const std::string first = encode();
  draw(1);
  const std::string other = encode();
  ASSERT_NE(first, other);

  struct History {
    const char* Name;
    std::function<void()> Before;
  };
  const std::vector<History> histories = {
      {"the same picture", [&] { draw(0); }},
      {"a row changed", [&] { draw(0), m.Pixel(5, 250) ^= 1; }},
      {"the last row changed", [&] { draw(0), m.Pixel(639, 479) ^= 1; }},
      {"every band changed",
       [&] {
         draw(0);
         for (int y = 0; y < Machine::kHeight; y += 8) m.Pixel(y % 640, y) ^= 3;
       }},
      {"the other picture", [&] { draw(1); }},
      {"the text screen",
       [&] {
         m.Mode = DisplayMode::Text;
         for (TextCell& cell : m.Text) cell = {'#', 0x1E};
       }},
  };
  for (const History& history : histories) {
    history.Before();
    encode();
    std::string error;
    EXPECT_FALSE(SavePngSnapshot(m, File("missing/s.png"), error));
    draw(0);
    EXPECT_EQ(encode(), first) << "after " << history.Name;
    draw(1);
    EXPECT_EQ(encode(), other) << "after " << history.Name;
  }
  // The text screen likewise: after graphics whose bands it shares in part, and after another text screen.
  m.Mode = DisplayMode::Text;
  for (TextCell& cell : m.Text) cell = {'A', 0x07};
  m.Cell(3, 12) = {'B', 0x4F};
  const std::string text = encode();
  m.Cell(3, 12) = {'C', 0x4F};
  encode();
  draw(0);
  encode();
  m.Mode = DisplayMode::Text;
  m.Cell(3, 12) = {'B', 0x4F};
  EXPECT_EQ(encode(), text);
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

TEST_F(SnapshotTest, WhatIsNotARegularFileIsRefusedAndLeftAsItWas) {
  ASSERT_EQ(mkfifo(File("fifo").c_str(), 0644), 0);
  // Held open, so that a writer that opens the FIFO does not wait for ever for a reader.
  const int reader = open(File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::filesystem::create_directory(File("folder"));
  std::ofstream(File("old.txt")) << "old";
  std::filesystem::create_symlink("old.txt", File("link"));
  std::filesystem::create_symlink("nowhere", File("dangling"));
  struct Case {
    std::string Name;
    std::string Reason;
  };
  const std::string link = "it is a symbolic link, which a snapshot does not follow";
  std::vector<Case> cases = {
      {"fifo", "it is a FIFO, not a regular file"},
      {"folder", "it is a folder, not a regular file"},
      {"link", link},
      {"dangling", link},
  };
  // A write there fails, and a writer that cleans up after itself then removes the link.
  struct stat full {};
  if (stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode)) {
    std::filesystem::create_symlink("/dev/full", File("full"));
    cases.push_back({"full", link});
  }
  const std::string before = Listing(folder_);
  for (bool png : {true, false}) {
    for (const Case& c : cases) {
      std::string error;
      EXPECT_FALSE(Save(png, *machine_, File(c.Name), error)) << c.Name << png;
      EXPECT_EQ(error, c.Reason) << c.Name << png;
      ASSERT_EQ(Listing(folder_), before) << c.Name << png;
    }
    // Only the name itself is checked: a link to a folder on the way is a folder.
    std::filesystem::create_symlink("folder", File("to-folder"));
    std::string error;
    EXPECT_TRUE(Save(png, *machine_, File("to-folder/s"), error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(File("folder/s")));
    std::filesystem::remove(File("to-folder"));
    std::filesystem::remove(File("folder/s"));
  }
  char pending[16];
  EXPECT_EQ(read(reader, pending, sizeof pending), 0) << "something was written into the FIFO";
  close(reader);
}

TEST_F(SnapshotTest, AFailedWriteKeepsTheFileThatWasThere) {
  // A file size limit makes the write fail part of the way, for root too; the signal would end the process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  for (const char* name : {"s.png", "s.txt"}) {
    std::ofstream(File(name)) << "the snapshot before";
    const std::string before = Listing(folder_);
    rlimit limit = old_limit;
    limit.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string error;
    const bool saved = Save(std::string(name).ends_with(".png"), *machine_, File(name), error);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(saved) << name;
    EXPECT_EQ(error, "File too large") << name;
    EXPECT_EQ(Listing(folder_), before) << name;
  }
  std::signal(SIGXFSZ, old_handler);
}

// A snapshot that replaces a file keeps the file's mode; a new one gets the umask's.
TEST_F(SnapshotTest, ASnapshotKeepsTheModeOfTheFileItReplaces) {
  const mode_t old_umask = umask(027);
  for (const char* name : {"s.png", "s.txt", "new.png", "new.txt"}) {
    const bool replacing = std::string(name).starts_with("s.");
    if (replacing) {
      std::ofstream(File(name)) << "the snapshot before";
      chmod(File(name).c_str(), 0604);
    }
    std::string error;
    const bool png = std::string(name).ends_with(".png");
    EXPECT_TRUE(Save(png, *machine_, File(name), error)) << error;
    if (png) {
      EXPECT_EQ(ReadPng(File(name)).Height, 400);
    } else {
      EXPECT_EQ(ReadFile(File(name)), TextSnapshot(*machine_));
    }
    struct stat written {};
    ASSERT_EQ(stat(File(name).c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, replacing ? 0604u : 0640u) << name;
  }
  umask(old_umask);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 4) << Listing(folder_);
}

}  // namespace
}  // namespace vorti
