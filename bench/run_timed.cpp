// The wall time of a whole process, as its own life: from just before posix_spawn to the reaped exit, with no
// shell in between. Runs the program RUNS times, each in a fresh folder made inside FOLDER and removed after
// the run (outside the time), its standard input, output and error on /dev/null, and prints the fastest run
// in seconds, to the microsecond. Every run must end with the exit code given; one that ends otherwise, is
// killed by a signal or takes longer than a minute stops the measure (exit code 1, the reason on stderr).
//
//   run_timed RUNS EXIT_CODE FOLDER PROGRAM [ARGUMENT...]
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

extern char** environ;

namespace {

constexpr int kSecondsAllowed = 60;

// Stops the measure; thrown to main, so that the folder of the run under way is removed on the way out.
struct Failure {
  std::string message;
};
[[noreturn]] void Fail(const std::string& message) {
  throw Failure{message};
}

std::string Reason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

int Number(std::string_view text, const char* what, int least, int most) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
    Fail(std::string(what) + " must be a whole number from " + std::to_string(least) + " to " +
         std::to_string(most) + ", not \"" + std::string(text) + "\"");
  return value;
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Removes the run's folder when the run is over, however the measure ends.
struct RunFolder {
  std::string path;
  ~RunFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// One run in folder: its wall time in seconds, or the measure stops.
double RunOnce(const std::string& program, char** arguments, const std::string& folder, int expected,
               const sigset_t& child_signal) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0 || posix_spawnattr_init(&attributes) != 0)
    Fail("out of memory");
  sigset_t none;
  sigemptyset(&none);
  // The child starts with the signal mask of a process started from a shell, not with SIGCHLD blocked.
  if (posix_spawnattr_setsigmask(&attributes, &none) != 0 ||
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK) != 0 ||
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(&actions, 1, 2) != 0 ||
      posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0)
    Fail("out of memory");

  const double start = Now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) Fail("cannot start " + program + ": " + Reason(spawned));

  const timespec allowed{kSecondsAllowed, 0};
  int status = 0;
  for (;;) {
    const pid_t reaped = wait4(child, &status, WNOHANG, nullptr);
    if (reaped == child) break;
    if (reaped < 0 && errno != EINTR) Fail("cannot wait for " + program + ": " + Reason(errno));
    if (reaped == 0 && sigtimedwait(&child_signal, nullptr, &allowed) < 0 && errno == EAGAIN) {
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      Fail(program + " took longer than " + std::to_string(kSecondsAllowed) + " s: killed");
    }
  }
  const double seconds = Now() - start;

  if (WIFSIGNALED(status))
    Fail(program + " was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
         strsignal(WTERMSIG(status)) + ")");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
    Fail(program + " ended with exit code " + std::to_string(WEXITSTATUS(status)) + ", not " +
         std::to_string(expected));
  return seconds;
}

}  // namespace

int Measure(int argc, char** argv) {
  if (argc < 5) Fail("usage: run_timed RUNS EXIT_CODE FOLDER PROGRAM [ARGUMENT...]");
  const int runs = Number(argv[1], "RUNS", 1, 100000);
  const int expected = Number(argv[2], "EXIT_CODE", 0, 255);
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::canonical(argv[3], error);
  if (error) Fail(std::string("cannot use the folder ") + argv[3] + ": " + error.message());
  // The program's path as given, made absolute: each run starts in a folder of its own.
  const std::filesystem::path program = std::filesystem::absolute(argv[4], error);
  if (error) Fail(std::string("cannot find ") + argv[4] + ": " + error.message());
  if (access(program.c_str(), X_OK) != 0) Fail("cannot run " + program.string() + ": " + Reason(errno));

  // SIGCHLD blocked, so that the wait for a run's end can have a time limit (sigtimedwait).
  sigset_t child_signal;
  sigemptyset(&child_signal);
  sigaddset(&child_signal, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child_signal, nullptr);

  double fastest = 0;
  for (int run = 0; run < runs; ++run) {
    RunFolder folder{(parent / "run.XXXXXX").string()};
    if (!mkdtemp(folder.path.data())) {
      const int reason = errno;
      folder.path.clear();
      Fail("cannot make a folder in " + parent.string() + ": " + Reason(reason));
    }
    const double seconds = RunOnce(program.string(), argv + 4, folder.path, expected, child_signal);
    if (run == 0 || seconds < fastest) fastest = seconds;
  }
  std::printf("%.6f\n", fastest);
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Measure(argc, argv);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "run_timed: %s\n", failure.message.c_str());
    return 1;
  }
}
