#include "core/fatal_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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
  // As printf's "Runtime error %03d at %04X:%04X.", which would bring its whole machinery to the page.
  std::string number = std::to_string(code);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  const auto hex = [](uint16_t word) {
    constexpr char kHex[] = "0123456789ABCDEF";
    return std::string{kHex[word >> 12], kHex[(word >> 8) & 15], kHex[(word >> 4) & 15], kHex[word & 15]};
  };
  const std::string line = "Runtime error " + number + " at " + hex(segment) + ":" + hex(offset) + ".\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace vorti
