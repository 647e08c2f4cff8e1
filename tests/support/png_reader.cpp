/*
 * Decodes a PNG with libpng's simplified API into packed RGB bytes, and looks a pixel up by colour
 * or by palette index.
 */
#include "tests/support/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include "platform/machine.h"

namespace vorti {

uint32_t RgbImage::At(int x, int y) const {
  // In an image 4 wide, pixel (1, 2) starts at byte 3 * (2 * 4 + 1) = 27.
  const uint8_t* p = &Rgb[3 * (static_cast<size_t>(y) * Width + x)];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

int RgbImage::Colour(int x, int y) const {
  const uint32_t rgb = At(x, y);
  for (int i = 0; i < 16; ++i)
    if (kPalette[i] == rgb) return i;
  return -1;
}

RgbImage ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbImage out;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  // Taken before the format is overwritten below, which also makes PNG_IMAGE_SIZE count three
  // bytes a pixel.
  out.Indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  out.Width = static_cast<int>(image.width);
  out.Height = static_cast<int>(image.height);
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr) == 0) ADD_FAILURE() << image.message;
  return out;
}

}  // namespace vorti
