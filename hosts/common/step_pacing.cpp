#include "hosts/common/step_pacing.h"

namespace vorti {

// The hosts' pacing is compiled once, here.
template class BasicStepPacing<std::chrono::steady_clock>;

}  // namespace vorti
