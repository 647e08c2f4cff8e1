// Snapshots read back: a PNG as 8-bit RGB, for tests that check the pixels a host wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorti {

struct RgbImage {
  int Width = 0;
  int Height = 0;
  bool Indexed = false;             // the file holds a palette
  std::vector<uint8_t> Rgb;         // three bytes a pixel, row by row
  uint32_t At(int x, int y) const;  // 0xRRGGBB
  int Colour(int x, int y) const;   // the standard palette's index of the pixel, -1 when it has none
};

// A read failure is a test failure; the image is then empty.
RgbImage ReadPng(const std::string& path);

}  // namespace vorti
