#include "hosts/headless/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

namespace vorti {
namespace {

// The names of the new files under way, for RemoveNewFiles: plain data in static storage, which a signal
// handler reads without allocating. A name is complete before its slot is marked used. One thread writes
// files.
struct NewFile {
  char Path[PATH_MAX];
  volatile sig_atomic_t Used;
};
NewFile g_new_files[kMostNewFiles];

int FreeSlot() {
  for (int slot = 0; slot < kMostNewFiles; ++slot)
    if (!g_new_files[slot].Used) return slot;
  return -1;
}

// Why nothing is written where the name points, or empty when it can be: only a regular file is replaced.
std::string RefusedTarget(const struct stat& target) {
  // The link would be replaced by the file, or followed to replace some other file without a word.
  if (S_ISLNK(target.st_mode)) return "it is a symbolic link, which a snapshot does not follow";
  if (S_ISREG(target.st_mode)) return "";
  const char* kind = S_ISDIR(target.st_mode)    ? "folder"
                     : S_ISFIFO(target.st_mode) ? "FIFO"
                     : S_ISCHR(target.st_mode)  ? "character device"
                     : S_ISBLK(target.st_mode)  ? "block device"
                     : S_ISSOCK(target.st_mode) ? "socket"
                                                : "special file";
  return std::string("it is a ") + kind + ", not a regular file";
}

// What is at path: nothing (no value, error empty), a regular file that the user may write (its status), or
// something refused (no value, error set).
std::optional<struct stat> Target(const std::string& path, std::string& error) {
  struct stat target {};
  if (lstat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) error = std::strerror(errno);
    return std::nullopt;
  }
  error = RefusedTarget(target);
  // As cp without -f: a read-only file is not replaced behind its owner's back (root may write any).
  if (error.empty() && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) error = std::strerror(errno);
  if (!error.empty()) return std::nullopt;
  return target;
}

int CreateTemporary(const std::string& path, std::string& temporary) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
      bits =
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 31 + attempt;
    temporary = folder + ".vortimagnetic-";
    for (int i = 0; i < 8; ++i, bits /= kLetters.size()) temporary += kLetters[bits % kLetters.size()];
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool FileReplacement::Open(const std::string& path, std::string& error) {
  Abandon();
  error.clear();
  Target(path, error);
  if (!error.empty()) return false;
  const int slot = FreeSlot();
  if (slot < 0) {
    error = "more than " + std::to_string(kMostNewFiles) + " files written at once";
    return false;
  }
  // A signal between the file's creation and its entry in the table would leave the file behind.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  fd_ = CreateTemporary(path, temporary_);
  const int failure = errno;
  // The kernel takes no longer name than PATH_MAX, its end included.
  if (fd_ >= 0) {
    std::memcpy(g_new_files[slot].Path, temporary_.c_str(), temporary_.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_new_files[slot].Used = 1;
    slot_ = slot;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd_ < 0) {
    error = std::strerror(failure);
    return false;
  }
  path_ = path;
  return true;
}

bool FileReplacement::Write(std::string_view bytes, std::string& error) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t count = write(fd_, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<size_t>(count);
    } else if (count < 0 && errno != EINTR) {
      error = std::strerror(errno);
      Abandon();
      return false;
    }
  }
  return true;
}

bool FileReplacement::Commit(std::string& error) {
  error.clear();
  // Looked at again: the name may have changed while the file was written.
  const std::optional<struct stat> replaced = Target(path_, error);
  int failure = 0;
  if (replaced) {
    // The set-user-ID and set-group-ID bits would make a program of a picture.
    const mode_t mode = replaced->st_mode & 0777;
    struct stat made {};
    if (fstat(fd_, &made) != 0 || ((made.st_mode & 07777) != mode && fchmod(fd_, mode) != 0)) {
      error = std::string("its permissions cannot be kept: ") + std::strerror(errno);
    } else if (fsync(fd_) != 0) {
      failure = errno;
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (error.empty() && failure == 0 && rename(temporary_.c_str(), path_.c_str()) != 0) failure = errno;
  if (error.empty() && failure == 0) {
    Forget();
    return true;
  }
  unlink(temporary_.c_str());
  Forget();
  if (error.empty()) error = std::strerror(failure);
  return false;
}

void FileReplacement::Abandon() noexcept {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temporary_.c_str());
  Forget();
}

// After the new file is renamed or removed: a signal in between only removes a name that is gone.
void FileReplacement::Forget() noexcept {
  if (slot_ >= 0) g_new_files[slot_].Used = 0;
  slot_ = -1;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  FileReplacement file;
  return file.Open(path, error) && file.Write(bytes, error) && file.Commit(error);
}

void RemoveNewFiles() noexcept {
  for (const NewFile& file : g_new_files)
    if (file.Used) unlink(file.Path);
}

}  // namespace vorti
