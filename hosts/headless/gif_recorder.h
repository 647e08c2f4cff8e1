// {gif FILE N}: the animation as an animated GIF, one frame a step, in the machine's 16 colours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hosts/headless/file_replacement.h"
#include "hosts/headless/step_recorder.h"

struct GifFileType;

namespace vorti {

// The delay of frame `frame` (from 0) in hundredths of a second, for an animation of steps_per_second: frame
// after frame they add up to the time of the steps, rounded to the hundredth. A GIF counts in hundredths, and
// browsers play a delay under 2 as 10, so none is under 2: above 50 steps per second (and for 0, as fast as
// can be) the GIF plays at 50 frames a second.
int GifFrameDelay(int steps_per_second, uint64_t frame);

// The 640 x 480 screen in the exact palette (a global colour table of 16 entries, 4 bits a pixel), played in
// a loop. The first frame holds the whole screen; each further one only the smallest rectangle that holds
// what changed since the frame before, drawn over it (disposal "do not dispose"), a single pixel when nothing
// changed. Inside it the pixels that stay as they were are transparent, in an index that none of the changed
// ones has (a frame that changes pixels to each of the 16 colours has none).
class GifRecorder : public StepRecorder {
 public:
  explicit GifRecorder(int steps_per_second) : steps_per_second_(steps_per_second) {}
  ~GifRecorder() override;

  // Opens the file (like a snapshot: a name that is not a regular file is refused) and writes the GIF's head.
  bool Start(const std::string& path, std::string& error);
  bool Take(const Machine& machine, std::string& error) override;
  bool Finish(std::string& error) override;
  void Abandon() noexcept override;

 private:
  static int Output(GifFileType* gif, const uint8_t* bytes, int length);
  bool Flush(std::string& error);
  bool Failed(std::string& error);

  int steps_per_second_;
  FileReplacement file_;
  GifFileType* gif_ = nullptr;
  std::string pending_;  // encoded, not yet written to the file
  std::string write_error_;
  uint64_t frames_ = 0;
  // The picture as the frames so far leave it.
  std::unique_ptr<std::array<uint8_t, Machine::kWidth * Machine::kHeight>> shown_;
  std::array<uint8_t, Machine::kWidth> row_{};  // one row of a frame as giflib is given it
};

}  // namespace vorti
