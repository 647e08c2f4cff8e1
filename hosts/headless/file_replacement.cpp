#include "hosts/headless/file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace vorti {
namespace {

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

// Whether path names a regular file (true), nothing (false), or something refused (false, error set).
bool ExistingFile(const std::string& path, std::string& error) {
  struct stat target {};
  if (lstat(path.c_str(), &target) == 0) {
    error = RefusedTarget(target);
    return error.empty();
  }
  if (errno != ENOENT) error = std::strerror(errno);
  return false;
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
  ExistingFile(path, error);
  if (!error.empty()) return false;
  fd_ = CreateTemporary(path, temporary_);
  if (fd_ < 0) {
    error = std::strerror(errno);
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
  const bool replacing = ExistingFile(path_, error);
  int failure = 0;
  if (error.empty() && replacing && fsync(fd_) != 0) failure = errno;
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (error.empty() && failure == 0 && rename(temporary_.c_str(), path_.c_str()) != 0) failure = errno;
  if (error.empty() && failure == 0) return true;
  unlink(temporary_.c_str());
  if (error.empty()) error = std::strerror(failure);
  return false;
}

void FileReplacement::Abandon() noexcept {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temporary_.c_str());
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  FileReplacement file;
  return file.Open(path, error) && file.Write(bytes, error) && file.Commit(error);
}

}  // namespace vorti
