#include "hosts/headless/key_script_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/quoted.h"

namespace vorti {

// Reads at most kKeyScriptFileLimit bytes: a device that never ends, a huge file or a FIFO that nobody writes
// to is refused in a bounded time, with bounded memory.
bool ReadKeyScriptFile(const std::string& path, std::string& contents, std::string& error) {
  // Not blocking, so that opening a FIFO does not wait for a writer, nor a terminal line for its carrier.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the key script " + Quoted(path) + ": " + std::strerror(errno);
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
    error = "the key script " + Quoted(path) + " is larger than " +
            std::to_string(kKeyScriptFileLimit >> 20) + " MiB, the most a key script may be";
  } else if (stalled) {
    error = "cannot read the key script " + Quoted(path) + ": nothing came for a second and it did not end";
  } else if (failure != 0) {
    error = "cannot read the key script " + Quoted(path) + ": " + std::strerror(failure);
  }
  if (!error.empty()) contents.clear();
  return error.empty();
}

}  // namespace vorti
