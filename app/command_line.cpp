#include "app/command_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "hosts/common/exit_codes.h"

namespace vorti {
namespace {

// How long a pipe, a FIFO or a device may keep the start waiting for the next bytes of a script.
constexpr int kKeyScriptWaitMilliseconds = 1000;

// Reads at most kKeyScriptFileLimit bytes: a device that never ends, a huge file or a FIFO that nobody writes
// to is refused in a bounded time, with bounded memory.
bool ReadKeyScriptFile(const std::string& path, std::string& contents, std::string& error) {
  // Not blocking, so that opening a FIFO does not wait for a writer, nor a terminal line for its carrier.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the key script " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  int failure = fstat(fd, &info) == 0 ? 0 : errno;
  if (failure == 0 && S_ISDIR(info.st_mode)) failure = EISDIR;
  const bool regular = S_ISREG(info.st_mode);
  bool too_large = regular && static_cast<uint64_t>(info.st_size) > kKeyScriptFileLimit;
  bool stalled = false;
  if (failure == 0 && !too_large) {
    contents.reserve(regular ? static_cast<size_t>(info.st_size) + 1 : kKeyScriptFileLimit + 1);
    char buffer[65536];
    for (;;) {
      // A FIFO opened before its writer reads as ended: wait for the writer's data or its close first.
      if (!regular) {
        pollfd ready{fd, POLLIN, 0};
        const int count = poll(&ready, 1, kKeyScriptWaitMilliseconds);
        if (count == 0) {
          stalled = true;
          break;
        }
        if (count < 0) {
          if (errno == EINTR) continue;
          failure = errno;
          break;
        }
      }
      const size_t room = kKeyScriptFileLimit + 1 - contents.size();
      const ssize_t count = read(fd, buffer, std::min(sizeof buffer, room));
      if (count > 0) {
        contents.append(buffer, static_cast<size_t>(count));
        if (contents.size() > kKeyScriptFileLimit) {
          too_large = true;
          break;
        }
      } else if (count == 0) {
        break;
      } else if (errno != EINTR && errno != EAGAIN) {
        failure = errno;
        break;
      }
    }
  }
  close(fd);
  if (too_large) {
    error = "the key script " + path + " is larger than " + std::to_string(kKeyScriptFileLimit >> 20) +
            " MiB, the most a key script may be";
  } else if (stalled) {
    error = "cannot read the key script " + path + ": nothing came for a second and it did not end";
  } else if (failure != 0) {
    error = "cannot read the key script " + path + ": " + std::strerror(failure);
  }
  if (!error.empty()) contents.clear();
  return error.empty();
}

struct Option {
  std::string_view Name;
  std::string_view Value;  // as the usage writes it; empty for a flag, which takes none
};
constexpr Option kOptions[] = {{"--host", "NAME"},    {"--rate", "N"},
                               {"--keys", "SCRIPT"},  {"--keys-file", "FILE"},
                               {"--full-screen", ""}, {"--terminal-graphics", "MODE"},
                               {"--scale", "MODE"}};
constexpr std::string_view kTerminalGraphics[] = {"auto", "symbols", "symbols16", "sixels", "kitty"};

CommandLine Refuse(std::string message) {
  CommandLine refused;
  refused.Result = CommandLine::Outcome::Refused;
  refused.Message = std::move(message) + " (try --help)";
  return refused;
}

// Stores the value of the option name (one that takes a value) in options, or says why it is refused.
std::optional<std::string> StoreValue(std::string_view name, std::string_view value, HostOptions& options) {
  if (name == "--host") {
    if (value.empty()) return "--host needs the name of a host";
    options.Host = std::string(value);
  } else if (name == "--rate") {
    const std::optional<int> rate = ParseStepsPerSecond(value);
    if (!rate)
      return "--rate needs a whole number of steps per second from 0, not \"" + std::string(value) + "\"";
    options.StepsPerSecond = *rate;
  } else if (name == "--terminal-graphics") {
    bool known = false;
    for (std::string_view mode : kTerminalGraphics) known = known || mode == value;
    if (!known)
      return "--terminal-graphics is one of auto, symbols, symbols16, sixels, kitty, not \"" +
             std::string(value) + "\"";
    options.TerminalGraphics = std::string(value);
  } else if (name == "--scale") {
    if (value == "sharp") {
      options.Scale = WindowScale::Sharp;
    } else if (value == "integer") {
      options.Scale = WindowScale::Integer;
    } else {
      return "--scale is sharp or integer, not \"" + std::string(value) + "\"";
    }
  } else if (name == "--keys") {
    options.KeyScript = std::string(value);
    options.KeyScriptName = "--keys";
  } else {
    if (value.empty()) return "--keys-file needs a file name";
    std::string contents;
    std::string error;
    const std::string path(value);
    if (!ReadKeyScriptFile(path, contents, error)) return error;
    options.KeyScript = std::move(contents);
    options.KeyScriptName = path;
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
  CommandLine line;
  for (const char* arg : args) {
    if (std::string_view(arg) == "--help") {
      line.Result = CommandLine::Outcome::Help;
      return line;
    }
  }
  bool keys_given = false;
  bool keys_file_given = false;
  for (const char* raw : args) {
    const std::string_view arg(raw);
    if (!arg.starts_with("--")) return Refuse("unexpected argument \"" + std::string(arg) + "\"");
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const Option* option = nullptr;
    for (const Option& known : kOptions)
      if (known.Name == name) option = &known;
    if (!option) return Refuse("unknown option " + std::string(name));
    if (option->Value.empty()) {
      if (equals != std::string_view::npos) return Refuse("option " + std::string(name) + " takes no value");
      line.Options.FullScreen = true;
      continue;
    }
    if (equals == std::string_view::npos)
      return Refuse("option " + std::string(name) + " is written " + std::string(name) + "=" +
                    std::string(option->Value));
    const std::string_view value = arg.substr(equals + 1);
    if (std::optional<std::string> why = StoreValue(name, value, line.Options))
      return Refuse(std::move(*why));
    keys_given = keys_given || name == "--keys";
    keys_file_given = keys_file_given || name == "--keys-file";
  }
  // Either would silently replace the other.
  if (keys_given && keys_file_given)
    return Refuse("give the key script with --keys or --keys-file, not both");
  return line;
}

std::string UsageText(std::span<const std::string_view> hosts) {
  std::string names;
  for (std::string_view host : hosts) names += (names.empty() ? "" : ", ") + std::string(host);
  std::string text = R"(Usage: vortimagnetic [OPTION]...
Shows how coils with sinusoidal currents make a rotating magnetic field, on an emulated PC.

  --host=NAME       what shows the program: sdl (a window), terminal, headless (no screen, scripted);
                    without it, a window where there is a display, else this terminal;
                    this build has: )" +
                     (names.empty() ? "none" : names) +
                     R"(
  --rate=N          animation steps per second where the host paces them (0: as fast as it can)
  --full-screen     sdl: start in full screen (F11 or Alt+Enter toggles it)
  --scale=MODE      sdl: sharp (default: as large as the window allows, smoothed only at the pixels' edges)
                    or integer (whole multiples of the picture only)
  --terminal-graphics=MODE
                    terminal: how the graphics screen is drawn: auto (default), symbols (24-bit colour),
                    symbols16 (the 16 ANSI colours), sixels, kitty
  --keys=SCRIPT     headless: the keys to type, as a key script
  --keys-file=FILE  headless: the key script, read from FILE (at most 16 MiB)
  --help            this text

Key script: every character is its key (UTF-8, typed as code page 437), a line end is Enter, {{ is a {;
  {enter} {esc} {bs} {tab} {ctrl-a}..{ctrl-z} {ctrl-break} {up} {down} {left} {right} {home} {end}
  {pgup} {pgdn} {ins} {del} {f1}..{f10}: named keys;
  {steps N}: the next N key polls of the animation find no key;
  {snap FILE.png} {text FILE.txt}: the display, saved when the program next asks for a key.

Exit codes:
  0    ended with ESC
  1    the graphics could not start
)";
  auto code = [&text](int exit_code, std::string_view meaning) {
    std::string number = std::to_string(exit_code);
    number.resize(5, ' ');
    text += "  " + number + std::string(meaning) + "\n";
  };
  code(kExitCommandLine, "a bad command line or key script");
  code(kExitScriptUsedUp, "headless: the key script was used up while the program asked for a key");
  code(kExitKeyDuringSteps, "headless: the program waited for a key during {steps N}");
  code(kExitSnapshotFailed, "headless: a snapshot could not be written");
  code(kExitTerminalGone, "terminal: the terminal went away while the program waited for a key");
  code(kExitNoHost, "the chosen host cannot start here (no display, not a terminal)");
  code(255, "Ctrl-Break");
  text += "  200, 203, 205, 207  a fatal runtime error, its message on standard output\n";
  return text;
}

}  // namespace vorti
