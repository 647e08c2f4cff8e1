// The window host as the module host-sdl.so (hosts/common/host_module.h).
#include "hosts/common/host_module.h"
#include "hosts/sdl/sdl_host.h"

VORTI_HOST_MODULE_ENTRY(vorti::OpenSdlHost)
