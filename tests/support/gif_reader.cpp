/*
 * Reads an animated GIF and plays it onto a screen of palette indices, keeping a copy after each
 * frame. giflib decodes the images, while CodeSizes walks the raw file a second time, and the two
 * results are matched by the order of the images. Failures are reported to the running test and
 * not thrown, so the caller then gets a movie that is empty or stops before the frame that could
 * not be drawn.
 */
#include "tests/support/gif_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace vorti {
namespace {

// LZW's minimum code size of each image, in the order of the file: giflib reads it but keeps it to itself.
std::vector<int> CodeSizes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> sizes;
  // Bytes taken by a colour table, 0 without one: with the low three bits at 7 that is 3 << 8 =
  // 768, three for each of 256 colours.
  auto table = [&b](size_t flags) { return (b[flags] & 0x80) != 0 ? size_t{3} << ((b[flags] & 7) + 1) : 0; };
  // Data comes in blocks led by their length; a length of 0 ends them, and the result is the
  // position after it.
  auto skip_blocks = [&b](size_t at) {
    while (at < b.size() && b[at] != 0) at += b[at] + size_t{1};
    return at + 1;
  };
  if (b.size() < 13) return sizes;
  size_t at = 13 + table(10);
  while (at < b.size() && b[at] != 0x3B) {
    if (b[at] == 0x21) {
      at = skip_blocks(at + 2);
    } else if (b[at] == 0x2C && at + 10 < b.size()) {
      // The image descriptor is 10 bytes with its flags in the last; the code size follows it and
      // any local colour table.
      at += 10 + table(at + 9);
      if (at >= b.size()) break;
      sizes.push_back(b[at]);
      at = skip_blocks(at + 1);
    } else {
      break;
    }
  }
  return sizes;
}

}  // namespace

GifMovie ReadGif(const std::string& path) {
  GifMovie movie;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << path << ": " << GifErrorString(error);
    return movie;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return movie;
  }
  const std::vector<int> code_sizes = CodeSizes(path);
  if (code_sizes.size() != static_cast<size_t>(gif->ImageCount))
    ADD_FAILURE() << path << ": " << code_sizes.size() << " code sizes for " << gif->ImageCount << " images";
  movie.Width = gif->SWidth;
  movie.Height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      movie.Palette.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
    }
  }
  std::vector<uint8_t> screen(static_cast<size_t>(movie.Width) * movie.Height,
                              static_cast<uint8_t>(gif->SBackGroundColor));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // giflib keeps the extension's name and its loop count as neighbouring blocks, hence the look
    // at pairs.
    for (int k = 0; k + 1 < image.ExtensionBlockCount; ++k) {
      const ExtensionBlock& block = image.ExtensionBlocks[k];
      const ExtensionBlock& next = image.ExtensionBlocks[k + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1)
        movie.LoopsForEver = next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
    GifFrame frame;
    const GifImageDesc& desc = image.ImageDesc;
    frame.Left = desc.Left;
    frame.Top = desc.Top;
    frame.Width = desc.Width;
    frame.Height = desc.Height;
    GraphicsControlBlock control{};
    // Without a control block Disposal stays -1, so the check below refuses the frame.
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.Delay = control.DelayTime;
      frame.Disposal = control.DisposalMode;
      frame.Transparent = control.TransparentColor;
    }
    if (static_cast<size_t>(i) < code_sizes.size()) frame.CodeSize = code_sizes[i];
    // A rectangle past the screen's edge must stop here too, or the loop below would write outside
    // screen.
    if (desc.Interlace || desc.ColorMap != nullptr || frame.Disposal != DISPOSE_DO_NOT ||
        desc.Left + desc.Width > movie.Width || desc.Top + desc.Height > movie.Height) {
      ADD_FAILURE() << path << ": frame " << i << " is not drawn over the one before it";
      break;
    }
    for (int y = 0; y < desc.Height; ++y)
      for (int x = 0; x < desc.Width; ++x) {
        const uint8_t pixel = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
        // Transparent is -1 when no index is set, which no pixel from 0 to 255 equals.
        if (pixel == frame.Transparent) continue;
        screen[static_cast<size_t>(desc.Top + y) * movie.Width + desc.Left + x] = pixel;
        ++frame.Drawn;
      }
    frame.Screen = screen;
    movie.Frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return movie;
}

}  // namespace vorti
