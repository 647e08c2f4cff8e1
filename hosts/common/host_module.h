// A host built as a module of its own (a shared object that the program loads with dlopen when that host is
// asked for), so that a run on another host never loads its libraries: SDL2 and chafa, with theirs, cost the
// headless host most of its start-up. The module takes the program's own code (the machine, the console, the
// shared pieces of the hosts) from the executable, which exports it, and brings only the host and its
// third-party libraries.
#pragma once

#include <string>

#include "hosts/common/host_options.h"
#include "platform/host.h"

// Each module defines it with VORTI_HOST_MODULE_ENTRY: opens the module's host as OpenXxxHost does, the host
// owned by the caller, or nullptr with a one-line reason in error.
#define VORTI_HOST_MODULE_ENTRY(open_host)                                        \
  extern "C" __attribute__((visibility("default"))) vorti::Host* vorti_open_host( \
      const vorti::HostOptions& options, std::string& error) {                    \
    return open_host(options, error).release();                                   \
  }

namespace vorti {

// The name that the program looks up in a module, and the type of what it finds there.
inline constexpr char kHostModuleEntry[] = "vorti_open_host";
using HostModuleEntry = Host* (*)(const HostOptions& options, std::string& error);

}  // namespace vorti
