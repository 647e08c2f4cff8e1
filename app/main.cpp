// The native entry point: the command line names the host, or the one that suits is chosen.
#include <span>

#include "app/command_line.h"
#include "app/host_registry.h"
#include "app/run_app.h"

int main(int argc, char** argv) {
  return vorti::RunApp(std::span<const char* const>(argv + 1, argc - 1),
                       {vorti::ParseCommandLine, vorti::UsageText, vorti::OpenDefaultHost});
}
