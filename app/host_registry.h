// The hosts that this build has, each opened the same way, and the one chosen when the command line names
// none.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hosts/common/exit_codes.h"
#include "hosts/common/host_options.h"
#include "platform/host.h"

namespace vorti {

// nullptr, with a one-line reason in error, when the host cannot open with these options.
using OpenHostFunction = std::unique_ptr<Host> (*)(const HostOptions& options, std::string& error);

struct HostEntry {
  std::string_view Name;
  OpenHostFunction Open;
  // The exit code when it cannot open: the headless host only refuses a bad key script.
  int RefusalExitCode = kExitNoHost;
};

// In the order that --help names them.
std::span<const HostEntry> BuiltHosts();
const HostEntry* FindHost(std::string_view name);

// A window where there is a display, otherwise the terminal the program was started in. Each refusal is
// said, so that a fallback never hides why the window did not open.
std::unique_ptr<Host> OpenDefaultHost(const HostOptions& options, std::string& error);

}  // namespace vorti
