#include "app/host_registry.h"

#include <cstdio>
#include <cstdlib>

#ifdef VORTI_HAVE_SDL
#include "app/window_panel.h"
#include "hosts/sdl/sdl_host.h"
#endif
#ifdef VORTI_HAVE_TERMINAL
#include "hosts/terminal/terminal_host.h"
#endif
#ifdef VORTI_HAVE_HEADLESS
#include "app/step_values.h"
#include "hosts/headless/headless_host.h"
#endif
#ifdef VORTI_HAVE_WEB
#include "hosts/web/web_host.h"
#endif

namespace vorti {
namespace {

#ifdef VORTI_HAVE_SDL
std::unique_ptr<Host> OpenWindow(const HostOptions& options, std::string& error) {
  // The panel's model lives as long as the process: the window's hand-back comes from its way out.
  static WindowPanel* model = new WindowPanel;
  return OpenSdlHost(options, error, model);
}
#endif

#ifdef VORTI_HAVE_HEADLESS
std::unique_ptr<Host> OpenHeadless(const HostOptions& options, std::string& error) {
  return OpenHeadlessHost(options, error, StepJustDrawn);
}
#endif

constexpr HostEntry kHosts[] = {
#ifdef VORTI_HAVE_SDL
    {"sdl", OpenWindow},
#endif
#ifdef VORTI_HAVE_TERMINAL
    {"terminal", OpenTerminalHost},
#endif
#ifdef VORTI_HAVE_HEADLESS
    {"headless", OpenHeadless, kExitCommandLine},
#endif
#ifdef VORTI_HAVE_WEB
    {"web", OpenWebHost},
#endif
};

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

std::span<const HostEntry> BuiltHosts() {
  return kHosts;
}

const HostEntry* FindHost(std::string_view name) {
  for (const HostEntry& host : kHosts)
    if (host.Name == name) return &host;
  return nullptr;
}

std::unique_ptr<Host> OpenDefaultHost(const HostOptions& options, std::string& error) {
  std::string reasons;
  for (std::string_view name : {"sdl", "terminal"}) {
    const HostEntry* entry = FindHost(name);
    if (!entry || (name == "sdl" && !HasDisplay())) continue;
    std::string why;
    std::unique_ptr<Host> host = entry->Open(options, why);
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

}  // namespace vorti
