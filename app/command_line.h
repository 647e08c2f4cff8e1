// The command line of vortimagnetic: which host, its options, and --help.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "hosts/common/host_options.h"

namespace vorti {

// The most that --keys-file reads: a script of thousands of keys is a few KiB, and anything far larger is not
// a script (a device, the wrong file).
inline constexpr size_t kKeyScriptFileLimit = 16 * 1024 * 1024;

// args: the arguments after the program's name. Options are written --name=value. --keys-file is read here,
// so that an unreadable file is refused before any host opens.
CommandLine ParseCommandLine(std::span<const char* const> args);

// The text of --help; hosts are the names that this build has.
std::string UsageText(std::span<const std::string_view> hosts);

}  // namespace vorti
