#include "core/number_format.h"

namespace vorti {

ShortString FormatFixed(Real, int16_t, int16_t) { return {}; }
ShortString FormatScientific(Real, int16_t) { return {}; }
ShortString FormatInteger(int32_t, int16_t) { return {}; }

}  // namespace vorti
