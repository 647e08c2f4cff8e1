// The terminal host as the module host-terminal.so (hosts/common/host_module.h).
#include "hosts/common/host_module.h"
#include "hosts/terminal/terminal_host.h"

VORTI_HOST_MODULE_ENTRY(vorti::OpenTerminalHost)
