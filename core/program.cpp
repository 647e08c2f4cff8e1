/*
 * Alternates text input and simulation, at least once, until State.LastKey holds ESC after a
 * simulation.
 */
#include "core/program.h"

#include "core/state.h"
#include "graphics/simulate.h"
#include "textui/title_and_input.h"

namespace vorti {

namespace {
constexpr uint8_t kEscape = 27;
}

int RunProgram() {
  StartUp();
  do {
    TitleAndInput();
    Simulate();
  } while (State.LastKey != kEscape);
  return 0;
}

}  // namespace vorti
