#include "hosts/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vorti {
namespace {

enum class UndoKind { Write, Termios, FileFlags, Signals };

// Plain data in static storage: the signal handlers unwind the stack, so pushing allocates nothing and
// unwinding only reads.
struct Undo {
  UndoKind Kind = UndoKind::Write;
  int Fd = -1;
  int Flags = 0;
  char Text[48] = {};
  size_t Length = 0;
};

constexpr int kMaxUndos = 16;
Undo g_undos[kMaxUndos];
// An entry is complete before the count takes it in, so a handler never runs half an entry.
volatile sig_atomic_t g_undo_count = 0;

termios g_saved_termios;
int g_output_fd = -1;

// For the set-up once more after a stop; g_set_up while the session is complete.
volatile sig_atomic_t g_set_up = 0;
volatile sig_atomic_t g_continued = 0;
int g_input_fd = -1;
termios g_raw_termios;
int g_input_flags = 0;  // as the set-up left them
int g_output_flags = 0;
constexpr char kSetUp[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";

// The signals whose default action ends the process, but the crashes; the real-time ones come with them.
constexpr int kTerminationSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF,   SIGPIPE, SIGXCPU, SIGXFSZ, SIGPOLL, SIGSYS,  SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Returning from the handler of a true fault runs the faulting instruction again.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_actions[NSIG];
bool g_installed[NSIG] = {};
struct sigaction g_stop_action;
sigset_t g_blocked_while_restoring;

int g_resize_pipe[2] = {-1, -1};
volatile sig_atomic_t g_redraw = 0;

constexpr int kRestoreWriteTimeoutMs = 250;
// Ends an escape sequence or a sixel or kitty picture that a signal cut in the middle (CAN, then ST), so that
// what follows is read as the sequences it is.
constexpr char kCutOffEnd[] = "\x18\x1b\\";

bool IsCrash(int signal_number) {
  for (int s : kCrashSignals) {
    if (s == signal_number) return true;
  }
  return false;
}

template <typename F>
void ForEachTerminationSignal(F f) {
  for (int s : kTerminationSignals) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

void Push(const Undo& undo) {
  if (g_undo_count >= kMaxUndos) return;
  g_undos[g_undo_count] = undo;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_undo_count = g_undo_count + 1;
}

void PushWrite(std::string_view text) {
  Undo undo;
  undo.Kind = UndoKind::Write;
  undo.Length = std::min(text.size(), sizeof undo.Text);
  std::memcpy(undo.Text, text.data(), undo.Length);
  Push(undo);
}

// suspending: for a stop, after which the set-up comes back; the signal handlers stay.
void Run(const Undo& undo, bool suspending) {
  switch (undo.Kind) {
    case UndoKind::Write:
      WriteFully(g_output_fd, undo.Text, undo.Length, kRestoreWriteTimeoutMs);
      break;
    case UndoKind::Termios:
      tcsetattr(undo.Fd, TCSANOW, &g_saved_termios);
      break;
    case UndoKind::FileFlags:
      fcntl(undo.Fd, F_SETFL, undo.Flags);
      break;
    case UndoKind::Signals:
      if (suspending) break;
      for (int s = 1; s < NSIG; ++s) {
        if (g_installed[s]) sigaction(s, &g_old_actions[s], nullptr);
        g_installed[s] = false;
      }
      break;
  }
}

void OnEndingSignal(int signal_number, siginfo_t* info, void*) {
  RestoreTerminal();  // also puts back the handlers that were there before
  if (!IsCrash(signal_number)) {
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal_number, &default_action, nullptr);
  } else if (info && info->si_code > 0) {
    // A real fault: returning runs the faulting instruction again, which now meets the handler from before
    // (a sanitizer's, say) with the true fault address, or the default action.
    return;
  }
  // Delivered when this handler returns, since it blocks the signal until then.
  raise(signal_number);
}

void NotifyRedraw() {
  g_redraw = 1;
  if (g_resize_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_resize_pipe[1], &byte, 1);
  }
}

void OnResize(int) {
  const int saved_errno = errno;
  NotifyRedraw();
  errno = saved_errno;
}

// The set-up again after a stop, and the whole screen drawn anew.
void SetUpAgain() {
  if (!g_set_up) return;
  tcsetattr(g_input_fd, TCSANOW, &g_raw_termios);
  fcntl(g_input_fd, F_SETFL, g_input_flags);
  fcntl(g_output_fd, F_SETFL, g_output_flags);
  WriteFully(g_output_fd, kSetUp, sizeof kSetUp - 1, kRestoreWriteTimeoutMs);
  NotifyRedraw();
}

// After any stop, also a SIGSTOP, which no handler sees, and behind which the shell may have put in its own
// settings.
void OnContinue(int) {
  const int saved_errno = errno;
  g_continued = 1;
  SetUpAgain();
  errno = saved_errno;
}

// A SIGTSTP (raw mode makes Ctrl-Z a key, not this signal): the terminal as it was found, then the stop that
// the signal means; on going on the handler is back for the next one. SIGTSTP stays blocked in here but for
// the stop itself.
void OnStop(int) {
  const int saved_errno = errno;
  if (g_set_up) {
    WriteFully(g_output_fd, kCutOffEnd, sizeof kCutOffEnd - 1, kRestoreWriteTimeoutMs);
    for (int i = g_undo_count - 1; i >= 0; --i) Run(g_undos[i], true);
  }
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &default_action, nullptr);
  g_continued = 0;
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stopped in here until a SIGCONT, whose handler runs first
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &g_stop_action, nullptr);
  // The kernel does not stop a process group that no shell of its session looks after (an orphaned one).
  if (!g_continued) SetUpAgain();
  errno = saved_errno;
}

void InstallSignalHandlers() {
  sigemptyset(&g_blocked_while_restoring);
  ForEachTerminationSignal([](int s) { sigaddset(&g_blocked_while_restoring, s); });
  for (int s : kCrashSignals) sigaddset(&g_blocked_while_restoring, s);
  for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&g_blocked_while_restoring, s);

  Undo undo;
  undo.Kind = UndoKind::Signals;
  Push(undo);

  struct sigaction ending = {};
  ending.sa_sigaction = OnEndingSignal;
  ending.sa_mask = g_blocked_while_restoring;
  ending.sa_flags = SA_SIGINFO;
  auto install = [](int s, const struct sigaction& action) {
    struct sigaction old = {};
    sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;  // e.g. SIGHUP under nohup: whoever started us wants it so
    if (sigaction(s, &action, &g_old_actions[s]) == 0) g_installed[s] = true;
  };
  // Only where the signal would end the process: a handler of someone else's stays.
  ForEachTerminationSignal([&](int s) {
    struct sigaction old = {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) install(s, ending);
  });
  for (int s : kCrashSignals) install(s, ending);

  g_stop_action = {};
  g_stop_action.sa_handler = OnStop;
  g_stop_action.sa_mask = g_blocked_while_restoring;
  sigdelset(&g_stop_action.sa_mask, SIGCONT);  // the set-up comes back in its own handler
  install(SIGTSTP, g_stop_action);
  struct sigaction going_on = {};
  going_on.sa_handler = OnContinue;
  going_on.sa_mask = g_blocked_while_restoring;
  going_on.sa_flags = SA_RESTART;
  install(SIGCONT, going_on);

  struct sigaction resize = {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  install(SIGWINCH, resize);
}

void RestoreAtExit() {
  RestoreTerminal();
}

long MonotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

std::string Reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool WriteFully(int fd, const char* data, size_t size, int timeout_ms) noexcept {
  const long end = MonotonicMs() + timeout_ms;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    const long left = end - MonotonicMs();
    if (left <= 0) return false;
    pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) == 0) return false;
  }
  return true;
}

bool OpenTerminalSession(int input_fd, int output_fd, std::string& error) {
  if (TerminalSessionOpen()) {
    error = "the terminal is set up already";
    return false;
  }
  termios original;
  if (tcgetattr(input_fd, &original) != 0) {
    error = Reason("cannot read the terminal's settings");
    return false;
  }
  const int input_flags = fcntl(input_fd, F_GETFL);
  const int output_flags = fcntl(output_fd, F_GETFL);
  if (input_flags < 0 || output_flags < 0) {
    error = Reason("cannot read the terminal's file flags");
    return false;
  }
  static bool once = [] {
    if (pipe2(g_resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_resize_pipe[0] = g_resize_pipe[1] = -1;
    std::atexit(RestoreAtExit);
    return true;
  }();
  (void)once;
  if (g_resize_pipe[0] < 0) {
    error = "cannot make the pipe that tells of a resize";
    return false;
  }

  g_output_fd = output_fd;
  InstallSignalHandlers();

  g_saved_termios = original;
  Undo termios_undo;
  termios_undo.Kind = UndoKind::Termios;
  termios_undo.Fd = input_fd;
  Push(termios_undo);
  termios raw = original;
  cfmakeraw(&raw);  // also ISIG off: Ctrl-C arrives as a byte, the program's Ctrl-Break
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(input_fd, TCSANOW, &raw) != 0) {
    error = Reason("cannot set the terminal to raw mode");
    RestoreTerminal();
    return false;
  }

  // Both flags were read before either changes: the two are often one open file, and each undo must put
  // back what was there at the start.
  Undo flags_undo;
  flags_undo.Kind = UndoKind::FileFlags;
  flags_undo.Fd = input_fd;
  flags_undo.Flags = input_flags;
  Push(flags_undo);
  flags_undo.Fd = output_fd;
  flags_undo.Flags = output_flags;
  Push(flags_undo);
  if (fcntl(input_fd, F_SETFL, input_flags | O_NONBLOCK) != 0 ||
      fcntl(output_fd, F_SETFL, output_flags | O_NONBLOCK) != 0) {
    error = Reason("cannot make the terminal non-blocking");
    RestoreTerminal();
    return false;
  }

  PushWrite("\x1b[?1049l");  // back to the main screen
  PushWrite("\x1b[?25h");    // cursor shown
  PushWrite("\x1b[?7h");     // automatic wrap
  PushWrite("\x1b[0m");      // default colours
  if (!WriteFully(output_fd, kSetUp, sizeof kSetUp - 1, 1000)) {
    error = Reason("cannot write to the terminal");
    RestoreTerminal();
    return false;
  }
  g_input_fd = input_fd;
  g_raw_termios = raw;
  g_input_flags = input_flags | O_NONBLOCK;
  g_output_flags = output_flags | O_NONBLOCK;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_set_up = 1;
  return true;
}

bool TerminalSessionOpen() {
  return g_undo_count > 0;
}

void AddRestoreSequence(std::string_view sequence) {
  sigset_t old;
  sigprocmask(SIG_BLOCK, &g_blocked_while_restoring, &old);
  PushWrite(sequence);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RestoreTerminal() noexcept {
  sigset_t old;
  sigprocmask(SIG_BLOCK, &g_blocked_while_restoring, &old);
  g_set_up = 0;
  if (g_undo_count > 0) WriteFully(g_output_fd, kCutOffEnd, sizeof kCutOffEnd - 1, kRestoreWriteTimeoutMs);
  while (g_undo_count > 0) {
    g_undo_count = g_undo_count - 1;
    Run(g_undos[g_undo_count], false);
  }
  // A signal that came meanwhile is delivered here, and finds nothing left to undo.
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int ResizeNotifyFd() {
  return g_resize_pipe[0];
}

bool TakeRedraw() {
  char buffer[64];
  while (g_resize_pipe[0] >= 0 && read(g_resize_pipe[0], buffer, sizeof buffer) > 0) {
  }
  const bool redraw = g_redraw != 0;
  g_redraw = 0;
  return redraw;
}

}  // namespace vorti
