#include "hosts/headless/gif_recorder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <vector>

#include "tests/support/gif_reader.h"

namespace vorti {
namespace {

TEST(GifFrameDelayTest, TheStepsTimeInHundredthsAndNeverUnderTwo) {
  struct Case {
    int StepsPerSecond;
    std::vector<int> Delays;  // of the first frames
  };
  const Case cases[] = {
      {60, {2, 2, 2, 2}},  // browsers would play 1 as 10: 50 frames a second instead of 60
      {0, {2, 2}},         // as fast as can be
      {1000, {2}},
      {51, {2, 2}},
      {50, {2, 2, 2}},
      {25, {4, 4, 4}},
      {30, {3, 4, 3, 3, 4, 3}},  // 100 hundredths in every 30 frames
      {7, {14, 15, 14, 14, 14, 15, 14}},
      {1, {100, 100}},
  };
  for (const Case& c : cases) {
    std::vector<int> delays;
    for (uint64_t frame = 0; frame < c.Delays.size(); ++frame)
      delays.push_back(GifFrameDelay(c.StepsPerSecond, frame));
    EXPECT_EQ(delays, c.Delays) << c.StepsPerSecond;
  }
  for (int rate : {3, 7, 30, 49}) {
    int total = 0;
    for (uint64_t frame = 0; frame < static_cast<uint64_t>(rate); ++frame)
      total += GifFrameDelay(rate, frame);
    EXPECT_EQ(total, 100) << "a second's steps play a second, at " << rate;
  }
  // Far into a recording the frames still add up, without an overflow.
  EXPECT_EQ(GifFrameDelay(30, 30 * (uint64_t{1} << 58) + 2), GifFrameDelay(30, 2));
}

class GifRecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/gif_recorder_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }

  std::string folder_;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
};

TEST_F(GifRecorderTest, FramesAreTheScreensOneAfterTheOtherWithTheRectangleThatChanged) {
  Machine& m = *machine_;
  m.Mode = DisplayMode::Graphics;
  for (int y = 0; y < Machine::kHeight; ++y)
    for (int x = 0; x < Machine::kWidth; ++x) m.Pixel(x, y) = static_cast<uint8_t>((x * 7 + y * 13) % 16);
  struct Step {
    void (*Change)(Machine&);
    int Left, Top, Width, Height;  // the rectangle the frame must store
    int Transparent;               // the index of the pixels that stay, -1 for none
    int Drawn;                     // the pixels it must draw: those that changed
  };
  const Step steps[] = {
      {[](Machine&) {}, 0, 0, 640, 480, -1, 640 * 480},  // the first frame: the whole screen
      {[](Machine& s) { s.Pixel(639, 479) ^= 15; }, 639, 479, 1, 1, 0, 1},  // the last pixel alone, now 3
      {[](Machine&) {}, 0, 0, 1, 1, 0, 0},                                  // nothing: one pixel that stays
      {[](Machine& s) {
         s.Pixel(10, 300) = 1;
         s.Pixel(200, 20) = 2;
         s.Pixel(100, 400) ^= 3;  // 15
       },
       10, 20, 191, 381, 0, 3},
      // Row 0 has colour 9 at x = 15, 31, ..., 239: those pixels take each other colour, so that 9 is the one
      // index that the frame can leave them in. Any other would draw one of them as it was.
      {[](Machine& s) {
         for (int k = 0; k < 15; ++k) s.Pixel(15 + 16 * k, 0) = static_cast<uint8_t>(k < 9 ? k : k + 1);
       },
       15, 0, 225, 1, 9, 15},
      // Every pixel changes, to each of the 16 colours: no index is free, the rectangle is stored whole.
      {[](Machine& s) {
         for (uint8_t& pixel : s.Frame) pixel = static_cast<uint8_t>(15 - pixel);
       },
       0, 0, 640, 480, -1, 640 * 480},
  };
  GifRecorder recorder(30);
  std::string error;
  ASSERT_TRUE(recorder.Start(File("a.gif"), error)) << error;
  std::vector<std::vector<uint8_t>> screens;
  for (const Step& step : steps) {
    step.Change(m);
    screens.emplace_back(m.Frame.begin(), m.Frame.end());
    ASSERT_TRUE(recorder.Take(m, error)) << error;
  }
  EXPECT_EQ(Entries(), 1u);
  EXPECT_FALSE(std::filesystem::exists(File("a.gif"))) << "the GIF appears once it is complete";
  ASSERT_TRUE(recorder.Finish(error)) << error;
  EXPECT_EQ(Entries(), 1u) << "nothing left beside it";

  const GifMovie movie = ReadGif(File("a.gif"));
  EXPECT_EQ(movie.Width, 640);
  EXPECT_EQ(movie.Height, 480);
  EXPECT_EQ(movie.Palette, std::vector<uint32_t>(kPalette.begin(), kPalette.end()));
  EXPECT_TRUE(movie.LoopsForEver);
  ASSERT_EQ(movie.Frames.size(), std::size(steps));
  const int delays[] = {3, 4, 3, 3, 4, 3};
  for (size_t i = 0; i < movie.Frames.size(); ++i) {
    const GifFrame& frame = movie.Frames[i];
    EXPECT_EQ(frame.Left, steps[i].Left) << i;
    EXPECT_EQ(frame.Top, steps[i].Top) << i;
    EXPECT_EQ(frame.Width, steps[i].Width) << i;
    EXPECT_EQ(frame.Height, steps[i].Height) << i;
    EXPECT_EQ(frame.Delay, delays[i]) << i;
    EXPECT_EQ(frame.Transparent, steps[i].Transparent) << i;
    EXPECT_EQ(frame.Drawn, steps[i].Drawn) << i;
    EXPECT_EQ(frame.CodeSize, 4) << i << ": 16 colours, 4 bits a code";
    EXPECT_TRUE(frame.Screen == screens[i]) << "frame " << i << " is not the screen of its step";
  }
}

TEST_F(GifRecorderTest, WhatFailsLeavesNothingAndKeepsTheFileThatWasThere) {
  std::ofstream(File("a.gif")) << "the GIF before";
  std::filesystem::create_symlink("a.gif", File("link.gif"));
  std::string error;
  {
    GifRecorder refused(60);
    EXPECT_FALSE(refused.Start(File("link.gif"), error));
    EXPECT_EQ(error, "it is a symbolic link, which a snapshot does not follow");
  }
  {
    GifRecorder abandoned(60);
    ASSERT_TRUE(abandoned.Start(File("a.gif"), error)) << error;
    ASSERT_TRUE(abandoned.Take(*machine_, error)) << error;
  }  // not finished: gone with the recorder
  EXPECT_EQ(Entries(), 2u);

  // A file size limit makes the writes fail part of the way; the signal would end the process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit limit = old_limit;
  limit.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  GifRecorder recorder(60);
  bool written = recorder.Start(File("a.gif"), error);
  // Random pixels compress badly: a few frames are more than the limit.
  for (int frame = 0; written && frame < 20; ++frame) {
    for (uint8_t& pixel : machine_->Frame) pixel = static_cast<uint8_t>(random() % 16);
    written = recorder.Take(*machine_, error);
  }
  if (written) written = recorder.Finish(error);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(Entries(), 2u);
  std::ifstream in(File("a.gif"));
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "the GIF before");
}

}  // namespace
}  // namespace vorti
