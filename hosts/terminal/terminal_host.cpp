#include "hosts/terminal/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal_error.h"
#include "hosts/common/exit_codes.h"
#include "hosts/terminal/device_attributes.h"
#include "hosts/terminal/terminal_session.h"

extern char** environ;

namespace vorti {
namespace {

// The most pictures a second, and the least time a picture's drawing may take out of the time between two
// pictures (1 in kPictureShare): the animation steps on at its rate whatever the terminal shows of it.
constexpr auto kMinPictureInterval = std::chrono::microseconds(1'000'000 / 30);
constexpr int kPictureShare = 5;
constexpr int kHandBackWriteMs = 250;
// Terminals answer at once; one that never does holds up the start by this much.
constexpr std::chrono::milliseconds kDeviceAttributesTimeout{100};

timespec ToTimespec(Host::Clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(d, Host::Clock::duration{}));
  timespec t;
  t.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
  t.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
  return t;
}

void Deliver(DecodedKeys& keys, Machine& machine, bool& break_delivered) {
  machine.Keys.insert(machine.Keys.end(), keys.Bytes.begin(), keys.Bytes.end());
  if (keys.CtrlBreak) machine.CtrlBreak = break_delivered = true;
  keys = {};
}

}  // namespace

TerminalHost::TerminalHost(int steps_per_second, GraphicsMode graphics, ColourDepth text_colours,
                           std::string_view typed)
    : pacing_(steps_per_second),
      text_(text_colours),
      graphics_(graphics, environ),
      size_(QueryTerminalSize(output_fd_)),
      shown_frame_(Machine::kWidth * Machine::kHeight) {
  keys_.Feed(typed, Clock::now(), typed_);
}

TerminalHost::~TerminalHost() {
  HandBack();
}

void TerminalHost::HandBack() noexcept {
  if (handed_back_) return;
  handed_back_ = true;
  // What is still waiting goes out first, so that no sequence is cut; but a terminal that takes nothing more
  // must not hold up the way out.
  if (Unsent() > 0) WriteFully(output_fd_, pending_.data() + written_, Unsent(), kHandBackWriteMs);
  pending_.clear();
  written_ = 0;
  RestoreTerminal();
  // The console's "^C" went to the alternate screen, which is gone now: the person sees it where a Ctrl-C in
  // a terminal shows, on the main screen. The terminal has its own settings again: a line end is "\n".
  if (break_delivered_) WriteFully(output_fd_, "^C\n", 3, kHandBackWriteMs);
}

void TerminalHost::Poll(Machine& machine) {
  Show(machine);
  Wait(machine, pacing_.NextStepAt());
}

void TerminalHost::WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) {
  Show(machine);
  Wait(machine, deadline);
}

void TerminalHost::Show(const Machine& machine) {
  if (handed_back_) return;
  const auto now = Clock::now();
  if (TakeRedraw()) {
    size_ = QueryTerminalSize(output_fd_);
    shown_mode_.reset();
  }
  if (shown_mode_ != machine.Mode) {
    pending_ += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    text_.Invalidate();
    graphics_.Invalidate();
    shown_mode_ = machine.Mode;
    picture_shown_ = false;
    picture_waiting_ = false;  // none waits in the new mode: left set, the waits would never sleep
    next_picture_ = now;
  }
  if (machine.Mode == DisplayMode::Text) {
    text_.Render(machine, size_, pending_);
  } else {
    const bool changed =
        !picture_shown_ || std::memcmp(shown_frame_.data(), machine.Frame.data(), shown_frame_.size()) != 0;
    // While the terminal has not taken the last picture yet, a new one would only queue behind it.
    picture_waiting_ = changed && (Unsent() > 0 || now < next_picture_);
    if (changed && !picture_waiting_) {
      const auto start = Clock::now();
      graphics_.Render(machine, size_, pending_);
      const auto cost = Clock::now() - start;
      next_picture_ = start + std::max<Clock::duration>(kMinPictureInterval, cost * kPictureShare);
      std::memcpy(shown_frame_.data(), machine.Frame.data(), shown_frame_.size());
      picture_shown_ = true;
    }
  }
  Flush();
}

void TerminalHost::Wait(Machine& machine, std::optional<Clock::time_point> until) {
  // The terminal is looked at once even when the time is up already: at the rate 0, or behind the steps'
  // pace, the keys must come all the same.
  Deliver(typed_, machine, break_delivered_);
  for (bool looked = false;; looked = true) {
    const auto now = Clock::now();
    DecodedKeys expired;
    keys_.Expire(now, expired);
    Deliver(expired, machine, break_delivered_);
    if (machine.KeyArrived()) return;
    if (until && now >= *until && looked) return;

    std::optional<Clock::time_point> wake = until;
    auto earlier = [&wake](Clock::time_point t) { wake = wake ? std::min(*wake, t) : t; };
    if (auto escape = keys_.Deadline()) earlier(*escape);
    if (picture_waiting_ && Unsent() == 0) earlier(next_picture_);
    timespec timeout{};  // zero once the time is up
    if (wake) timeout = ToTimespec(*wake - now);

    pollfd fds[3] = {{input_fd_, POLLIN, 0}, {ResizeNotifyFd(), POLLIN, 0}, {output_fd_, POLLOUT, 0}};
    const nfds_t count = Unsent() > 0 ? 3 : 2;
    if (ppoll(fds, count, wake ? &timeout : nullptr, nullptr) < 0) {
      if (errno == EINTR) continue;
      TerminalGone(std::strerror(errno));
    }
    if (fds[0].revents != 0) ReadKeys(machine);
    if (count == 3 && fds[2].revents != 0) Flush();
    // A resize, a picture that waited for its turn or for the terminal, a cell that changed meanwhile.
    Show(machine);
  }
}

void TerminalHost::ReadKeys(Machine& machine) {
  DecodedKeys decoded;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(input_fd_, buffer, sizeof buffer);
    if (n > 0) {
      keys_.Feed(std::string_view(buffer, static_cast<size_t>(n)), Clock::now(), decoded);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    TerminalGone(n == 0 ? "end of input" : std::strerror(errno));  // EIO: the terminal hung up
  }
  Deliver(decoded, machine, break_delivered_);
}

void TerminalHost::Flush() {
  while (Unsent() > 0) {
    const ssize_t n = write(output_fd_, pending_.data() + written_, Unsent());
    if (n > 0) {
      written_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    TerminalGone(n < 0 ? std::strerror(errno) : "no output taken");
  }
  if (Unsent() == 0) {
    pending_.clear();
    written_ = 0;
  }
}

void TerminalHost::TerminalGone(const char* why) {
  HandBack();
  std::fprintf(stderr, "vortimagnetic: the terminal is gone (%s)\n", why);
  EndProcess(kExitTerminalGone);
}

std::unique_ptr<Host> OpenTerminalHost(const HostOptions& options, std::string& error) {
  if (options.StepsPerSecond < 0) {
    error = "the steps per second cannot be negative";
    return nullptr;
  }
  GraphicsChoice graphics;
  if (!ChooseGraphicsMode(options.TerminalGraphics, environ, graphics, error)) return nullptr;
  if (!isatty(STDIN_FILENO)) {
    error = "standard input is not a terminal";
    return nullptr;
  }
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) {
    error = std::string(term && *term ? "the terminal is dumb (TERM=dumb)" : "TERM is not set") +
            ", so nothing is known of how to draw on it: run the program in a real terminal, or try "
            "--host=headless";
    return nullptr;
  }
  if (!OpenTerminalSession(STDIN_FILENO, STDOUT_FILENO, error)) return nullptr;
  std::string typed;
  if (graphics.AskForSixels) {
    const DeviceAttributesReader reply =
        AskDeviceAttributes(STDIN_FILENO, STDOUT_FILENO, kDeviceAttributesTimeout);
    if (reply.Answered() && AnnouncesSixels(reply.Parameters())) graphics.Mode = GraphicsMode::Sixels;
    typed = reply.Others();
  }
  if (graphics.Mode == GraphicsMode::Kitty) AddRestoreSequence("\x1b_Ga=d,d=A\x1b\\");
  return std::unique_ptr<Host>(new TerminalHost(options.StepsPerSecond, graphics.Mode,
                                                ColourDepthFromEnvironment(std::getenv("COLORTERM")), typed));
}

}  // namespace vorti
