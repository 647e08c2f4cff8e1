// The way through the process that the native and the web main share: read the arguments, open the host
// that they name, run the program on it. The two differ only in what their EntryPoint says.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/host_registry.h"
#include "hosts/common/host_options.h"

namespace vorti {

// What tells one main from the other: how it reads its arguments, how its messages name an option, and
// which host it opens when they name none.
struct EntryPoint {
  CommandLine (*Parse)(std::span<const char* const> args);
  // The text of the help; hosts are the names of the hosts that this build has.
  std::string (*Usage)(std::span<const std::string_view> hosts);
  OpenHostFunction OpenDefault;
  // An option as a message names it: "--" on the command line, "?" in the page's query; and the help.
  std::string_view OptionPrefix = "--";
  std::string_view HelpOption = "--help";
};

// What the arguments ask for, worked out before any host opens.
struct AppPlan {
  enum class Action { Print, Refuse, Run };
  Action Do = Action::Run;
  int ExitCode = 0;  // Print and Refuse
  // Print: the text for standard output (the help, the version, the analysis); Refuse: one line that says
  // why, without the program's name in front.
  std::string Text;
  HostOptions Options;  // Run
  // Run: the keyboard bytes of the first pass's answers (--coils, --preset), typed before any of the
  // person's keys; empty when none were given.
  std::string TypedKeys;
};

// args: the arguments after the program's name. Checks everything that can be checked without a host: the
// coil list or preset is refused here, for every host alike, with the coil and the value and why, and so is a
// key script for a host other than the headless one.
AppPlan PlanApp(std::span<const char* const> args, const EntryPoint& entry);

// Returns the exit code of an end before the program starts (the help, refused arguments, the analysis, a
// host that cannot open); the program's own ends leave through EndProcess, so that the host hands the
// screen back.
int RunApp(std::span<const char* const> args, const EntryPoint& entry);

}  // namespace vorti
