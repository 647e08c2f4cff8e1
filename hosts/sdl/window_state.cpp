/*
 * Keeps the window's size between runs as key=value lines in a folder of the user's own. Reading
 * opens the folder, then the file in it, and hands the text to ParseWindowState, which takes all
 * of it or nothing; writing makes the folders, puts the formatted state into a temporary file and
 * renames that over the old one. The file is reached through the checked folder's descriptor, so
 * swapping the path afterwards changes nothing. Keys not known here travel in Others from a read
 * to the next write. Failures come back as text for the caller to show.
 */
#include "hosts/sdl/window_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "core/quoted.h"

namespace vorti {
namespace {

constexpr std::string_view kWidthKey = "width";
constexpr std::string_view kHeightKey = "height";

// Null, empty and relative paths all fail, so WindowStateFolder treats an unset variable and a
// relative one alike.
bool Absolute(const char* path) {
  return path && path[0] == '/';
}

bool KeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// All of value must be the number: "640" gives 640, but "640px" stops before the end, "+640" is
// refused at its sign, and a number too large for int is an error from from_chars.
std::optional<int> Pixels(std::string_view value) {
  int number = 0;
  const char* end = value.data() + value.size();
  if (value.empty() || value.front() == '-' || value.front() == '+') return std::nullopt;
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (error != std::errc{} || stop != end || number < 1 || number > kWindowStateMostPixels)
    return std::nullopt;
  return number;
}

// Closes a descriptor when it goes.
class Descriptor {
 public:
  // Takes over fd; a negative one, from an open that failed, is held without being closed.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes it now: a write that the disk refuses may only show here.
  bool Close() {
    const int fd = fd_;
    // Forgotten even if close fails: the destructor must not close the same number again, which
    // may by then be another file's.
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// The state's folder, opened without following a symbolic link in its place and checked to be the user's
// own: what is read and written in it stays there. -1 with why, errno kept for a folder that is not there.
int OpenOwnFolder(const std::string& folder, std::string& why) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat link;
    // The error alone does not name a link (Linux gives ENOTDIR for one with these flags), so
    // lstat looks; errno is put back afterwards because ReadWindowState tests it for ENOENT.
    why = lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? "it is a symbolic link"
                                                                     : std::strerror(error);
    errno = error;
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_uid != geteuid()) {
    why = "it belongs to another user";
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

// Makes each missing folder of path, as mkdir -p does, with mode 0700.
bool MakeFolders(const std::string& path, std::string& why) {
  // For "/home/a/b" the parts are "/home", "/home/a" and the whole path, the last when no slash is
  // left and substr takes everything. A doubled slash gives a part ending in one, which is
  // skipped. EEXIST may also mean a plain file, on which the next mkdir or OpenOwnFolder fails.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      why = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

// A write may take only some of the bytes, so it goes on with the rest; a result of 0 counts as
// failure, or the loop might never end.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// With xdg_state_home null and home "/home/a" this is "/home/a/.local/state/vortimagnetic"; an
// empty result means that there is no place for the state.
std::string WindowStateFolder(const char* xdg_state_home, const char* home) {
  std::string base;
  if (Absolute(xdg_state_home)) {
    base = xdg_state_home;
  } else if (Absolute(home)) {
    base = home;
    if (base.back() != '/') base += '/';
    base += ".local/state";
  } else {
    return "";
  }
  if (base.back() != '/') base += '/';
  return base + "vortimagnetic";
}

std::optional<WindowState> ParseWindowState(std::string_view text, std::string& why) {
  WindowState state;
  std::optional<int> width;
  std::optional<int> height;
  int number = 0;
  // Reads number by reference, so it names the line in hand; for the check after the loop that is
  // the last line read.
  auto broken = [&](const std::string& what) {
    why = "line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline has end at npos, where end + 1 would wrap to 0, remove nothing
    // and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return broken(Quoted(line) + " is not key=value");
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    bool key_ok = !key.empty();
    for (const char c : key) key_ok = key_ok && KeyCharacter(c);
    if (!key_ok) return broken("the key " + Quoted(key) + " is not of a-z, 0-9, _, - and .");
    // Null for a key not known here, which goes to Others but is still checked for being given
    // twice.
    std::optional<int>* side = key == kWidthKey ? &width : key == kHeightKey ? &height : nullptr;
    bool twice = side && side->has_value();
    for (const auto& other : state.Others) twice = twice || other.first == key;
    if (twice) return broken(std::string(key) + " is given twice");
    if (!side) {
      state.Others.emplace_back(key, value);
      continue;
    }
    *side = Pixels(value);
    if (!*side)
      return broken(std::string(key) + " " + Quoted(value) + " is not a whole number from 1 to " +
                    std::to_string(kWindowStateMostPixels));
  }
  if (width.has_value() != height.has_value())
    return broken(std::string(width ? kWidthKey : kHeightKey) + " is given without " +
                  std::string(width ? kHeightKey : kWidthKey));
  if (width) state.Size = WindowSize{*width, *height};
  return state;
}

// Comments and blank lines of the file that was read are not kept; the other keys follow the size
// in the order they were read.
std::string FormatWindowState(const WindowState& state) {
  std::string text = "# vortimagnetic's window as it was left\n";
  if (state.Size) {
    text += std::string(kWidthKey) + "=" + std::to_string(state.Size->Width) + "\n";
    text += std::string(kHeightKey) + "=" + std::to_string(state.Size->Height) + "\n";
  }
  for (const auto& [key, value] : state.Others) text += key + "=" + value + "\n";
  return text;
}

// A missing folder or file is no problem: the state is empty and problem too. Other failures also
// give an empty state, but say why.
WindowState ReadWindowState(const std::string& folder, std::string& problem) {
  problem.clear();
  std::string why;
  const int folder_fd = OpenOwnFolder(folder, why);
  if (folder_fd < 0) {
    if (errno != ENOENT) problem = "the window's state in " + folder + " is passed over: " + why;
    return {};
  }
  const Descriptor folder_open(folder_fd);
  const std::string path = folder + "/" + std::string(kWindowStateFile);
  // Non-blocking: a FIFO planted in its place must not hold the window.
  const Descriptor file(openat(folder_fd, std::string(kWindowStateFile).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno != ENOENT)
      problem = "the window's state " + path +
                " is ignored: " + (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    return {};
  }
  struct stat info;
  if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "the window's state " + path + " is ignored: it is not a regular file";
    return {};
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = "the window's state " + path + " is ignored: " + std::strerror(errno);
      return {};
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
    // Tested after each piece, so a huge file costs at most one buffer beyond the limit.
    if (text.size() > kWindowStateMostBytes) {
      problem = "the window's state " + path + " is ignored: it is larger than " +
                std::to_string(kWindowStateMostBytes / 1024) + " KiB";
      return {};
    }
  }
  std::optional<WindowState> state = ParseWindowState(text, why);
  if (!state) {
    problem = "the window's state " + path + " is ignored: " + why;
    return {};
  }
  return *state;
}

bool WriteWindowState(const std::string& folder, const WindowState& state, std::string& problem) {
  problem.clear();
  const std::string path = folder + "/" + std::string(kWindowStateFile);
  std::string why;
  if (!MakeFolders(folder, why)) {
    problem = "cannot write the window's state " + path + ": " + why;
    return false;
  }
  const int folder_fd = OpenOwnFolder(folder, why);
  if (folder_fd < 0) {
    problem = "cannot write the window's state " + path + ": " + folder + ": " + why;
    return false;
  }
  const Descriptor folder_open(folder_fd);
  // O_EXCL: a name that is there, a planted link among them, is never opened. A name left by an earlier
  // process of the same number is taken as what it is, a leftover in the user's own folder.
  const std::string temporary = "." + std::string(kWindowStateFile) + "." + std::to_string(getpid()) + ".new";
  unlinkat(folder_fd, temporary.c_str(), 0);
  Descriptor file(
      openat(folder_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.Get() < 0) {
    problem = "cannot write the window's state " + path + ": " + std::strerror(errno);
    return false;
  }
  // Synced before the rename, so that the state's name does not come to stand for data that has
  // not reached the disk.
  const bool written = WriteAll(file.Get(), FormatWindowState(state)) && fsync(file.Get()) == 0;
  // Kept because Close may change errno before the message is made.
  const int write_error = errno;
  if (!file.Close() || !written ||
      renameat(folder_fd, temporary.c_str(), folder_fd, std::string(kWindowStateFile).c_str()) != 0) {
    problem = "cannot write the window's state " + path + ": " + std::strerror(written ? errno : write_error);
    // The old state file is still in place here; only the temporary one goes.
    unlinkat(folder_fd, temporary.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace vorti
