// What --version prints.
#pragma once

#include <string>

namespace vorti {

// "vortimagnetic 1.0", with the commit in brackets when it was built from a git checkout; a line end closes
// it.
std::string VersionText();

}  // namespace vorti
