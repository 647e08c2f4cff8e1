#include "hosts/headless/snapshot.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/common/picture.h"
#include "platform/cp437.h"

namespace vorti {

DisplayImage CaptureDisplay(const Machine& machine) {
  DisplayImage image;
  image.Width = kPictureWidth;
  image.Pixels.resize(kPicturePixels);
  image.Height = RenderIndices(machine, false, std::span<uint8_t, kPicturePixels>(image.Pixels));
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height);
  return image;
}

bool SavePngSnapshot(const Machine& machine, const std::string& path, std::string& error) {
  const DisplayImage picture = CaptureDisplay(machine);
  std::array<uint8_t, 3 * kPalette.size()> colour_map{};
  for (size_t i = 0; i < kPalette.size(); ++i) {
    colour_map[3 * i] = static_cast<uint8_t>(kPalette[i] >> 16);
    colour_map[3 * i + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    colour_map[3 * i + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.Width);
  image.height = static_cast<png_uint_32>(picture.Height);
  // With a colour map the pixels are its indices: the file is a palette PNG, 4 bits a pixel for 16 colours.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  // libpng's simplified writer removes the file itself when the write fails after opening it.
  if (png_image_write_to_file(&image, path.c_str(), 0, picture.Pixels.data(), picture.Width,
                              colour_map.data()) == 0) {
    error = image.message[0] != '\0' ? image.message : "the PNG could not be written";
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return true;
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
  const std::string text = TextSnapshot(machine);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  int saved_errno = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    saved_errno = errno;
  }
  if (!written) {
    error = std::strerror(saved_errno);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace vorti
