// The command line of vortimagnetic: which host, its options, the coils typed for the person, --analyse,
// --help and --version.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hosts/common/host_options.h"

namespace vorti {

// args: the arguments after the program's name. An option's value is written --name=value or as the next
// word, --name value (only --analyse=json has to be written with the "="); a word that is no option is
// refused. --keys-file is taken as a name: the headless host reads it as it opens. The preset's name and the
// coil list are taken as given: RunApp checks them, as it does the page's.
CommandLine ParseCommandLine(std::span<const char* const> args);

// The text of --help; hosts are the names that this build has.
std::string UsageText(std::span<const std::string_view> hosts);

}  // namespace vorti
