// The terminal set up for the host (raw mode, non-blocking, the alternate screen, the cursor hidden, no
// automatic wrap) and put back on every way out of the process.
//
// Each set-up step pushes its undo onto one stack, and RestoreTerminal unwinds it, last step first: from the
// host's hand-back, from atexit as a backstop, and from the handlers of the signals whose default action
// ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, the real-time ones and the
// rest, and the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), which then end it the way the
// signal would have. A stop (SIGTSTP) runs the undos but keeps the stack, and stops; going on (SIGCONT) sets
// the terminal up again and asks for a redraw. The handlers make async-signal-safe calls only (write, poll,
// tcsetattr, fcntl, sigaction, sigprocmask, raise). There is one session per process: the signal handlers
// need it in one place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorti {

// Sets up the terminal that input_fd reads and output_fd writes. On failure error holds a one-line reason,
// and the terminal is as it was.
bool OpenTerminalSession(int input_fd, int output_fd, std::string& error);
bool TerminalSessionOpen();
// A sequence to write on restore before the set-up's own (e.g. deleting the kitty images).
void AddRestoreSequence(std::string_view sequence);
// Puts the terminal back as it was found. Harmless when called again, or when nothing is set up.
void RestoreTerminal() noexcept;

// Readable after a SIGWINCH or a SIGCONT, so that poll(2) wakes for a resize or for the return from a stop;
// TakeRedraw empties it and tells whether the terminal must be drawn anew, at its size of now.
int ResizeNotifyFd();
bool TakeRedraw();

// Writes all of data to fd, waiting in poll(2) while the terminal takes no more, for at most timeout_ms in
// all: a terminal that has gone must not hang the way out. Async-signal-safe.
bool WriteFully(int fd, const char* data, size_t size, int timeout_ms) noexcept;

}  // namespace vorti
