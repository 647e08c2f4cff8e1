#include "textui/parameter_dialog.h"

#include <string_view>

#include "core/number_format.h"
#include "core/short_string.h"
#include "core/state.h"
#include "platform/text_console.h"
#include "textui/answer_syntax.h"

namespace vorti {
namespace {

// Main-window row of each coil's first prompt; its four prompts take that row and the three below.
constexpr int16_t CoilBlockRow[4] = {0, 10, 15, 20};
constexpr int kCountRow = 9;
constexpr int kPromptColumn = 2;

constexpr std::string_view kCountPrompt = "Quante bobine ( 2 o 3 ) ? ";
// Code page 437: 248 is the degree sign, 133 is a grave a.
constexpr std::string_view kOrientationPrompt =
    "Orientamento [\xF8] rispetto l'asse orizzontale della bobina ";
constexpr std::string_view kFieldMaxPrompt = "Intensit\x85 massima del campo [A/m] nella bobina ";
constexpr std::string_view kFrequencyPrompt = "Frequenza [Hz] del campo nella bobina ";
constexpr std::string_view kPhasePrompt = "Argomento iniziale [\xF8] del campo nella bobina ";

// Asks at main-window row `row` until `accept` takes the answer. The row is deleted rather than cleared, so
// the continuation of a wrapped earlier answer moves up into it; a refusal shows nothing but the same
// question.
template <typename Accept>
void AskAnswer(int row, std::string_view prompt, int coil, Accept accept) {
  for (;;) {
    MoveCursor(kPromptColumn, row);
    DeleteRow();
    WriteText(prompt);
    if (coil > 0) {
      WriteText(FormatInteger(coil, 0));
      WriteText(" ? ");
    }
    ShortString answer = ReadLine();
    if (accept(answer.view())) return;
  }
}

}  // namespace

void AskParameters() {
  AskAnswer(kCountRow, kCountPrompt, 0,
            [](std::string_view a) { return AcceptCoilCount(a, State.CoilCount); });
  if (State.CoilCount == 3) State.ThreeCoils = true;

  for (int i = 1; i <= State.CoilCount; ++i) {
    const int row = CoilBlockRow[i];
    AskAnswer(row, kOrientationPrompt, i,
              [i](std::string_view a) { return AcceptOrientation(a, i, State.CoilOrientationDeg[i]); });
    AskAnswer(row + 1, kFieldMaxPrompt, i,
              [i](std::string_view a) { return AcceptFieldMax(a, State.CoilFieldMax[i]); });
    AskAnswer(row + 2, kFrequencyPrompt, i,
              [i](std::string_view a) { return AcceptFrequency(a, State.CoilFrequency[i]); });
    AskAnswer(row + 3, kPhasePrompt, i,
              [i](std::string_view a) { return AcceptPhase(a, State.CoilPhaseDeg[i]); });
  }
}

}  // namespace vorti
