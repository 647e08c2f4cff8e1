// The command line of vortimagnetic: which host, its options, the coils typed for the person, --analyse,
// --help and --version.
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

// args: the arguments after the program's name. An option's value is written --name=value or as the next
// word, --name value (only --analyse=json has to be written with the "="); a word that is no option is
// refused. --keys-file is read here, so that an unreadable file is refused before any host opens. The
// preset's name and the coil list are taken as given: RunApp checks them, as it does the page's.
CommandLine ParseCommandLine(std::span<const char* const> args);

// The text of --help; hosts are the names that this build has.
std::string UsageText(std::span<const std::string_view> hosts);

}  // namespace vorti
