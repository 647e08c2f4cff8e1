// Writes the code page 437 glyph tables (8 x 8 and 8 x 16) as C++ from Debian's console fonts
// (console-setup-linux, public domain), so that no font data lives in the repository.
//
//   fontgen FONT_DIR OUTPUT.cpp
//
// Each code goes through Unicode to a glyph: first the Uni2 font of the wanted size, then the package's other
// VGA fonts of that size, then the same list in the other size (8 x 16 from 8 x 8 by doubling rows, 8 x 8
// from 8 x 16 by merging pairs of rows). The output is written only when all 256 codes have a glyph.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// The VGA look of the PC, in the order in which they are asked for a missing character.
constexpr const char* kFamilies[] = {"Uni2",   "Uni1",   "Lat15",     "Lat2",    "Lat38",
                                     "Lat7",   "Greek",  "FullGreek", "CyrSlav", "FullCyrSlav",
                                     "CyrKoi", "Hebrew", "Arabic"};

struct Font {
  std::string name;
  int height = 0;
  std::map<char32_t, std::vector<uint8_t>> glyphs;  // first glyph of each character
};

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file)
    throw std::runtime_error("cannot read " + path +
                             ": the console fonts are missing (install console-setup-linux)");
  std::vector<uint8_t> data;
  std::array<uint8_t, 8192> chunk;
  int n;
  while ((n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
    data.insert(data.end(), chunk.begin(), chunk.begin() + n);
  const bool failed = n < 0;
  gzclose(file);
  if (failed) throw std::runtime_error(path + ": not a readable gzip file");
  return data;
}

// PSF version 1: a 4-byte header (magic 36 04, mode, height), 256 or 512 glyphs of one byte per row, then for
// each glyph its Unicode characters as 16-bit words, sequences after FFFE, the glyph's list closed by FFFF.
Font LoadPsf1(const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name + ".psf.gz";
  const std::vector<uint8_t> d = ReadGzip(path);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) throw std::runtime_error(path + ": not a PSF1 font");
  const int mode = d[2];
  Font font{name, d[3], {}};
  const size_t count = (mode & 1) ? 512 : 256;
  const size_t table = 4 + count * font.height;
  if (!(mode & 2)) throw std::runtime_error(path + ": the font has no Unicode table");
  if (d.size() < table) throw std::runtime_error(path + ": truncated");
  size_t p = table;
  auto word = [&]() -> uint16_t {
    if (p + 2 > d.size()) throw std::runtime_error(path + ": truncated Unicode table");
    const uint16_t w = static_cast<uint16_t>(d[p] | d[p + 1] << 8);
    p += 2;
    return w;
  };
  for (size_t g = 0; g < count; ++g) {
    bool in_sequence = false;  // a character sequence (a base and combining marks) is no single character
    for (uint16_t w = word(); w != 0xFFFF; w = word()) {
      if (w == 0xFFFE) in_sequence = true;
      if (in_sequence) continue;
      const auto first = d.begin() + static_cast<long>(4 + g * font.height);
      font.glyphs.emplace(w, std::vector<uint8_t>(first, first + font.height));
    }
  }
  return font;
}

// Characters that some tables give for a code page 437 byte in place of the usual one.
std::vector<char32_t> Candidates(uint8_t code) {
  std::vector<char32_t> c = {vorti::Cp437ToUnicode(code)};
  if (code == 0x10) c.push_back(0x25B6);  // black right-pointing triangle for the pointer
  if (code == 0x11) c.push_back(0x25C0);
  return c;
}

// Only between the two sizes, 8 and 16 rows. Halving merges each pair of rows: taking one of the two would
// lose the one-row strokes of the 16-row design (two of the three bars of 240).
std::vector<uint8_t> Resize(const std::vector<uint8_t>& glyph, int height) {
  const int from = static_cast<int>(glyph.size());
  if (from == height) return glyph;
  std::vector<uint8_t> out(height);
  for (int row = 0; row < height; ++row)
    out[row] = from > height ? static_cast<uint8_t>(glyph[2 * row] | glyph[2 * row + 1]) : glyph[row / 2];
  return out;
}

struct Found {
  std::vector<uint8_t> rows;
  std::string source;
};

std::optional<Found> Find(const std::vector<Font>& fonts, int height, uint8_t code) {
  for (int pass = 0; pass < 2; ++pass)
    for (const Font& font : fonts) {
      if ((font.height == height) != (pass == 0)) continue;
      for (char32_t u : Candidates(code)) {
        auto it = font.glyphs.find(u);
        if (it == font.glyphs.end()) continue;
        char where[64];
        std::snprintf(where, sizeof where, "U+%04X %s%s", static_cast<unsigned>(u), font.name.c_str(),
                      font.height == height  ? ""
                      : font.height > height ? ", rows merged in pairs"
                                             : ", rows doubled");
        return Found{Resize(it->second, height), where};
      }
    }
  return std::nullopt;
}

void WriteTable(std::ofstream& out, const std::vector<Font>& fonts, int height) {
  out << "extern const uint8_t kGlyphs8x" << height << "[256][" << height << "] = {\n";
  std::string missing;
  for (int code = 0; code < 256; ++code) {
    const std::optional<Found> glyph = Find(fonts, height, static_cast<uint8_t>(code));
    if (!glyph) {
      missing += " " + std::to_string(code);
      continue;
    }
    out << "    {";
    for (int row = 0; row < height; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02X", row ? ", " : "", glyph->rows[row]);
      out << hex;
    }
    char note[96];
    std::snprintf(note, sizeof note, "},  // %3d %s\n", code, glyph->source.c_str());
    out << note;
  }
  if (!missing.empty())
    throw std::runtime_error("no 8 x " + std::to_string(height) + " glyph for the codes" + missing);
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen FONT_DIR OUTPUT.cpp\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string output = argv[2];
  try {
    std::vector<Font> fonts;
    for (int height : {8, 16})
      for (const char* family : kFamilies) {
        fonts.push_back(LoadPsf1(dir, std::string(family) + "-VGA" + std::to_string(height)));
        if (fonts.back().height != height)
          throw std::runtime_error(fonts.back().name + ": glyphs are not " + std::to_string(height) +
                                   " rows high");
      }
    const std::string temporary = output + ".tmp";
    {
      std::ofstream out(temporary, std::ios::trunc);
      out << "// Generated by fontgen from console-setup-linux's fonts in " << dir << "; do not edit.\n"
          << "// Each glyph: its code, the character it was found for, and the font it came from.\n"
          << "#include \"platform/font_data.h\"\n\nnamespace vorti::font_data {\n\n";
      WriteTable(out, fonts, 8);
      out << "\n";
      WriteTable(out, fonts, 16);
      out << "\n}  // namespace vorti::font_data\n";
      if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0)
      throw std::runtime_error("cannot write " + output);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontgen: %s\n", e.what());
    std::remove((output + ".tmp").c_str());
    return 1;
  }
  return 0;
}
