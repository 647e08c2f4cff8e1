// The entry point: reads the command line, opens the host it names, and runs the program on it.
#include <cstdio>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "core/program.h"
#include "hosts/command_line.h"
#include "hosts/exit_codes.h"
#include "hosts/headless/headless_host.h"
#include "platform/host.h"

namespace {

struct HostEntry {
  std::string_view Name;
  // nullptr, with the reason in error, when the host cannot open with these options.
  std::unique_ptr<vorti::Host> (*Open)(const vorti::HostOptions& options, std::string& error);
};

constexpr HostEntry kHosts[] = {
    {"headless", vorti::OpenHeadlessHost},
};

}  // namespace

int main(int argc, char** argv) {
  std::string_view names[std::size(kHosts)];
  for (size_t i = 0; i < std::size(kHosts); ++i) names[i] = kHosts[i].Name;

  const vorti::CommandLine line = vorti::ParseCommandLine(std::span<const char* const>(argv + 1, argc - 1));
  if (line.Result == vorti::CommandLine::Outcome::Help) {
    std::fputs(vorti::UsageText(names).c_str(), stdout);
    return 0;
  }
  if (line.Result == vorti::CommandLine::Outcome::Refused) {
    std::fprintf(stderr, "vortimagnetic: %s\n", line.Message.c_str());
    return vorti::kExitCommandLine;
  }

  const HostEntry* entry = nullptr;
  for (const HostEntry& host : kHosts)
    if (host.Name == line.Options.Host) entry = &host;
  if (!entry) {
    std::string list;
    for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    const std::string asked = line.Options.Host.empty()
                                  ? std::string("no host chosen")
                                  : "no host \"" + line.Options.Host + "\" in this build";
    std::fprintf(stderr, "vortimagnetic: %s; this build has: %s (choose one with --host=NAME)\n",
                 asked.c_str(), list.c_str());
    return vorti::kExitCommandLine;
  }

  std::string error;
  std::unique_ptr<vorti::Host> host = entry->Open(line.Options, error);
  if (!host) {
    std::fprintf(stderr, "vortimagnetic: %s\n", error.c_str());
    return vorti::kExitCommandLine;
  }
  vorti::AttachHost(*host);
  // The regular end goes out through the same door as every other, so that the host hands the screen back.
  vorti::EndProcess(vorti::RunProgram());
}
