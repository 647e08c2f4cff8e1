// The web page's query: its own options only, refused and explained in the page's terms (?rate=30,
// ?preset=three-phase, ?coils=..., ?help).
// The other hosts' options mean nothing in a browser tab (a key script file would be read from the page's
// emulated file system, where /dev/tty prompts and /dev/urandom never ends) and are refused.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hosts/common/host_options.h"

namespace vorti {

// args: the query's names and values in turn, as index.html passes them from URLSearchParams, each
// percent-encoded (encodeURIComponent) so that a NUL reaches the program whole: "rate", "30", "help", "" (a
// name given without a value has the empty one). An option given twice is refused, as is a NUL anywhere:
// the panel reads the query too, and must read what the program runs.
// ?preset and ?coils are stored as given: whether the name is a preset's, the list one that the dialog
// takes, and not both given, is RunApp's to check, for every host alike.
CommandLine ParsePageQuery(std::span<const char* const> args);

// The text of ?help; presets: the names that ?preset takes.
std::string PageUsageText(std::span<const std::string_view> presets);

}  // namespace vorti
