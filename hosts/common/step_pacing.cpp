#include "hosts/common/step_pacing.h"

#include <iterator>

namespace vorti {

int ChangeStepRate(int steps_per_second, int notches) {
  int rate = steps_per_second > 0 ? steps_per_second : 0;
  for (; notches > 0 && rate != 0; --notches) {
    int next = 0;  // past the last: as fast as the machine can
    for (auto it = std::rbegin(kStepRates); it != std::rend(kStepRates); ++it)
      if (*it > rate) next = *it;
    rate = next;
  }
  for (; notches < 0; ++notches) {
    int next = rate;
    for (const int listed : kStepRates)
      if (rate == 0 || listed < rate) next = listed;
    if (next == rate) break;  // the slowest
    rate = next;
  }
  return rate;
}

// The hosts' pacing is compiled once, here.
template class BasicStepPacing<std::chrono::steady_clock>;

}  // namespace vorti
