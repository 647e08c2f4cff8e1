/*
 * Builds the version line, newline included, naming the commit only where VORTI_COMMIT is not
 * empty.
 */
#include "hosts/version.h"

#include <string_view>

#include "vorti_version.h"

namespace vorti {

std::string VersionText() {
  std::string text = "vortimagnetic " VORTI_VERSION;
  if (!std::string_view(VORTI_COMMIT).empty()) text += " (commit " VORTI_COMMIT ")";
  return text + "\n";
}

}  // namespace vorti
