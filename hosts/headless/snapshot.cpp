#include "hosts/headless/snapshot.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "hosts/headless/file_replacement.h"
#include "platform/cp437.h"
#include "platform/text_render.h"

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

constexpr size_t kRowBytes = 1 + Machine::kWidth / 2;  // a PNG row: its filter byte, then 4 bits a pixel
// The rows go to zlib a band at a time, one text row's worth: the buffers stay small, and what the process
// touches of its memory for a snapshot is mostly zlib's own.
constexpr int kBandRows = 16;
static_assert(kTextPixelHeight % kBandRows == 0 && Machine::kHeight % kBandRows == 0);

// Kept from one snapshot to the next, so that a run of them allocates nothing after the first. The
// compressed data's buffer is left uninitialized: a page that no snapshot writes is never faulted in.
struct PngWork {
  std::array<uint8_t, kTextPixelWidth * kBandRows> text_band{};  // a text row drawn, in text mode
  std::array<uint8_t, kRowBytes * kBandRows> band{};             // the image data of the band, raw
  std::unique_ptr<uint8_t[]> compressed;
  size_t compressed_size = 0;
  std::string file;  // the PNG being made
  z_stream zlib{};
  bool zlib_ready = false;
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

// The image data of what the machine shows (height rows), compressed into work.compressed at zlib's fastest
// level without a filter (which gains little on a palette picture): a snapshot a third larger than at zlib's
// default level, in a quarter of the time. libpng would take each row to zlib on its own, which takes more
// than twice as long as a band of them at once.
bool CompressRows(PngWork& work, const Machine& machine, int height) {
  if (!work.zlib_ready) {
    if (deflateInit(&work.zlib, 1) != Z_OK) {
      work.error = "zlib could not start";
      return false;
    }
    work.zlib_ready = true;
    work.compressed_size = deflateBound(&work.zlib, kRowBytes * Machine::kHeight);
    work.compressed.reset(new uint8_t[work.compressed_size]);
  }
  deflateReset(&work.zlib);
  work.zlib.next_out = work.compressed.get();
  work.zlib.avail_out = static_cast<uInt>(work.compressed_size);
  for (int top = 0; top < height; top += kBandRows) {
    const uint8_t* pixels = machine.Frame.data() + static_cast<size_t>(top) * Machine::kWidth;
    if (machine.Mode == DisplayMode::Text) {
      RenderTextRow(machine, top / kBandRows, work.text_band.data(), false);
      pixels = work.text_band.data();
    }
    for (int y = 0; y < kBandRows; ++y) {
      uint8_t* row = work.band.data() + static_cast<size_t>(y) * kRowBytes;
      row[0] = PNG_FILTER_VALUE_NONE;
      PackRow(pixels + static_cast<size_t>(y) * Machine::kWidth, Machine::kWidth, row + 1);
    }
    work.zlib.next_in = work.band.data();
    work.zlib.avail_in = static_cast<uInt>(work.band.size());
    const bool last = top + kBandRows >= height;
    if (deflate(&work.zlib, last ? Z_FINISH : Z_NO_FLUSH) != (last ? Z_STREAM_END : Z_OK) ||
        work.zlib.avail_in != 0) {
      work.error = "zlib could not compress the picture";
      return false;
    }
  }
  return true;
}

// Writes the PNG into work.file: bit depth 4 with the machine's palette, the image data of CompressRows in
// one IDAT chunk. Nothing here has a destructor, since a libpng error comes back through longjmp.
bool EncodePng(PngWork& work, int width, int height) {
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
  png_write_info(png, info);
  // The chunks after the header as libpng frames any chunk: the image data already compressed, then the end.
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), work.compressed.get(), work.zlib.total_out);
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

const std::string* EncodePngSnapshot(const Machine& machine, std::string& error) {
  PngWork& work = Work();
  const int height = machine.Mode == DisplayMode::Text ? kTextPixelHeight : Machine::kHeight;
  work.file.clear();
  work.error.clear();
  work.out_of_memory = false;
  if (!CompressRows(work, machine, height) || !EncodePng(work, Machine::kWidth, height)) {
    error = work.error.empty() ? "the PNG could not be made" : work.error;
    return nullptr;
  }
  return &work.file;
}

bool SavePngSnapshot(const Machine& machine, const std::string& path, std::string& error) {
  const std::string* png = EncodePngSnapshot(machine, error);
  return png && ReplaceFile(path, *png, error);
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
