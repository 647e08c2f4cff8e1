// What the machine's screen says in words, for the page's text of the screen: what a screen reader reads
// and announces in place of the pixels. The text screen is its rows; while a line is read, the question is
// the text before the line's start on its row and the answer what has been typed of the line. The graphics
// screen is the texts that the graphics kernel drew on it (Machine::DrawnTexts), in the order of reading,
// and among them those drawn again since a given moment: an animation's readouts, redrawn at every step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace vorti {

struct ScreenText {
  DisplayMode Mode = DisplayMode::Text;
  // The text screen's 25 rows, each without its trailing blanks; or the graphics screen's texts from the top
  // down and, at the same height, from the left, each without its blanks at either end. A text of blanks
  // and blocks alone (the field under a readout, an eraser) is a picture, and is left out. UTF-8.
  std::vector<std::string> Rows;
  // The graphics screen's texts drawn after the text numbered `since` (DrawnText::Serial), as in Rows.
  std::vector<std::string> Redrawn;
  // While the text screen reads a line: Machine::LinesBegun, the row where the line began, the text before
  // it on that row (without blanks at either end) and the answer as typed so far, its blanks kept; both
  // empty once the line's start has scrolled out of the console's window.
  bool Reading = false;
  uint32_t Line = 0;
  int LineRow = 0;
  std::string Question;
  std::string Answer;

  bool operator==(const ScreenText&) const = default;
};

ScreenText ReadScreen(const Machine& machine, uint32_t since);

}  // namespace vorti
