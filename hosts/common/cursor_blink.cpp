/*
 * Works the blink out from the time since epoch_ alone, so nothing is stored between calls.
 */
#include "hosts/common/cursor_blink.h"

namespace vorti {

bool CursorBlink::Shown(const Machine& machine, Clock::time_point now) const {
  return Blinks(machine) && (now - epoch_) / kPhase % 2 == 0;
}

std::optional<CursorBlink::Clock::time_point> CursorBlink::NextChange(const Machine& machine,
                                                                      Clock::time_point now) const {
  if (!Blinks(machine)) return std::nullopt;
  // The phase boundary after now: 2.5 phases in gives epoch_ + 3 * kPhase.
  return epoch_ + ((now - epoch_) / kPhase + 1) * kPhase;
}

}  // namespace vorti
