#include "app/run_app.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/fatal_error.h"
#include "core/program.h"
#include "hosts/common/exit_codes.h"
#include "platform/host.h"

namespace vorti {

int RunApp(std::span<const char* const> args, const EntryPoint& entry) {
  std::vector<std::string_view> names;
  for (const HostEntry& host : BuiltHosts()) names.push_back(host.Name);

  const CommandLine line = entry.Parse(args);
  if (line.Result == CommandLine::Outcome::Help) {
    std::fputs(entry.Usage(names).c_str(), stdout);
    return 0;
  }
  // The web page starts again without its query on this exit code: keep it for refused arguments alone.
  if (line.Result == CommandLine::Outcome::Refused) {
    std::fprintf(stderr, "vortimagnetic: %s\n", line.Message.c_str());
    return kExitCommandLine;
  }

  std::string error;
  std::unique_ptr<Host> host;
  int refusal = kExitNoHost;
  if (line.Options.Host.empty()) {
    host = entry.OpenDefault(line.Options, error);
  } else if (const HostEntry* named = FindHost(line.Options.Host)) {
    host = named->Open(line.Options, error);
    refusal = named->RefusalExitCode;
  } else {
    std::string list;
    for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    std::fprintf(stderr, "vortimagnetic: no host \"%s\" in this build; it has: %s\n",
                 line.Options.Host.c_str(), list.c_str());
    return kExitCommandLine;
  }
  if (!host) {
    std::fprintf(stderr, "vortimagnetic: %s\n", error.c_str());
    return refusal;
  }
  AttachHost(*host);
  // The regular end goes out through the same door as every other, so that the host hands the screen back.
  EndProcess(RunProgram());
}

}  // namespace vorti
