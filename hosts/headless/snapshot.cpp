#include "hosts/headless/snapshot.h"

#include <png.h>

#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "hosts/common/picture.h"
#include "hosts/headless/file_replacement.h"
#include "platform/cp437.h"

namespace vorti {
namespace {

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Words8 __attribute__((vector_size(16)));

// A row of palette indices, two to a byte, the left one in the high nibble: a PNG row of bit depth 4.
void PackRow(const uint8_t* pixels, int count, uint8_t* out) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // 32 pixels at a time, as 16 little-endian pairs: the first of each pair is its low byte.
    for (; i + 32 <= count; i += 32, out += 16) {
      Words8 a, b;
      std::memcpy(&a, pixels + i, sizeof a);
      std::memcpy(&b, pixels + i + 16, sizeof b);
      a = ((a << 4) | (a >> 8)) & 0xFF;
      b = ((b << 4) | (b >> 8)) & 0xFF;
      const Bytes16 packed =
          __builtin_shufflevector(reinterpret_cast<Bytes16>(a), reinterpret_cast<Bytes16>(b), 0, 2, 4, 6, 8,
                                  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
      std::memcpy(out, &packed, sizeof packed);
    }
  }
  for (; i + 1 < count; i += 2) *out++ = static_cast<uint8_t>(pixels[i] << 4 | pixels[i + 1]);
  if (i < count) *out = static_cast<uint8_t>(pixels[i] << 4);
}

// Kept from one snapshot to the next, so that a run of them allocates nothing after the first.
struct PngWork {
  std::vector<uint8_t> text_screen = std::vector<uint8_t>(kPicturePixels);  // drawn, in text mode
  std::string file;                                                         // the PNG being made
  std::array<uint8_t, Machine::kWidth / 2> row{};
  std::string error;
  bool out_of_memory = false;
};

PngWork& Work() {
  static PngWork work;
  return work;
}

void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngWork*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
  auto& work = *static_cast<PngWork*>(png_get_io_ptr(png));
  try {
    work.file.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    work.out_of_memory = true;
  }
  // Out of the callback only after the exception is done with: a longjmp must not leave a catch block.
  if (work.out_of_memory) png_error(png, "out of memory");
}

void FlushPngBytes(png_structp) {}

// Encodes height rows of width palette indices into work.file: bit depth 4 with the machine's palette, no
// filter (which gains little on a palette picture) and zlib's fastest level, which makes a snapshot about
// a third larger than the default level, and several times faster. Nothing here has a destructor, since a
// libpng error comes back through longjmp.
bool EncodePng(PngWork& work, const uint8_t* pixels, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &work, OnPngError, OnPngWarning);
  if (png == nullptr) {
    work.error = "libpng could not start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (info == nullptr) png_error(png, "libpng could not start");
  png_set_write_fn(png, &work, AppendPngBytes, FlushPngBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPalette.size()];
  for (size_t i = 0; i < kPalette.size(); ++i)
    palette[i] = {static_cast<png_byte>(kPalette[i] >> 16), static_cast<png_byte>(kPalette[i] >> 8),
                  static_cast<png_byte>(kPalette[i])};
  png_set_PLTE(png, info, palette, static_cast<int>(kPalette.size()));
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_buffer_size(png, 1 << 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    PackRow(pixels + static_cast<size_t>(y) * width, width, work.row.data());
    png_write_row(png, work.row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SavePngSnapshot(const Machine& machine, const std::string& path, std::string& error) {
  PngWork& work = Work();
  const uint8_t* pixels = machine.Frame.data();
  const int width = Machine::kWidth;
  int height = Machine::kHeight;
  if (machine.Mode == DisplayMode::Text) {
    height = RenderIndices(machine, false, std::span<uint8_t, kPicturePixels>(work.text_screen));
    pixels = work.text_screen.data();
  }
  work.file.clear();
  work.error.clear();
  work.out_of_memory = false;
  if (!EncodePng(work, pixels, width, height)) {
    error = work.error.empty() ? "the PNG could not be made" : work.error;
    return false;
  }
  return ReplaceFile(path, work.file, error);
}

std::string TextSnapshot(const Machine& machine) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 0; row < Machine::kRows; ++row) {
    for (int column = 0; column < Machine::kColumns; ++column)
      AppendUtf8(out, Cp437ToUnicode(machine.Cell(column, row).Character));
    out += '\n';
  }
  out += "--- foreground\n";
  for (int row = 0; row < Machine::kRows; ++row) {
    for (int column = 0; column < Machine::kColumns; ++column)
      out += kHex[machine.Cell(column, row).Attribute & 0x0F];
    out += '\n';
  }
  out += "--- background\n";
  for (int row = 0; row < Machine::kRows; ++row) {
    for (int column = 0; column < Machine::kColumns; ++column)
      out += kHex[(machine.Cell(column, row).Attribute >> 4) & 0x07];
    out += '\n';
  }
  return out;
}

bool SaveTextSnapshot(const Machine& machine, const std::string& path, std::string& error) {
  return ReplaceFile(path, TextSnapshot(machine), error);
}

}  // namespace vorti
