#include "hosts/headless/snapshot.h"

#include <zlib.h>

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
// The unit that a snapshot compresses or takes again from the last one: a text row of pixels, drawn at a
// time in text mode. Between two animation steps 10 to 15 of the 30 bands change (the vector diagrams, the
// readouts), 42 % of the rows; bands of 8 rows would change 30 %, but their blocks and flushes cost what that
// saves, for 7 % more bytes.
constexpr int kBandRows = 16;
constexpr size_t kBandBytes = kRowBytes * kBandRows;
constexpr int kBands = Machine::kHeight / kBandRows;
static_assert(kTextPixelHeight % kBandRows == 0 && Machine::kHeight % kBandRows == 0);
// zlib's run-length matching (Z_RLE): on the frames of an animation, 0.7 of the time of level 1 and 0.65 of
// level 3's, for 5 % fewer bytes than level 1 and 12 % more than level 3 (about 8 KB a frame). The smallest
// hash table that is fast: runs need none, and a reset clears it for every band compressed.
constexpr int kStrategy = Z_RLE;
constexpr int kLevel = 1;
constexpr int kMemoryLevel = 4;

// A band as the last snapshot that had it left it: its rows, the compressed piece made of them, their
// Adler-32. A piece is raw deflate started afresh (deflateReset) and ended by a full flush: it depends on
// the band's rows alone, ends on a byte, holds no final block, and so pieces concatenate into one stream.
struct Band {
  uint8_t* raw = nullptr;
  size_t size = 0;  // of the piece
  uint32_t adler = 0;
  bool known = false;  // raw, the piece and adler belong together
};

struct StreamDeleter {
  void operator()(z_stream* stream) const {
    deflateEnd(stream);
    delete stream;
  }
};

// Kept from one snapshot to the next, so that a run of them allocates nothing after the first and
// compresses only the bands that changed. The buffers are left uninitialized: a page that no snapshot
// writes is never faulted in.
struct PngWork {
  std::array<uint8_t, kTextPixelWidth * kBandRows> text_band{};  // a text row drawn, in text mode
  std::unique_ptr<uint8_t[]> rows;  // kBands + 1 bands of raw rows: the bands' own and a spare
  uint8_t* spare = nullptr;         // the band being packed, swapped in where it differs
  std::unique_ptr<uint8_t[]> pieces;
  size_t piece_capacity = 0;  // of each band's slot in pieces
  std::array<Band, kBands> bands{};
  std::unique_ptr<z_stream, StreamDeleter> stream;
  std::string file;  // the PNG being made
};

PngWork& Work() {
  static PngWork work;
  return work;
}

bool Start(PngWork& work, std::string& error) {
  std::unique_ptr<z_stream, StreamDeleter> stream(new z_stream{});
  // Where it fails, deflateInit2 has freed what it allocated, and deflateEnd then does nothing.
  if (deflateInit2(stream.get(), kLevel, Z_DEFLATED, -15, kMemoryLevel, kStrategy) != Z_OK) {
    error = "zlib could not start: out of memory";
    return false;
  }
  // A full flush adds an empty stored block to what deflateBound allows for.
  work.piece_capacity = deflateBound(stream.get(), kBandBytes) + 16;
  work.rows.reset(new uint8_t[kBandBytes * (kBands + 1)]);
  work.pieces.reset(new uint8_t[work.piece_capacity * kBands]);
  for (int b = 0; b < kBands; ++b) work.bands[b].raw = work.rows.get() + kBandBytes * b;
  work.spare = work.rows.get() + kBandBytes * kBands;
  work.stream = std::move(stream);  // last: the buffers are there once it is
  return true;
}

uint8_t* Piece(PngWork& work, int band) {
  return work.pieces.get() + work.piece_capacity * band;
}

// The piece of a band whose rows have changed: that of another band with the same rows where there is one
// (a blank row of text, the margins of a picture: the title screen has 8 different bands of 25), made
// otherwise.
bool CompressBand(PngWork& work, int index, std::string& error) {
  Band& band = work.bands[index];
  band.known = false;
  band.adler = static_cast<uint32_t>(adler32(1, band.raw, kBandBytes));
  for (int other = 0; other < kBands; ++other) {
    const Band& same = work.bands[other];
    if (!same.known || same.adler != band.adler || std::memcmp(same.raw, band.raw, kBandBytes) != 0) continue;
    std::memcpy(Piece(work, index), Piece(work, other), same.size);
    band.size = same.size;
    band.known = true;
    return true;
  }

  z_stream& stream = *work.stream;
  if (deflateReset(&stream) != Z_OK) {
    error = "zlib could not compress the picture";
    return false;
  }
  stream.next_in = band.raw;
  stream.avail_in = kBandBytes;
  stream.next_out = Piece(work, index);
  stream.avail_out = static_cast<uInt>(work.piece_capacity);
  // Room left over is the sign that the flush is complete.
  if (deflate(&stream, Z_FULL_FLUSH) != Z_OK || stream.avail_in != 0 || stream.avail_out == 0) {
    error = "zlib could not compress the picture";
    return false;
  }
  band.size = work.piece_capacity - stream.avail_out;
  band.known = true;
  return true;
}

// The bands of what the machine shows (height rows) as PNG rows without a filter, which gains little on a
// palette picture, each compressed unless it is the same as when it was last; in text mode the text screen
// drawn a row of characters at a time.
bool PackAndCompress(PngWork& work, const Machine& machine, int height, std::string& error) {
  for (int top = 0; top < height; top += kBandRows) {
    const uint8_t* pixels = machine.Frame.data() + static_cast<size_t>(top) * Machine::kWidth;
    if (machine.Mode == DisplayMode::Text) {
      RenderTextRow(machine, top / kBandRows, work.text_band.data(), false);
      pixels = work.text_band.data();
    }
    for (int y = 0; y < kBandRows; ++y) {
      uint8_t* row = work.spare + static_cast<size_t>(y) * kRowBytes;
      row[0] = 0;  // filter type None
      PackRow(pixels + static_cast<size_t>(y) * Machine::kWidth, Machine::kWidth, row + 1);
    }
    const int index = top / kBandRows;
    Band& band = work.bands[index];
    if (band.known && std::memcmp(band.raw, work.spare, kBandBytes) == 0) continue;
    std::swap(band.raw, work.spare);
    if (!CompressBand(work, index, error)) return false;
  }
  return true;
}

void AppendBigEndian(std::string& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, sizeof bytes);
}

// A PNG chunk's end: the CRC-32 of its type and data, which begin at typed.
void EndChunk(std::string& out, size_t typed) {
  AppendBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data() + typed),
                                                   static_cast<uInt>(out.size() - typed))));
}

// A PNG chunk: its length, type and data, then the CRC-32 of type and data.
void AppendChunk(std::string& out, const char (&type)[5], const uint8_t* data, size_t size) {
  AppendBigEndian(out, static_cast<uint32_t>(size));
  const size_t typed = out.size();
  out.append(type, 4);
  if (size > 0) out.append(reinterpret_cast<const char*>(data), size);
  EndChunk(out, typed);
}

// The PNG into work.file: bit depth 4 with the machine's palette, the image data one zlib stream in one IDAT
// chunk: the bands' pieces between a zlib header and a final empty block, and the Adler-32 of all the rows,
// from the bands' own.
bool EncodePng(PngWork& work, const Machine& machine, int height, std::string& error) {
  if (!work.stream && !Start(work, error)) return false;
  if (!PackAndCompress(work, machine, height, error)) return false;
  const int bands = height / kBandRows;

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
  // The zlib header (deflate, a window of 32 KiB, the fastest level, its check bits), and the final block:
  // an empty one of fixed codes, its end-of-block code alone.
  constexpr char kZlibHeader[] = {0x78, 0x01};
  constexpr char kFinalBlock[] = {0x03, 0x00};
  size_t data_size = sizeof kZlibHeader + sizeof kFinalBlock + 4;
  uint32_t adler = 1;  // of no bytes
  for (int b = 0; b < bands; ++b) {
    data_size += work.bands[b].size;
    adler = static_cast<uint32_t>(adler32_combine(adler, work.bands[b].adler, kBandBytes));
  }

  std::string& file = work.file;
  file.clear();
  file.reserve(8 + 4 * 12 + sizeof header + sizeof palette + data_size);
  file.append("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(file, "IHDR", header, sizeof header);
  AppendChunk(file, "PLTE", palette, sizeof palette);
  AppendBigEndian(file, static_cast<uint32_t>(data_size));
  const size_t typed = file.size();
  file.append("IDAT", 4);
  file.append(kZlibHeader, sizeof kZlibHeader);
  for (int b = 0; b < bands; ++b)
    file.append(reinterpret_cast<const char*>(Piece(work, b)), work.bands[b].size);
  file.append(kFinalBlock, sizeof kFinalBlock);
  AppendBigEndian(file, adler);
  EndChunk(file, typed);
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
