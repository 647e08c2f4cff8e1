// The headless host's ways out by a signal, so that none leaves the new file of a snapshot or a recording
// behind.
//
// A signal whose default action ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGUSR1,
// SIGALRM, the real-time ones and the rest) removes the new files under way (RemoveNewFiles), then ends the
// process as it would have. SIGINT, Ctrl-C, is the program's Ctrl-Break, as in the other hosts: it is only
// noted, and the host hands it to the program at its next key poll, which ends the program with 255 through
// the hand-back. The host never waits, so that poll comes within a step; more SIGINTs meanwhile (timeout(1)
// sends one to the program and one to its group) are the same Ctrl-Break. A signal that is ignored (nohup, a
// job in the background) or handled by someone else stays so.
#pragma once

namespace vorti {

// Installs the handlers while one lives; several may (a host replaced by the next), the handlers stay until
// the last is gone, and then the actions from before come back.
class EndingSignals {
 public:
  EndingSignals();
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // Whether a SIGINT came since the handlers were installed.
  static bool Interrupted();
};

}  // namespace vorti
