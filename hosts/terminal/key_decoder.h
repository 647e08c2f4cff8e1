// The bytes that a terminal sends for the keys, turned into the PC's keys: a character of code page 437, or 0
// followed by the second code of a key that has none (machine.h's KeyCode).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorti {

struct DecodedKeys {
  std::vector<uint8_t> Bytes;  // in the machine's keyboard queue form
  bool CtrlBreak = false;      // Ctrl-C was typed
};

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // ESC is also the first byte of every escape sequence. A terminal sends a sequence in one go, so an ESC
  // that nothing follows within this time is the key itself; a person cannot type ESC and "[" this fast.
  static constexpr std::chrono::milliseconds kEscapeTimeout{25};

  // Bytes read from the terminal at the time now. A sequence or a UTF-8 character cut between two reads is
  // kept until the rest arrives.
  void Feed(std::string_view bytes, Clock::time_point now, DecodedKeys& out);
  // Settles what has waited for its rest for longer than kEscapeTimeout: a lone ESC becomes the ESC key, a
  // cut-off sequence or character is dropped.
  void Expire(Clock::time_point now, DecodedKeys& out);
  // When Expire has something to settle; nothing when no bytes are waiting.
  std::optional<Clock::time_point> Deadline() const;

 private:
  std::string pending_;  // bytes not yet decoded
  Clock::time_point last_arrival_{};
};

}  // namespace vorti
