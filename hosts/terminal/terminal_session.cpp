#include "hosts/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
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

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_old_actions[NSIG];
bool g_installed[NSIG] = {};
sigset_t g_blocked_while_restoring;

int g_resize_pipe[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;

constexpr int kRestoreWriteTimeoutMs = 250;
// Ends an escape sequence or a sixel or kitty picture that a signal cut in the middle (CAN, then ST), so that
// what follows is read as the sequences it is.
constexpr char kCutOffEnd[] = "\x18\x1b\\";

bool IsTermination(int signal_number) {
  for (int s : kTerminationSignals) {
    if (s == signal_number) return true;
  }
  return false;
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

void Run(const Undo& undo) {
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
      for (int s = 1; s < NSIG; ++s) {
        if (g_installed[s]) sigaction(s, &g_old_actions[s], nullptr);
        g_installed[s] = false;
      }
      break;
  }
}

void OnEndingSignal(int signal_number, siginfo_t* info, void*) {
  RestoreTerminal();  // also puts back the handlers that were there before
  if (IsTermination(signal_number)) {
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

void OnResize(int) {
  const int saved_errno = errno;
  g_resized = 1;
  if (g_resize_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_resize_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void InstallSignalHandlers() {
  sigemptyset(&g_blocked_while_restoring);
  for (int s : kTerminationSignals) sigaddset(&g_blocked_while_restoring, s);
  for (int s : kCrashSignals) sigaddset(&g_blocked_while_restoring, s);
  sigaddset(&g_blocked_while_restoring, SIGWINCH);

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
  for (int s : kTerminationSignals) install(s, ending);
  for (int s : kCrashSignals) install(s, ending);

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
  constexpr std::string_view kSetUp = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
  if (!WriteFully(output_fd, kSetUp.data(), kSetUp.size(), 1000)) {
    error = Reason("cannot write to the terminal");
    RestoreTerminal();
    return false;
  }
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
  if (g_undo_count > 0) WriteFully(g_output_fd, kCutOffEnd, sizeof kCutOffEnd - 1, kRestoreWriteTimeoutMs);
  while (g_undo_count > 0) {
    g_undo_count = g_undo_count - 1;
    Run(g_undos[g_undo_count]);
  }
  // A signal that came meanwhile is delivered here, and finds nothing left to undo.
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int ResizeNotifyFd() {
  return g_resize_pipe[0];
}

bool TakeResize() {
  char buffer[64];
  while (g_resize_pipe[0] >= 0 && read(g_resize_pipe[0], buffer, sizeof buffer) > 0) {
  }
  const bool resized = g_resized != 0;
  g_resized = 0;
  return resized;
}

TerminalSize QueryTerminalSize(int fd) {
  winsize w = {};
  TerminalSize size;
  if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_col == 0 || w.ws_row == 0) return size;
  size.Columns = w.ws_col;
  size.Rows = w.ws_row;
  size.PixelWidth = w.ws_xpixel;
  size.PixelHeight = w.ws_ypixel;
  return size;
}

}  // namespace vorti
