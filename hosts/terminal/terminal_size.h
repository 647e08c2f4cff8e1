// The size of the terminal's screen, as the kernel knows it.
#pragma once

namespace vorti {

struct TerminalSize {
  int Columns = 80;
  int Rows = 24;
  // The screen in pixels, 0 where the terminal does not tell: sixels need it to size the picture.
  int PixelWidth = 0;
  int PixelHeight = 0;

  bool operator==(const TerminalSize&) const = default;
};

// The size of the terminal on fd; where the kernel knows none (a fresh pseudo-terminal), 80 x 24.
TerminalSize QueryTerminalSize(int fd);

}  // namespace vorti
