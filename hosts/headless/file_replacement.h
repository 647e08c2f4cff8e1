// Files that the headless host writes (snapshots, animations, tables of values) replace their name whole or
// not at all.
#pragma once

#include <string>
#include <string_view>

namespace vorti {

// At most so many new files at once in the process (each recording's and a snapshot's): their names wait in a
// fixed table, for RemoveNewFiles.
inline constexpr int kMostNewFiles = 65;

// A new file beside a path, written bit by bit and renamed over the path once complete: until then the path
// stays as it was, and whatever fails removes only the new file. The new file is made with O_EXCL (a name
// that exists, a planted link included, is never opened) and mode 0666, so that it gets the permissions of
// the umask, as any new file; one that replaces a file takes that file's permissions instead (but the
// set-user-ID and set-group-ID bits). As cp without -f, a file that the user may not write is not replaced.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement() { Abandon(); }

  // Refuses a path that names anything but a regular file (a symbolic link, a folder, a FIFO, a device), or
  // a file that the user may not write, before anything is written, and creates the new file. False, with
  // the reason in error, when it cannot.
  bool Open(const std::string& path, std::string& error);
  bool Write(std::string_view bytes, std::string& error);
  // Renames the new file over the path, looked at again as Open does. A file that is there is replaced only
  // once the new one is on the disk, so that a crash of the machine cannot take both; a new name is not
  // waited for. On failure the new file is removed.
  bool Commit(std::string& error);
  // Removes the new file, if there is one; the path stays as it was. Only closes and unlinks: safe on the
  // way out of the process.
  void Abandon() noexcept;

 private:
  void Forget() noexcept;

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  int slot_ = -1;  // in the table of new files
};

// Removes the new file of every FileReplacement under way, leaving them as they are otherwise: for the
// handler of a signal that ends the process. Async-signal-safe (unlink(2) only).
void RemoveNewFiles() noexcept;

// The whole of bytes as a FileReplacement.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace vorti
