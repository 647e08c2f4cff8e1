// The window host as the module host-sdl.so (hosts/common/host_module.h), and its entry with the panel's
// model (window_module.h).
#include "hosts/common/host_module.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_module.h"

VORTI_HOST_MODULE_ENTRY(vorti::OpenSdlHost)

extern "C" __attribute__((visibility("default"))) vorti::Host* vorti_open_window(
    const vorti::HostOptions& options, std::string& error, vorti::panel::Model* model) {
  return vorti::OpenSdlHost(options, error, model).release();
}
