#include "hosts/headless/snapshot.h"

#include <libdeflate.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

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
constexpr int kBandRows = 16;                          // a text row of pixels, drawn at a time in text mode
static_assert(kTextPixelHeight % kBandRows == 0 && Machine::kHeight % kBandRows == 0);
// libdeflate's level for the image data: its fastest on these pictures (level 1 is slower and larger), about
// as fast as zlib's fastest level and a quarter smaller (5.5 KB for the graphics at a step); levels 3 and 4
// take 3 to 10 % longer for 2 to 4 % less.
constexpr int kCompressionLevel = 2;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Kept from one snapshot to the next, so that a run of them allocates nothing after the first. The buffers
// are left uninitialized: a page that no snapshot writes is never faulted in.
struct PngWork {
  std::array<uint8_t, kTextPixelWidth * kBandRows> text_band{};  // a text row drawn, in text mode
  std::unique_ptr<uint8_t[]> rows;                               // the image data, raw
  std::unique_ptr<uint8_t[]> compressed;
  size_t compressed_capacity = 0;
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
  std::string file;  // the PNG being made
};

PngWork& Work() {
  static PngWork work;
  return work;
}

// The image data of what the machine shows (height rows) without a filter, which gains little on a palette
// picture; in text mode the text screen drawn a row of characters at a time.
void PackRows(PngWork& work, const Machine& machine, int height) {
  for (int top = 0; top < height; top += kBandRows) {
    const uint8_t* pixels = machine.Frame.data() + static_cast<size_t>(top) * Machine::kWidth;
    if (machine.Mode == DisplayMode::Text) {
      RenderTextRow(machine, top / kBandRows, work.text_band.data(), false);
      pixels = work.text_band.data();
    }
    for (int y = 0; y < kBandRows; ++y) {
      uint8_t* row = work.rows.get() + static_cast<size_t>(top + y) * kRowBytes;
      row[0] = 0;  // filter type None
      PackRow(pixels + static_cast<size_t>(y) * Machine::kWidth, Machine::kWidth, row + 1);
    }
  }
}

void AppendBigEndian(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, sizeof bytes);
}

// A PNG chunk: its length, type and data, then the CRC-32 of type and data.
void AppendChunk(std::string& out, const char (&type)[5], const uint8_t* data, size_t size) {
  AppendBigEndian(out, static_cast<uint32_t>(size));
  const size_t typed = out.size();
  out.append(type, 4);
  if (size > 0) out.append(reinterpret_cast<const char*>(data), size);
  AppendBigEndian(out, libdeflate_crc32(0, out.data() + typed, 4 + size));
}

// The PNG into work.file: bit depth 4 with the machine's palette, the image data compressed whole by
// libdeflate into one IDAT chunk.
bool EncodePng(PngWork& work, const Machine& machine, int height, std::string& error) {
  if (!work.compressor) {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor) {
      error = "libdeflate could not start: out of memory";
      return false;
    }
    work.rows.reset(new uint8_t[kRowBytes * Machine::kHeight]);
    work.compressed_capacity = libdeflate_zlib_compress_bound(compressor.get(), kRowBytes * Machine::kHeight);
    work.compressed.reset(new uint8_t[work.compressed_capacity]);
    work.compressor = std::move(compressor);  // last: the buffers are there once it is
  }
  PackRows(work, machine, height);
  const size_t compressed_size = libdeflate_zlib_compress(work.compressor.get(), work.rows.get(),
                                                          kRowBytes * static_cast<size_t>(height),
                                                          work.compressed.get(), work.compressed_capacity);
  if (compressed_size == 0) {
    error = "libdeflate could not compress the picture";
    return false;
  }

  uint8_t header[13];
  const auto put32 = [](uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  put32(header, Machine::kWidth);
  put32(header + 4, static_cast<uint32_t>(height));
  header[8] = 4;   // bits a pixel
  header[9] = 3;   // colour type: palette indices
  header[10] = 0;  // compression: deflate
  header[11] = 0;  // filter method 0: a filter type before each row
  header[12] = 0;  // no interlace
  uint8_t palette[3 * kPalette.size()];
  for (size_t i = 0; i < kPalette.size(); ++i) {
    palette[3 * i] = static_cast<uint8_t>(kPalette[i] >> 16);
    palette[3 * i + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    palette[3 * i + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  std::string& file = work.file;
  file.clear();
  file.reserve(8 + 4 * 12 + sizeof header + sizeof palette + compressed_size + 12);
  file.append("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(file, "IHDR", header, sizeof header);
  AppendChunk(file, "PLTE", palette, sizeof palette);
  AppendChunk(file, "IDAT", work.compressed.get(), compressed_size);
  AppendChunk(file, "IEND", nullptr, 0);
  return true;
}

}  // namespace

const std::string* EncodePngSnapshot(const Machine& machine, std::string& error) {
  PngWork& work = Work();
  const int height = machine.Mode == DisplayMode::Text ? kTextPixelHeight : Machine::kHeight;
  try {
    if (!EncodePng(work, machine, height, error)) return nullptr;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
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
