#include "app/version.h"

#include <string_view>

#include "app/version_info.h"  // generated at build time

namespace vorti {

std::string VersionText() {
  std::string text = "vortimagnetic " VORTI_VERSION;
  if (!std::string_view(VORTI_COMMIT).empty()) text += " (commit " VORTI_COMMIT ")";
  return text + "\n";
}

}  // namespace vorti
