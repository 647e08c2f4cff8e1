// The display as files: a picture of the screen in the mode in force, and the text screen as text that a test
// or a person can read and compare.
#pragma once

#include <string>

#include "platform/machine.h"

namespace vorti {

// Writes the display as a PNG with the machine's palette (indexed, 4 bits a pixel, unscaled): in graphics
// mode the framebuffer (640 x 480); in text mode the text screen drawn with the 8 x 16 font (640 x 400),
// without the cursor, so that a picture does not depend on where the cursor stands. The file is written
// beside path under a name of its own and renamed to path once all of it is written (FileReplacement), so
// that a regular file there is replaced whole or not at all. A path that names anything else (a symbolic
// link, a folder, a FIFO, a device) is refused before anything is written. False, with the reason in error,
// when the snapshot is not saved; path is then as it was, and nothing is left behind.
bool SavePngSnapshot(const Machine& machine, const std::string& path, std::string& error);
// The PNG that SavePngSnapshot writes, good until the next snapshot; nullptr, with the reason in error, when
// it cannot be made.
const std::string* EncodePngSnapshot(const Machine& machine, std::string& error);

// The text screen as UTF-8 text, each line ending in a line feed:
//   25 lines of 80 characters, code page 437 shown as Unicode (0 as a blank, 1-31 as their symbols);
//   "--- foreground", then 25 lines of 80 hex digits 0-F, the text colour of each cell;
//   "--- background", then 25 lines of 80 digits 0-7.
// Column c of every grid is column c of the screen, so that a diff points at the cell.
std::string TextSnapshot(const Machine& machine);
// Writes TextSnapshot; like SavePngSnapshot on failure.
bool SaveTextSnapshot(const Machine& machine, const std::string& path, std::string& error);

}  // namespace vorti
