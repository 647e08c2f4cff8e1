// Animated GIFs read back with giflib's DGifSlurp, each frame as the screen shows it once drawn, for the
// tests of the hosts that write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorti {

struct GifFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the rectangle the frame stores
  int Delay = -1;  // hundredths of a second; -1 without a graphics control block
  int Disposal = -1;
  int Transparent = -1;         // the index that leaves the pixel below it, -1 for none
  int CodeSize = 0;             // LZW's minimum code size, as the file has it
  int Drawn = 0;                // the pixels of the rectangle that are not transparent
  std::vector<uint8_t> Screen;  // palette indices of the whole screen after the frame, row by row
};

struct GifMovie {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Palette;  // the global colour table as 0xRRGGBB
  bool LoopsForEver = false;      // the NETSCAPE2.0 extension with a count of 0
  std::vector<GifFrame> Frames;
};

// A read failure, or a frame that the reader cannot draw (not "do not dispose", interlaced, a local colour
// table), is a test failure. A frame's transparent pixels leave the screen as the frames before it left it.
GifMovie ReadGif(const std::string& path);

}  // namespace vorti
