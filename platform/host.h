// What the console and graphics services need of whoever shows the machine to a person: a window, a terminal,
// a browser canvas or nobody (headless). The services never know which host they have.
#pragma once

#include <chrono>
#include <optional>

#include "platform/machine.h"

namespace vorti {

class Host {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~Host() = default;

  // The program asks whether a key is waiting, once per animation step after the step's last pixel: show the
  // machine, keep the host's pace of the animation, and move the keys that have arrived into the machine's
  // queue (a Ctrl-Break sets its flag). Returns without waiting for a key.
  virtual void Poll(Machine& machine) = 0;

  // The program needs a key (a line is read, or a single key): show the machine and return when a key or a
  // Ctrl-Break is in the machine, or when the deadline has passed. A host that can never deliver another key
  // ends the process itself, with a message; it never hangs.
  virtual void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) = 0;

  // Whether the host can show the graphics screen: the graphics start fails where it cannot.
  virtual bool CanShowGraphics() const = 0;

  // Gives the screen back to the person (terminal restored, window closed). Harmless when called again.
  virtual void HandBack() noexcept = 0;
};

// The machine that the services draw on, and the host that shows it.
Machine& TheMachine();
Host& TheHost();
// Installs the host for the rest of the process (or until replaced), and makes it the hand-back of every way
// out of the process. The services are reset to their start-up state on a fresh machine.
void AttachHost(Host& host);
// Undoes AttachHost when host is the one attached (a host that goes away before the process ends); the
// machine keeps its contents.
void DetachHost(Host& host);

}  // namespace vorti
