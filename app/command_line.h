// The command line of vortimagnetic: which host, its options, and --help.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hosts/common/host_options.h"

namespace vorti {

// args: the arguments after the program's name. Options are written --name=value. --keys-file is read here,
// so that an unreadable file is refused before any host opens.
CommandLine ParseCommandLine(std::span<const char* const> args);

// The text of --help; hosts are the names that this build has.
std::string UsageText(std::span<const std::string_view> hosts);

}  // namespace vorti
