#include "hosts/terminal/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/fatal_error.h"
#include "tests/hosts/terminal/virtual_terminal.h"

#if defined(__SANITIZE_ADDRESS__)
// Without it the sanitizer keeps SIGSEGV to itself and the host's handler never runs.
extern "C" const char* __asan_default_options() {
  return "allow_user_segv_handler=1";
}
#endif

namespace vorti {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer reports SIGSEGV after the host's hand-back, and exits
#else
constexpr bool kSanitized = false;
#endif

constexpr std::string_view kLeftAlternateScreen = "\x1b[?25h\x1b[?1049l";

struct PtyRun {
  std::string Output;
  int Status = 0;
  termios Before{};
  termios After{};
  int FlagsBefore = 0;
  int FlagsAfter = 0;
};

// What the parent may do while the child runs: look at the output so far, type, resize, send signals.
struct Parent {
  pid_t Child;
  int Master;
  int Slave;
  const std::string& Output;
  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(Master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  bool Shows(std::string_view text, size_t from = 0) const {
    return Output.find(text, from) != std::string::npos;
  }
};

// Runs child on a fresh 80 x 25 pseudo-terminal that is its controlling terminal and its standard input,
// output and error, and calls watch each time output came (and every 20 ms) until the child has ended. The
// child's TERM names the terminal that VirtualTerminal reads, whatever the caller's was (cron and CI runners
// often have none); a child that means another sets its own. The parent keeps the terminal open, so its
// settings can be compared before and after. Without reading, the terminal takes no more output once its
// buffer is full, as a stalled one would.
PtyRun RunOnPty(const std::function<void()>& child, const std::function<void(const Parent&)>& watch,
                bool reading = true) {
  PtyRun run;
  int master = -1;
  int slave = -1;
  winsize size = {};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return run;
  }
  tcgetattr(slave, &run.Before);
  run.FlagsBefore = fcntl(slave, F_GETFL);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0) _exit(98);
    setenv("TERM", "xterm-256color", 1);
    child();
    _exit(97);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  const Parent parent{pid, master, slave, run.Output};
  const auto give_up = Clock::now() + 15s;
  bool ended = false;
  while (!ended) {
    pollfd p = {master, POLLIN, 0};
    poll(&p, 1, 20);
    char buffer[65536];
    ssize_t n;
    while (reading && (n = read(master, buffer, sizeof buffer)) > 0) {
      run.Output.append(buffer, static_cast<size_t>(n));
    }
    ended = waitpid(pid, &run.Status, WNOHANG) == pid;
    if (ended) {
      while ((n = read(master, buffer, sizeof buffer)) > 0) run.Output.append(buffer, static_cast<size_t>(n));
    } else {
      watch(parent);
    }
    if (!ended && Clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &run.Status, 0);
      ADD_FAILURE() << "the child did not end; its output:\n" << run.Output;
      ended = true;
    }
  }
  tcgetattr(slave, &run.After);
  run.FlagsAfter = fcntl(slave, F_GETFL);
  close(master);
  close(slave);
  return run;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The terminal as the child found it: settings, file flags, main screen, cursor shown; and nothing in the
// output that a terminal would not understand. trailer: what comes after the hand-back (a message), or
// nullptr where it cannot be known.
void ExpectHandedBack(const PtyRun& run, const char* trailer) {
  EXPECT_TRUE(SameSettings(run.Before, run.After)) << "the terminal's settings changed";
  EXPECT_EQ(run.FlagsBefore, run.FlagsAfter) << "the terminal's file flags changed";
  const size_t entered = run.Output.rfind("\x1b[?1049h");
  ASSERT_NE(entered, std::string::npos) << "never entered the alternate screen";
  const size_t left = run.Output.rfind(kLeftAlternateScreen);
  ASSERT_NE(left, std::string::npos) << "never left the alternate screen with the cursor shown";
  EXPECT_GT(left, entered);
  EXPECT_GT(left, run.Output.rfind("\x1b[?25l"));
  if (trailer) {
    EXPECT_EQ(run.Output.substr(left + kLeftAlternateScreen.size()), trailer);
  }

  testing::VirtualTerminal vt(80, 25, true);
  vt.Feed(run.Output.substr(0, left + kLeftAlternateScreen.size()));
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  EXPECT_FALSE(vt.AlternateScreen());
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_TRUE(vt.AutoWrap());
}

Host* g_host = nullptr;

// In the child: the host on the terminal, "READY" on its text screen.
std::unique_ptr<Host> OpenInChild(int steps_per_second = 60) {
  HostOptions options;
  options.StepsPerSecond = steps_per_second;
  options.TerminalGraphics = "symbols16";
  std::string error;
  std::unique_ptr<Host> host = OpenTerminalHost(options, error);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    _exit(90);
  }
  g_host = host.get();
  SetHandBack([] { g_host->HandBack(); });
  return host;
}

std::unique_ptr<Machine> ReadyMachine() {
  auto m = std::make_unique<Machine>();
  for (int i = 0; i < 5; ++i) m->Cell(i, 0).Character = static_cast<uint8_t>("READY"[i]);
  return m;
}

enum class WayOut { EndProcess, RuntimeError, Signal, Crash };

struct WayOutCase {
  const char* Name;
  WayOut Way;
  DisplayMode Mode;
  int Signal;
};

std::ostream& operator<<(std::ostream& out, const WayOutCase& c) {
  return out << c.Name;
}

class HandBackTest : public ::testing::TestWithParam<WayOutCase> {};

[[noreturn]] void RunUntilTheEnd(const WayOutCase& c) {
  const rlimit no_core = {0, 0};  // the signals that dump one
  setrlimit(RLIMIT_CORE, &no_core);
  auto host = OpenInChild();
  auto m = ReadyMachine();
  host->Poll(*m);
  if (c.Mode == DisplayMode::Graphics) {
    m->Mode = DisplayMode::Graphics;
    m->Frame.fill(14);
    host->Poll(*m);
  }
  if (c.Way == WayOut::EndProcess) EndProcess(0);
  if (c.Way == WayOut::RuntimeError) RuntimeError(205, 0x12, 0x34);
  for (int step = 0;; ++step) {
    if (c.Mode == DisplayMode::Graphics) {
      m->Pixel(step % Machine::kWidth, 100) = 4;  // an animation: a new picture in every step
      host->Poll(*m);
    } else {
      host->WaitForKey(*m, std::nullopt);
    }
    if (!m->Keys.empty() && c.Way == WayOut::Crash) {
      // A page that may not be touched: a true fault, which no sanitizer check catches before it happens.
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
    }
    m->Keys.clear();
  }
}

TEST_P(HandBackTest, TerminalRestored) {
  const WayOutCase& c = GetParam();
  bool sent = false;
  const PtyRun run = RunOnPty([&c] { RunUntilTheEnd(c); },
                              [&](const Parent& p) {
                                const size_t ready = p.Output.find("READY");
                                if (sent || ready == std::string::npos) return;
                                if (c.Mode == DisplayMode::Graphics && !p.Shows("\x1b[2J", ready)) return;
                                if (c.Way == WayOut::Signal) kill(p.Child, c.Signal);
                                if (c.Way == WayOut::Crash) p.Type("k");
                                sent = c.Way == WayOut::Signal || c.Way == WayOut::Crash;
                              });
  switch (c.Way) {
    case WayOut::EndProcess:
      EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
      ExpectHandedBack(run, "");
      break;
    case WayOut::RuntimeError:
      EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 205) << run.Status;
      ExpectHandedBack(run, "Runtime error 205 at 0012:0034.\r\n");
      break;
    case WayOut::Signal:
      EXPECT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == c.Signal) << run.Status;
      ExpectHandedBack(run, "");
      break;
    case WayOut::Crash:
      if (kSanitized) {
        EXPECT_FALSE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
        ExpectHandedBack(run, nullptr);  // the sanitizer's report follows
      } else {
        EXPECT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == SIGSEGV) << run.Status;
        ExpectHandedBack(run, "");
      }
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, HandBackTest,
    ::testing::Values(WayOutCase{"EndProcess", WayOut::EndProcess, DisplayMode::Text, 0},
                      WayOutCase{"RuntimeError", WayOut::RuntimeError, DisplayMode::Graphics, 0},
                      WayOutCase{"SigtermInText", WayOut::Signal, DisplayMode::Text, SIGTERM},
                      WayOutCase{"SigtermInAnimation", WayOut::Signal, DisplayMode::Graphics, SIGTERM},
                      WayOutCase{"Sighup", WayOut::Signal, DisplayMode::Text, SIGHUP},
                      WayOutCase{"SigintFromOutside", WayOut::Signal, DisplayMode::Graphics, SIGINT},
                      WayOutCase{"Sigquit", WayOut::Signal, DisplayMode::Text, SIGQUIT},
                      WayOutCase{"Sigusr1", WayOut::Signal, DisplayMode::Text, SIGUSR1},
                      WayOutCase{"Sigusr2InAnimation", WayOut::Signal, DisplayMode::Graphics, SIGUSR2},
                      WayOutCase{"Sigalrm", WayOut::Signal, DisplayMode::Text, SIGALRM},
                      WayOutCase{"Sigvtalrm", WayOut::Signal, DisplayMode::Text, SIGVTALRM},
                      WayOutCase{"Sigprof", WayOut::Signal, DisplayMode::Text, SIGPROF},
                      WayOutCase{"SigpipeInAnimation", WayOut::Signal, DisplayMode::Graphics, SIGPIPE},
                      WayOutCase{"Sigxcpu", WayOut::Signal, DisplayMode::Text, SIGXCPU},
                      WayOutCase{"Sigxfsz", WayOut::Signal, DisplayMode::Text, SIGXFSZ},
                      WayOutCase{"Sigpoll", WayOut::Signal, DisplayMode::Text, SIGPOLL},
                      WayOutCase{"Sigpwr", WayOut::Signal, DisplayMode::Text, SIGPWR},
                      WayOutCase{"Sigsys", WayOut::Signal, DisplayMode::Text, SIGSYS},
                      WayOutCase{"Sigtrap", WayOut::Signal, DisplayMode::Text, SIGTRAP},
                      WayOutCase{"Sigstkflt", WayOut::Signal, DisplayMode::Text, SIGSTKFLT},
                      WayOutCase{"Sigrtmin", WayOut::Signal, DisplayMode::Text, SIGRTMIN},
                      WayOutCase{"SigrtmaxInAnimation", WayOut::Signal, DisplayMode::Graphics, SIGRTMAX},
                      WayOutCase{"SigsegvInText", WayOut::Crash, DisplayMode::Text, SIGSEGV},
                      WayOutCase{"SigsegvInAnimation", WayOut::Crash, DisplayMode::Graphics, SIGSEGV}),
    [](const ::testing::TestParamInfo<WayOutCase>& p) { return std::string(p.param.Name); });

// In the child, the leader of the terminal's session: a shell's job control in small. The job runs in a
// process group of its own in the terminal's foreground, as a shell runs a command; *job is its pid. (The
// kernel stops no process for SIGTSTP whose group has no parent in its session, as the child's own group.)
[[noreturn]] void RunAsJob(pid_t* job, const std::function<void()>& run) {
  signal(SIGTTOU, SIG_IGN);  // handing the terminal on from the background
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    run();
    _exit(97);
  }
  setpgid(pid, pid);
  tcsetpgrp(STDIN_FILENO, pid);
  *job = pid;
  int status = 0;
  while (waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

// A stop (SIGTSTP), then fg in the shell (SIGCONT): while stopped, the terminal is as it was found; going on,
// it is in raw mode again, the whole screen is drawn anew, and a key comes without Enter. Where no shell
// looks after the process (its group is orphaned), the kernel does not stop it: it goes on as it was.
class StopTest : public ::testing::TestWithParam<bool> {};

TEST_P(StopTest, TerminalHandedBackAndTakenAgain) {
  const bool in_a_shell = GetParam();
  auto* job = static_cast<pid_t*>(
      mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(job, MAP_FAILED);
  *job = 0;
  int stage = 0;
  termios stopped{};
  int stopped_flags = -1;
  size_t stopped_at = 0;
  size_t going_on_at = 0;
  termios going_on{};
  Clock::time_point sent;
  const auto until_q = [] {
    auto host = OpenInChild();
    auto m = ReadyMachine();
    while (m->Keys.empty()) host->WaitForKey(*m, std::nullopt);
    EndProcess(m->Keys == KeyQueue{'q'} ? 0 : 1);
  };
  const PtyRun run = RunOnPty(
      [&] {
        if (in_a_shell) RunAsJob(job, until_q);
        *job = getpid();
        until_q();
      },
      [&](const Parent& p) {
        if (stage == 0 && *job > 0 && p.Shows("READY")) {
          kill(*job, SIGTSTP);
          sent = Clock::now();
          stage = in_a_shell ? 1 : 3;
        } else if (stage == 1 && ProcessState(*job) == 'T') {
          ++stage;  // what it wrote before it stopped is read before the next look
        } else if (stage == 2) {
          tcgetattr(p.Slave, &stopped);
          stopped_flags = fcntl(p.Slave, F_GETFL);
          stopped_at = p.Output.size();
          kill(*job, SIGCONT);
          ++stage;
        } else if (stage == 3 && (in_a_shell ? p.Shows("READY", stopped_at) : Clock::now() > sent + 300ms)) {
          tcgetattr(p.Slave, &going_on);
          going_on_at = p.Output.size();
          p.Type("q");
          ++stage;
        }
      });
  munmap(job, sizeof(pid_t));
  ASSERT_GE(stage, 3) << "never stopped";
  testing::VirtualTerminal vt(80, 25, true);
  if (in_a_shell) {
    vt.Feed(run.Output.substr(0, stopped_at));
    EXPECT_TRUE(SameSettings(stopped, run.Before)) << "stopped, the terminal is not as it was found";
    EXPECT_EQ(stopped_flags, run.FlagsBefore)
        << "stopped, the terminal's file flags are not as they were found";
    EXPECT_FALSE(vt.AlternateScreen());
    EXPECT_TRUE(vt.CursorVisible());
    EXPECT_TRUE(vt.AutoWrap());
  }

  ASSERT_EQ(stage, 4) << "never shown again after the stop";
  EXPECT_EQ(going_on.c_lflag & (ICANON | ECHO), 0u) << "no raw mode after the stop";
  vt.Feed(run.Output.substr(stopped_at, going_on_at - stopped_at));
  EXPECT_TRUE(vt.AlternateScreen());
  EXPECT_FALSE(vt.CursorVisible());
  EXPECT_EQ(vt.RowText(0), "READY");
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  ExpectHandedBack(run, "");
}

INSTANTIATE_TEST_SUITE_P(Sigtstp, StopTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& p) {
  return p.param ? "InAShell" : "Orphaned";
});

// The keys as the terminal sends them reach the machine's keyboard: a sequence, a character, ESC alone (told
// by its timeout), and Ctrl-C as Ctrl-Break.
TEST(TerminalHost, KeysReachTheMachine) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  int stage = 0;
  const PtyRun run = RunOnPty(
      [&] {
        close(report[0]);
        auto host = OpenInChild();
        auto m = ReadyMachine();
        std::string keys;
        while (!m->CtrlBreak) {
          host->WaitForKey(*m, std::nullopt);
          keys.append(m->Keys.begin(), m->Keys.end());
          m->Keys.clear();
        }
        (void)!write(report[1], keys.data(), keys.size());
        EndProcess(0);
      },
      [&](const Parent& p) {
        if (stage == 0 && p.Shows("READY")) {
          p.Type("\x1b[Ax");
          p.Type("\x1b");
          ++stage;
        } else if (stage == 1) {
          std::this_thread::sleep_for(100ms);  // well past the ESC's timeout
          p.Type("\x03");
          ++stage;
        }
      });
  close(report[1]);
  char buffer[16];
  const ssize_t n = read(report[0], buffer, sizeof buffer);
  close(report[0]);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0))), std::string("\0\x48x\x1b", 4));
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  // The console's "^C" was on the alternate screen; after the hand-back it shows on the main one (the pty's
  // own settings put the carriage return before the line feed).
  ExpectHandedBack(run, "^C\r\n");
}

// Back in text mode after an animation whose last picture had to wait for its turn, a wait for a key sleeps
// until the key comes: it takes next to no CPU time.
TEST(TerminalHost, TextWaitAfterGraphicsSleeps) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  bool typed = false;
  const PtyRun run = RunOnPty(
      [&] {
        close(report[0]);
        auto host = OpenInChild(0);
        auto m = ReadyMachine();
        m->Mode = DisplayMode::Graphics;
        host->Poll(*m);
        // At once after a picture: the next one must wait.
        m->Pixel(100, 100) = 4;
        host->Poll(*m);
        m->Mode = DisplayMode::Text;
        timespec before;
        timespec after;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
        while (m->Keys.empty()) host->WaitForKey(*m, std::nullopt);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
        const long cpu_us =
            (after.tv_sec - before.tv_sec) * 1'000'000L + (after.tv_nsec - before.tv_nsec) / 1000;
        (void)!write(report[1], &cpu_us, sizeof cpu_us);
        EndProcess(0);
      },
      [&](const Parent& p) {
        if (typed || !p.Shows("READY")) return;
        std::this_thread::sleep_for(1s);
        p.Type("k");
        typed = true;
      });
  close(report[1]);
  long cpu_us = -1;
  const bool reported = read(report[0], &cpu_us, sizeof cpu_us) == sizeof cpu_us;
  close(report[0]);
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  ASSERT_TRUE(reported);
  // A second of waiting; a loop that polls without sleeping takes most of it.
  EXPECT_LT(cpu_us, 100'000) << "µs of CPU time in a wait of one second";
}

// A key typed during the sleep between two steps ends it at once, not at the next step (one a second here);
// and as fast as the machine can, without any sleep, keys come all the same.
class KeyDuringStepsTest : public ::testing::TestWithParam<int> {};

TEST_P(KeyDuringStepsTest, EndsTheAnimationAtOnce) {
  const int rate = GetParam();
  bool typed = false;
  const PtyRun run = RunOnPty(
      [rate] {
        auto host = OpenInChild(rate);
        auto m = ReadyMachine();
        host->Poll(*m);  // the first step is due at once
        const auto start = Clock::now();
        while (m->Keys.empty()) host->Poll(*m);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        g_host->HandBack();
        _exit(static_cast<int>(std::min<long>(waited.count() / 10, 250)));
      },
      [&](const Parent& p) {
        if (typed || !p.Shows("READY")) return;
        std::this_thread::sleep_for(100ms);
        p.Type("k");
        typed = true;
      });
  ASSERT_TRUE(WIFEXITED(run.Status)) << run.Status;
  EXPECT_LT(WEXITSTATUS(run.Status) * 10, 800) << "ms from the first step to the key";
}

INSTANTIATE_TEST_SUITE_P(StepsPerSecond, KeyDuringStepsTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return p.param == 0 ? std::string("AsFastAsItCan")
                                               : std::to_string(p.param) + "PerSecond";
                         });

// A terminal that takes nothing more holds up neither the steps nor the way out; its settings still come
// back.
TEST(TerminalHost, StalledTerminalHoldsNothingUp) {
  const PtyRun run = RunOnPty(
      [] {
        auto host = OpenInChild(0);
        auto m = ReadyMachine();
        m->Mode = DisplayMode::Graphics;
        // Pictures in which every cell changes, far more of them than the terminal's buffer holds.
        const auto end = Clock::now() + 1500ms;
        for (int step = 0; Clock::now() < end; ++step) {
          for (int y = 0; y < Machine::kHeight; ++y) {
            for (int x = 0; x < Machine::kWidth; ++x)
              m->Pixel(x, y) = static_cast<uint8_t>((x / 8 + y / 8 + step) % 16);
          }
          host->Poll(*m);
        }
        EndProcess(0);
      },
      [](const Parent&) {}, false);
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  EXPECT_TRUE(SameSettings(run.Before, run.After)) << "the terminal's settings changed";
  EXPECT_EQ(run.FlagsBefore, run.FlagsAfter) << "the terminal's file flags changed";
}

// A resize redraws: too small, the request to enlarge the terminal; large enough again, the screen.
TEST(TerminalHost, ResizeRedraws) {
  int stage = 0;
  size_t request = 0;
  const PtyRun run = RunOnPty(
      [] {
        auto host = OpenInChild();
        auto m = ReadyMachine();
        for (;;) host->WaitForKey(*m, std::nullopt);
      },
      [&](const Parent& p) {
        winsize size = {};
        if (stage == 0 && p.Shows("READY")) {
          size.ws_col = 60;
          size.ws_row = 20;
          ioctl(p.Master, TIOCSWINSZ, &size);
          ++stage;
        } else if (stage == 1 && (request = p.Output.find("(it is 60 x 20)")) != std::string::npos) {
          size.ws_col = 80;
          size.ws_row = 24;
          ioctl(p.Master, TIOCSWINSZ, &size);
          ++stage;
        } else if (stage == 2 && p.Shows("READY", request)) {
          kill(p.Child, SIGTERM);
          ++stage;
        }
      });
  EXPECT_EQ(stage, 3) << run.Output;
  EXPECT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == SIGTERM) << run.Status;
}

TEST(TerminalHostDeathTest, RefusedWithoutATerminal) {
  EXPECT_EXIT(
      {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        std::string error;
        const bool opened = OpenTerminalHost(HostOptions(), error) != nullptr;
        std::fprintf(stderr, "%s\n", error.c_str());
        _exit(opened ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "^standard input is not a terminal\n$");
}

// A terminal that knows no way to draw is refused before anything is written to it; the line says what to do.
class DumbTerminalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DumbTerminalTest, Refused) {
  const char* term = GetParam();
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const PtyRun run = RunOnPty(
      [&] {
        close(report[0]);
        if (term) {
          setenv("TERM", term, 1);
        } else {
          unsetenv("TERM");
        }
        std::string error;
        const bool opened = OpenTerminalHost(HostOptions(), error) != nullptr;
        (void)!write(report[1], error.data(), error.size());
        _exit(opened ? 1 : 0);
      },
      [](const Parent&) {});
  close(report[1]);
  char buffer[512];
  const ssize_t n = read(report[0], buffer, sizeof buffer);
  close(report[0]);
  const std::string error(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  EXPECT_NE(error.find(term ? "TERM=dumb" : "TERM is not set"), std::string::npos) << error;
  EXPECT_NE(error.find("--host=headless"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(run.Output, "") << "nothing written to the terminal";
  EXPECT_TRUE(SameSettings(run.Before, run.After));
}

INSTANTIATE_TEST_SUITE_P(Term, DumbTerminalTest, ::testing::Values("dumb", nullptr),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param ? "Dumb" : "Unset");
                         });

// With "auto", where the environment tells of no pictures, the terminal is asked whether it has sixels; a
// key typed before the answer reaches the machine, and a terminal that never answers gets symbols.
class AskForSixelsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AskForSixelsTest, TheAnswerChoosesAndKeysAreKept) {
  const std::string answer = GetParam();
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  bool answered = false;
  const PtyRun run = RunOnPty(
      [&] {
        close(report[0]);
        clearenv();  // chafa's detection reads the variables: only a TERM that announces no pictures
        setenv("TERM", "xterm-256color", 1);
        HostOptions options;
        options.TerminalGraphics = "auto";
        std::string error;
        std::unique_ptr<Host> host = OpenTerminalHost(options, error);
        if (!host) _exit(90);
        g_host = host.get();
        SetHandBack([] { g_host->HandBack(); });
        auto m = ReadyMachine();
        m->Mode = DisplayMode::Graphics;
        m->Frame.fill(14);
        // Long enough for the picture after the key.
        for (const auto end = Clock::now() + 300ms; Clock::now() < end;) host->Poll(*m);
        const std::string keys(m->Keys.begin(), m->Keys.end());
        (void)!write(report[1], keys.data(), keys.size());
        EndProcess(0);
      },
      [&](const Parent& p) {
        if (answered || !p.Shows("\x1b[c")) return;
        p.Type("2" + answer);
        answered = true;
      });
  close(report[1]);
  char buffer[16];
  const ssize_t n = read(report[0], buffer, sizeof buffer);
  close(report[0]);
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0))), "2");
  testing::VirtualTerminal vt(80, 25);
  vt.Feed(run.Output.substr(0, run.Output.rfind("\x1b[?1049l")));
  if (answer.find('4') != std::string::npos) {
    EXPECT_GE(vt.Pictures(), 1) << "a sixel picture";
  } else {
    EXPECT_EQ(vt.Pictures(), 0);
    EXPECT_EQ(vt.ShownBackground(40, 12), kPalette[14]) << "symbols";
  }
  EXPECT_EQ(vt.AttributeRequests(), 1);
  ExpectHandedBack(run, "");
}

INSTANTIATE_TEST_SUITE_P(Answers, AskForSixelsTest, ::testing::Values("\x1b[?62;4;22c", "\x1b[?1;2c", ""),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           const std::string a = p.param;
                           return std::string(a.empty()               ? "NoAnswer"
                                              : a.find('4') != a.npos ? "Sixels"
                                                                      : "None");
                         });

// A mode that the person chose: the terminal is not asked, and nothing is said of the choice.
TEST(TerminalHost, ChosenModeNotAskedAbout) {
  const PtyRun run = RunOnPty(
      [] {
        setenv("TERM", "xterm-256color", 1);
        HostOptions options;
        options.TerminalGraphics = "sixels";
        std::string error;
        std::unique_ptr<Host> host = OpenTerminalHost(options, error);
        _exit(host ? 0 : 90);
      },
      [](const Parent&) {});
  EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0) << run.Status;
  EXPECT_EQ(run.Output.find("\x1b[c"), std::string::npos);
  EXPECT_EQ(run.Output.find("vortimagnetic"), std::string::npos) << run.Output;
}

TEST(TerminalHost, UnknownGraphicsModeRefused) {
  HostOptions options;
  options.TerminalGraphics = "pictures";
  std::string error;
  EXPECT_EQ(OpenTerminalHost(options, error), nullptr);
  EXPECT_NE(error.find("\"pictures\""), std::string::npos) << error;
}

}  // namespace
}  // namespace vorti
