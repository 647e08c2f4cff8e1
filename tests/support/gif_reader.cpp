#include "tests/support/gif_reader.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>

namespace vorti {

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
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.Delay = control.DelayTime;
      frame.Disposal = control.DisposalMode;
    }
    if (desc.Interlace || desc.ColorMap != nullptr || frame.Disposal != DISPOSE_DO_NOT ||
        desc.Left + desc.Width > movie.Width || desc.Top + desc.Height > movie.Height) {
      ADD_FAILURE() << path << ": frame " << i << " is not drawn over the one before it";
      break;
    }
    for (int y = 0; y < desc.Height; ++y)
      std::memcpy(&screen[static_cast<size_t>(desc.Top + y) * movie.Width + desc.Left],
                  image.RasterBits + static_cast<size_t>(y) * desc.Width, desc.Width);
    frame.Screen = screen;
    movie.Frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return movie;
}

}  // namespace vorti
