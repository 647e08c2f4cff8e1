// The way through the process that the native and the web main share: read the arguments, open the host
// that they name, run the program on it. The two differ only in what their EntryPoint says.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/host_registry.h"
#include "hosts/common/host_options.h"

namespace vorti {

// What tells one main from the other: how it reads its arguments, and which host it opens when they name
// none.
struct EntryPoint {
  CommandLine (*Parse)(std::span<const char* const> args);
  // The text of the help; hosts are the names of the hosts that this build has.
  std::string (*Usage)(std::span<const std::string_view> hosts);
  OpenHostFunction OpenDefault;
};

// args: the arguments after the program's name. Returns the exit code of an end before the program starts
// (the help, refused arguments, a host that cannot open); the program's own ends leave through EndProcess,
// so that the host hands the screen back.
int RunApp(std::span<const char* const> args, const EntryPoint& entry);

}  // namespace vorti
