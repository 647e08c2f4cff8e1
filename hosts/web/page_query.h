// The web page's query: its own options only, refused and explained in the page's terms (?rate=30, ?help).
// The other hosts' options mean nothing in a browser tab (a key script file would be read from the page's
// emulated file system, where /dev/tty prompts and /dev/urandom never ends) and are refused.
#pragma once

#include <span>
#include <string>

#include "hosts/common/host_options.h"

namespace vorti {

// args: the query's names and values in turn, as index.html passes them from URLSearchParams: "rate", "30",
// "help", "" (a name given without a value has the empty one). The last of an option given twice counts.
CommandLine ParsePageQuery(std::span<const char* const> args);

// The text of ?help.
std::string PageUsageText();

}  // namespace vorti
