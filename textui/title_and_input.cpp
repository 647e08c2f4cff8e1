#include "textui/title_and_input.h"

#include <string_view>

#include "core/state.h"
#include "platform/text_console.h"
#include "textui/parameter_dialog.h"

namespace vorti {
namespace {

// 79 characters: an 80th would wrap the cursor below the header window's only row, scroll it and lose the
// text.
constexpr std::string_view kHeader =
    " SCUOLAVERDEMONTEBELLOSUPERNA                               Ind. ELETTROTECNICO";
constexpr std::string_view kTitle = "                      VORTIMAGNETIC V.1.0  di Bortellanzi";
// The fourth line fills all 80 columns: its wrap, not an empty line, leaves the blank row above the dialog.
constexpr std::string_view kDescription[] = {
    " Il  presente  programma  permette  di  verificare  la  creazione di  un  campo",
    " magnetico  rotante  in  seguito  alla  eccitazione  di  bobine, opportunamente",
    " orientate nello spazio, con  correnti  sinusoidali di  adeguata  frequenza  ed",
    " adeguatamente sfasate tra di loro. Per terminare, dopo i grafici, premi ESCAPE.",
};
constexpr std::string_view kLineEnd = "\r\n";

enum Colour { kBlack = 0, kBlue = 1, kRed = 4, kLightGrey = 7, kWhite = 15 };

}  // namespace

void TitleAndInput() {
  State.ThreeCoils = false;
  // The window and colours are whatever the previous pass left (the whole screen on the first one).
  ClearWindow();

  SetConsoleWindow(1, 1, 80, 1);
  SetBackgroundColour(kRed);
  ClearWindow();
  SetTextColour(kBlack);
  WriteText(kHeader);

  SetConsoleWindow(1, 2, 80, 25);
  SetBackgroundColour(kBlue);
  ClearWindow();
  SetTextColour(kWhite);
  WriteText(kLineEnd);
  WriteText(kTitle);
  WriteText(kLineEnd);
  WriteText(kLineEnd);
  for (std::string_view line : kDescription) {
    WriteText(line);
    WriteText(kLineEnd);
  }

  SetTextColour(kLightGrey);
  AskParameters();
}

}  // namespace vorti
