#include "hosts/headless/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace vorti {
namespace {

constexpr int kSlowestDelay = 2;  // hundredths of a second: browsers play less as 10
constexpr size_t kFlushBytes = 1 << 16;

struct Rectangle {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The smallest rectangle that holds every pixel that differs, or the top left pixel when none does.
Rectangle ChangedRectangle(const uint8_t* before, const uint8_t* after) {
  constexpr int kWidth = Machine::kWidth, kHeight = Machine::kHeight;
  auto row = [](const uint8_t* picture, int y) { return picture + static_cast<size_t>(y) * kWidth; };
  int top = 0;
  while (top < kHeight && std::memcmp(row(before, top), row(after, top), kWidth) == 0) ++top;
  if (top == kHeight) return {0, 0, 1, 1};
  int bottom = kHeight - 1;
  while (std::memcmp(row(before, bottom), row(after, bottom), kWidth) == 0) --bottom;
  int left = kWidth, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* b = row(before, y);
    const uint8_t* a = row(after, y);
    for (int x = 0; x < left; ++x)
      if (a[x] != b[x]) {
        left = x;
        break;
      }
    for (int x = kWidth - 1; x > right; --x)
      if (a[x] != b[x]) {
        right = x;
        break;
      }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// The lowest palette index that no changed pixel of the rectangle has, or NO_TRANSPARENT_COLOR when each one
// is there.
int UnusedColour(const uint8_t* before, const uint8_t* after, const Rectangle& rectangle) {
  unsigned used = 0;
  for (int y = rectangle.Top; y < rectangle.Top + rectangle.Height; ++y) {
    const size_t start = static_cast<size_t>(y) * Machine::kWidth + rectangle.Left;
    for (int x = 0; x < rectangle.Width; ++x)
      if (after[start + x] != before[start + x]) used |= 1u << after[start + x];
  }
  for (int index = 0; index < static_cast<int>(kPalette.size()); ++index)
    if ((used & 1u << index) == 0) return index;
  return NO_TRANSPARENT_COLOR;
}

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "giflib error " + std::to_string(code);
}

}  // namespace

int GifFrameDelay(int steps_per_second, uint64_t frame) {
  if (steps_per_second <= 0 || 100 / steps_per_second < kSlowestDelay) return kSlowestDelay;
  // Where frame n ends, in hundredths rounded: unsigned arithmetic, so that the difference stays right even
  // where the sum would not fit.
  const auto r = static_cast<uint64_t>(steps_per_second);
  auto end = [r](uint64_t n) { return n / r * 100 + (n % r * 200 + r) / (2 * r); };
  return static_cast<int>(end(frame + 1) - end(frame));
}

GifRecorder::~GifRecorder() {
  Abandon();
}

int GifRecorder::Output(GifFileType* gif, const uint8_t* bytes, int length) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  try {
    self->pending_.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    self->write_error_ = "out of memory";
    return 0;
  }
  return length;
}

bool GifRecorder::Start(const std::string& path, std::string& error) {
  shown_ = std::make_unique<std::array<uint8_t, Machine::kWidth * Machine::kHeight>>();
  if (!file_.Open(path, error)) return false;
  int code = 0;
  gif_ = EGifOpen(this, Output, &code);
  if (gif_ == nullptr) {
    error = GifError(code);
    return Failed(error);
  }
  EGifSetGifVersion(gif_, true);
  GifColorType colours[kPalette.size()];
  for (size_t i = 0; i < kPalette.size(); ++i)
    colours[i] = {static_cast<GifByteType>(kPalette[i] >> 16), static_cast<GifByteType>(kPalette[i] >> 8),
                  static_cast<GifByteType>(kPalette[i])};
  ColorMapObject* palette = GifMakeMapObject(static_cast<int>(kPalette.size()), colours);
  if (palette == nullptr) {
    error = "out of memory";
    return Failed(error);
  }
  // The colour resolution is the palette's 8 bits a primary; the screen's background is never shown, since
  // the first frame covers it.
  const int put = EGifPutScreenDesc(gif_, Machine::kWidth, Machine::kHeight, 8, 0, palette);
  GifFreeMapObject(palette);
  // Played in a loop: the application extension that every browser reads, with a count of 0.
  static constexpr GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static constexpr GifByteType kLoopForEver[] = {1, 0, 0};
  if (put == GIF_ERROR || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopName, kLoopName) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopForEver, kLoopForEver) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR)
    return Failed(error);
  return Flush(error);
}

bool GifRecorder::Take(const Machine& machine, std::string& error) {
  const uint8_t* after = machine.Frame.data();
  uint8_t* before = shown_->data();
  const Rectangle changed =
      frames_ == 0 ? Rectangle{0, 0, Machine::kWidth, Machine::kHeight} : ChangedRectangle(before, after);
  // A pixel that the frame leaves as it was is drawn in an index that none of its changed pixels has: long
  // runs of it are what LZW packs best. With all 16 colours among the changed pixels the rectangle is stored
  // whole, which is exact too and keeps every frame at 4 bits a code.
  const int transparent = frames_ == 0 ? NO_TRANSPARENT_COLOR : UnusedColour(before, after, changed);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = GifFrameDelay(steps_per_second_, frames_);
  control.TransparentColor = transparent;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR ||
      EGifPutImageDesc(gif_, changed.Left, changed.Top, changed.Width, changed.Height, false, nullptr) ==
          GIF_ERROR)
    return Failed(error);
  for (int y = changed.Top; y < changed.Top + changed.Height; ++y) {
    const size_t start = static_cast<size_t>(y) * Machine::kWidth + changed.Left;
    for (int x = 0; x < changed.Width; ++x) {
      const uint8_t pixel = after[start + x];
      row_[x] = transparent != NO_TRANSPARENT_COLOR && pixel == before[start + x]
                    ? static_cast<uint8_t>(transparent)
                    : pixel;
    }
    std::memcpy(before + start, after + start, static_cast<size_t>(changed.Width));
    // giflib masks the row in place: it gets the copy.
    if (EGifPutLine(gif_, row_.data(), changed.Width) == GIF_ERROR) return Failed(error);
  }
  ++frames_;
  return pending_.size() < kFlushBytes || Flush(error);
}

bool GifRecorder::Finish(std::string& error) {
  int code = 0;
  GifFileType* gif = gif_;
  gif_ = nullptr;
  if (EGifCloseFile(gif, &code) == GIF_ERROR) {
    if (write_error_.empty()) write_error_ = GifError(code);
    return Failed(error);
  }
  return Flush(error) && file_.Commit(error);
}

void GifRecorder::Abandon() noexcept {
  // giflib's own clean-up writes the trailer through Output, which only appends to memory.
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(gif_, &code);
    gif_ = nullptr;
  }
  file_.Abandon();
}

bool GifRecorder::Flush(std::string& error) {
  if (!file_.Write(pending_, error)) {
    Abandon();
    return false;
  }
  pending_.clear();
  return true;
}

bool GifRecorder::Failed(std::string& error) {
  if (!write_error_.empty()) {
    error = write_error_;
  } else if (error.empty() && gif_ != nullptr) {
    error = GifError(gif_->Error);
  }
  if (error.empty()) error = "the GIF could not be made";
  Abandon();
  return false;
}

}  // namespace vorti
