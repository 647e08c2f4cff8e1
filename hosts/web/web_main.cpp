// The entry point of the web version: the page's query is the command line (index.html turns ?rate=30 into
// --rate=30), the host is the page's canvas, and every end leaves the page in its "ended" state
// (Module.onExit).
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "core/program.h"
#include "hosts/command_line.h"
#include "hosts/exit_codes.h"
#include "hosts/web/web_host.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  constexpr std::string_view kHostName = "web";
  const vorti::CommandLine line = vorti::ParseCommandLine(std::span<const char* const>(argv + 1, argc - 1));
  if (line.Result == vorti::CommandLine::Outcome::Help) {
    std::fputs(vorti::UsageText(std::span(&kHostName, 1)).c_str(), stdout);
    return 0;
  }
  if (line.Result == vorti::CommandLine::Outcome::Refused) {
    std::fprintf(stderr, "vortimagnetic: %s\n", line.Message.c_str());
    return vorti::kExitCommandLine;
  }
  if (!line.Options.Host.empty() && line.Options.Host != kHostName) {
    std::fprintf(stderr, "vortimagnetic: no host \"%s\" in the web version; it has: web\n",
                 line.Options.Host.c_str());
    return vorti::kExitCommandLine;
  }

  std::string error;
  std::unique_ptr<vorti::Host> host = vorti::OpenWebHost(line.Options, error);
  if (!host) {
    std::fprintf(stderr, "vortimagnetic: %s\n", error.c_str());
    return vorti::kExitCommandLine;
  }
  vorti::AttachHost(*host);
  // The regular end goes out through the same door as every other, so that the host hands the keys back.
  vorti::EndProcess(vorti::RunProgram());
}
