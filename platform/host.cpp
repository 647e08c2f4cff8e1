#include "platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "core/fatal_error.h"
#include "platform/graphics_kernel.h"
#include "platform/text_console.h"

namespace vorti {
namespace {

// Static, so that its framebuffer starts as zeros that no page of it was written for.
Machine g_machine;
bool g_machine_used = false;
Host* g_host = nullptr;

void HandBackToHost() {
  if (g_host) g_host->HandBack();
}

}  // namespace

Machine& TheMachine() {
  return g_machine;
}

Host& TheHost() {
  if (!g_host) {
    // A fault of the program's set-up, not of its user: no way out through the hand-back, which needs a host.
    std::fputs("vortimagnetic: the console or the graphics were used before a host was attached\n", stderr);
    std::abort();
  }
  return *g_host;
}

void AttachHost(Host& host) {
  g_host = &host;
  // A fresh one in the place of the old: it is big for a stack, and a copy from the heap would fault in
  // its pages twice. The first host has the one made at the start, untouched.
  if (g_machine_used) {
    std::destroy_at(&g_machine);
    ::new (static_cast<void*>(&g_machine)) Machine;
    g_machine.Frame.fill(0);
  }
  g_machine_used = true;
  ResetConsole();
  ResetGraphics();
  SetHandBack(HandBackToHost);
}

void DetachHost(Host& host) {
  if (g_host != &host) return;
  g_host = nullptr;
  SetHandBack(nullptr);
}

}  // namespace vorti
