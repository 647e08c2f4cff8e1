#include "app/host_registry.h"

#include <cstdio>
#include <cstdlib>

#if defined(VORTI_HAVE_SDL) || defined(VORTI_HAVE_TERMINAL)
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hosts/common/host_module.h"
#endif
#ifdef VORTI_HAVE_SDL
#include "app/window_panel.h"
#include "hosts/sdl/window_module.h"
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

#if defined(VORTI_HAVE_SDL) || defined(VORTI_HAVE_TERMINAL)
// The folder of the hosts' modules: VORTI_HOST_MODULE_DIR from the executable's own folder, as installed and
// in the build alike.
bool ModuleFolder(std::string& folder, std::string& error) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof self - 1) {
    error = std::string("cannot find the program's own file (/proc/self/exe): ") +
            (length < 0 ? std::strerror(errno) : "its path is too long");
    return false;
  }
  // The link's target has no "." or ".." in it: the folder's ".." is taken away for the messages.
  folder = (std::filesystem::path(std::string_view(self, static_cast<size_t>(length))).parent_path() /
            VORTI_HOST_MODULE_DIR)
               .lexically_normal();
  return true;
}

// Loads the module host-NAME.so and finds its entry of that name, nullptr with why where it cannot. The
// module stays loaded for the rest of the process, since the host's code, and what it registers for the way
// out, is in it.
void* ModuleEntry(const char* name, const char* entry_name, std::string& error) {
  std::string folder;
  if (!ModuleFolder(folder, error)) {
    error = "the " + std::string(name) + " host cannot be loaded: " + error;
    return nullptr;
  }
  const std::string path = folder + "/host-" + name + ".so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? dlsym(module, entry_name) : nullptr;
  if (!entry) {
    const char* why = dlerror();
    error = "the " + std::string(name) + " host cannot be loaded: " + (why ? why : path + ": no host in it");
    return nullptr;
  }
  return entry;
}

std::unique_ptr<Host> OpenModuleHost(const char* name, const HostOptions& options, std::string& error) {
  void* entry = ModuleEntry(name, kHostModuleEntry, error);
  if (!entry) return nullptr;
  return std::unique_ptr<Host>(reinterpret_cast<HostModuleEntry>(entry)(options, error));
}
#endif

#ifdef VORTI_HAVE_SDL
// With the panel's model, which lives as long as the process: the window's hand-back comes from its way out.
std::unique_ptr<Host> OpenSdlHost(const HostOptions& options, std::string& error) {
  void* entry = ModuleEntry("sdl", kWindowModuleEntry, error);
  if (!entry) return nullptr;
  static WindowPanel* model = new WindowPanel;
  return std::unique_ptr<Host>(reinterpret_cast<WindowModuleEntry>(entry)(options, error, model));
}
#endif
#ifdef VORTI_HAVE_TERMINAL
std::unique_ptr<Host> OpenTerminalHost(const HostOptions& options, std::string& error) {
  return OpenModuleHost("terminal", options, error);
}
#endif

#ifdef VORTI_HAVE_HEADLESS
std::unique_ptr<Host> OpenHeadless(const HostOptions& options, std::string& error) {
  return OpenHeadlessHost(options, error, StepJustDrawn);
}
#endif

constexpr HostEntry kHosts[] = {
#ifdef VORTI_HAVE_SDL
    {"sdl", OpenSdlHost},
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
