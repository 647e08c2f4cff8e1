// The entry point of the web version: the page's query is its options (index.html passes each name and value
// of ?rate=30 in turn), the host is the page's canvas, and every end leaves the page in its "ended" state
// (Module.onExit).
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "app/command_line.h"
#include "core/fatal_error.h"
#include "core/program.h"
#include "hosts/common/exit_codes.h"
#include "hosts/web/page_query.h"
#include "hosts/web/web_host.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  const vorti::CommandLine query = vorti::ParsePageQuery(std::span<const char* const>(argv + 1, argc - 1));
  if (query.Result == vorti::CommandLine::Outcome::Help) {
    std::fputs(vorti::PageUsageText().c_str(), stdout);
    return 0;
  }
  // The page starts again without its query on this exit code (index.html): keep it for the query alone.
  if (query.Result == vorti::CommandLine::Outcome::Refused) {
    std::fprintf(stderr, "vortimagnetic: %s\n", query.Message.c_str());
    return vorti::kExitCommandLine;
  }

  std::string error;
  std::unique_ptr<vorti::Host> host = vorti::OpenWebHost(query.Options, error);
  if (!host) {
    std::fprintf(stderr, "vortimagnetic: %s\n", error.c_str());
    return vorti::kExitNoHost;
  }
  vorti::AttachHost(*host);
  // The regular end goes out through the same door as every other, so that the host hands the keys back.
  vorti::EndProcess(vorti::RunProgram());
}
