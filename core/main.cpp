// The entry point: reads the command line, opens the host it names, and runs the program on it.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "core/program.h"
#include "core/state.h"
#include "field/field_model.h"
#include "hosts/command_line.h"
#include "hosts/exit_codes.h"
#include "hosts/headless/headless_host.h"
#include "platform/host.h"
#ifdef VORTI_HAVE_SDL
#include "hosts/sdl/sdl_host.h"
#endif
#ifdef VORTI_HAVE_TERMINAL
#include "hosts/terminal/terminal_host.h"
#endif

namespace {

// What a {csv} of the headless host writes: the step just drawn, read from the program's state at the key
// poll that follows it. The step keeps only the last coil's value, so each coil's is computed again by the
// field model, from the same numbers and in the same way as the step did.
vorti::StepValues StepJustDrawn() {
  using vorti::State;
  vorti::StepValues values;
  values.Step = static_cast<int16_t>(State.StepIndex - 1);  // counted on before the poll
  values.Time = State.TimeNow;
  values.Coils = State.ThreeCoils ? 3 : 2;
  for (int k = 1; k <= values.Coils; ++k) values.Field[k - 1] = vorti::CoilFieldAt(k, State.TimeNow);
  values.Magnitude = State.ResultantMagnitude;
  values.ArgumentDeg = State.ResultantArgumentDeg;
  values.OutOfWindow = State.ResultantOutOfBox;
  return values;
}

std::unique_ptr<vorti::Host> OpenHeadless(const vorti::HostOptions& options, std::string& error) {
  return vorti::OpenHeadlessHost(options, error, StepJustDrawn);
}

struct HostEntry {
  std::string_view Name;
  // nullptr, with the reason in error, when the host cannot open with these options.
  std::unique_ptr<vorti::Host> (*Open)(const vorti::HostOptions& options, std::string& error);
  // The exit code when it cannot open: the headless host only refuses a bad key script.
  int RefusalExitCode = vorti::kExitNoHost;
};

constexpr HostEntry kHosts[] = {
#ifdef VORTI_HAVE_SDL
    {"sdl", vorti::OpenSdlHost},
#endif
#ifdef VORTI_HAVE_TERMINAL
    {"terminal", vorti::OpenTerminalHost},
#endif
    {"headless", OpenHeadless, vorti::kExitCommandLine},
};

const HostEntry* FindHost(std::string_view name) {
  for (const HostEntry& host : kHosts)
    if (host.Name == name) return &host;
  return nullptr;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// With no --host: a window where there is a display, otherwise the terminal the program was started in. Each
// refusal is said, so that a fallback never hides why the window did not open.
std::unique_ptr<vorti::Host> OpenDefaultHost(const vorti::HostOptions& options, std::string& error) {
  std::string reasons;
  for (std::string_view name : {"sdl", "terminal"}) {
    const HostEntry* entry = FindHost(name);
    if (!entry || (name == "sdl" && !HasDisplay())) continue;
    std::string why;
    std::unique_ptr<vorti::Host> host = entry->Open(options, why);
    if (host) {
      if (!reasons.empty())
        std::fprintf(stderr, "vortimagnetic: %s; using the %s host\n", reasons.c_str(),
                     std::string(name).c_str());
      return host;
    }
    reasons += (reasons.empty() ? "" : "; ") + std::string(name) + ": " + why;
  }
  error = reasons.empty() ? "no display and no terminal host in this build (try --host=headless)" : reasons;
  return nullptr;
}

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

  std::string error;
  std::unique_ptr<vorti::Host> host;
  int refusal = vorti::kExitNoHost;
  if (line.Options.Host.empty()) {
    host = OpenDefaultHost(line.Options, error);
  } else if (const HostEntry* entry = FindHost(line.Options.Host)) {
    host = entry->Open(line.Options, error);
    refusal = entry->RefusalExitCode;
  } else {
    std::string list;
    for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    std::fprintf(stderr, "vortimagnetic: no host \"%s\" in this build; it has: %s\n",
                 line.Options.Host.c_str(), list.c_str());
    return vorti::kExitCommandLine;
  }
  if (!host) {
    std::fprintf(stderr, "vortimagnetic: %s\n", error.c_str());
    return refusal;
  }
  vorti::AttachHost(*host);
  // The regular end goes out through the same door as every other, so that the host hands the screen back.
  vorti::EndProcess(vorti::RunProgram());
}
