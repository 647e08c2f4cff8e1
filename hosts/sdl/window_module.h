// What the window's module (host-sdl.so) exports beside the hosts' common entry (hosts/common/host_module.h):
// the host opened with the panel's model, which only the app can give it.
#pragma once

#include <string>

#include "hosts/common/host_options.h"
#include "hosts/sdl/panel_model.h"
#include "platform/host.h"

namespace vorti {

inline constexpr char kWindowModuleEntry[] = "vorti_open_window";
// Opens the window as OpenSdlHost does with model; the host owned by the caller, or nullptr with why.
using WindowModuleEntry = Host* (*)(const HostOptions& options, std::string& error, panel::Model* model);

}  // namespace vorti
