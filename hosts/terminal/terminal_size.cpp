/*
 * Asks the kernel for the window size; a failed call or a zero count of columns or rows leaves the
 * defaults.
 */
#include "hosts/terminal/terminal_size.h"

#include <sys/ioctl.h>

namespace vorti {

TerminalSize QueryTerminalSize(int fd) {
  winsize w = {};
  TerminalSize size;
  if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_col == 0 || w.ws_row == 0) return size;
  size.Columns = w.ws_col;
  size.Rows = w.ws_row;
  size.PixelWidth = w.ws_xpixel;
  size.PixelHeight = w.ws_ypixel;
  return size;
}

}  // namespace vorti
