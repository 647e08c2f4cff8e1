#include "core/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace vorti {
namespace {
HandBackFunction g_hand_back = nullptr;
}  // namespace

void SetHandBack(HandBackFunction hand_back) {
  g_hand_back = hand_back;
}

static void HandBack() {
  HandBackFunction f = g_hand_back;
  g_hand_back = nullptr;  // once is enough, also when the hand-back itself ends the process
  if (f) f();
}

void EndProcess(int exit_code) {
  HandBack();
  std::fflush(stdout);
  std::exit(exit_code);
}

void RuntimeError(int code, uint16_t segment, uint16_t offset) {
  HandBack();
  std::printf("Runtime error %03d at %04X:%04X.\n", code, segment, offset);
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace vorti
