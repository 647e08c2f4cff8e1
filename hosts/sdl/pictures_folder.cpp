/*
 * Picks the folder for saved pictures and a free file name in it. PicturesFolder reads the
 * desktop's settings and has PicturesDirectoryOf search them, with fallbacks when that finds
 * nothing; NewFileIn takes the folder, makes it if needed and tries names in turn. PicturesFolder
 * signals failure by an empty string, which NewFileIn turns into an error message. The file itself
 * is not created here, so a returned name is not reserved.
 */
#include "hosts/sdl/pictures_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vorti {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Absolute(const char* path) {
  return path && path[0] == '/';
}

}  // namespace

std::optional<std::string> PicturesDirectoryOf(std::string_view user_dirs, std::string_view home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  std::optional<std::string> found;
  while (!user_dirs.empty()) {
    const size_t end = user_dirs.find('\n');
    std::string_view line = user_dirs.substr(0, end);
    // The last line may lack a newline: npos + 1 would wrap to 0, remove nothing and loop forever.
    user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    std::string path;
    bool closed = false;
    for (size_t i = 0; i < line.size() && !closed; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        path += line[++i];
      } else if (line[i] == '"') {
        closed = true;
      } else {
        path += line[i];
      }
    }
    // An unclosed value is skipped and leaves an earlier setting standing.
    if (!closed) continue;
    // The later of two settings wins, as when the file is sourced by a shell.
    if (path.starts_with("$HOME/") || path == "$HOME") {
      // "$HOME" is five characters: with home /home/u, "$HOME/Foto" gives /home/u/Foto.
      found = std::string(home) + path.substr(5);
    } else if (path.starts_with("/")) {
      found = path;
    }
  }
  // "$HOME/" thus ends as home without its slash, while a lone "/" stays.
  if (found) {
    while (found->size() > 1 && found->back() == '/') found->pop_back();
  }
  return found;
}

std::string PicturesFolder(const char* xdg_config_home, const char* home) {
  if (!Absolute(home)) return "";
  const std::string config = Absolute(xdg_config_home) ? xdg_config_home : std::string(home) + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    if (std::optional<std::string> folder = PicturesDirectoryOf(text.str(), home)) return *folder;
  }
  const std::string pictures = std::string(home) + "/Pictures";
  return IsFolder(pictures) ? pictures : home;
}

std::string NewFileIn(const std::string& folder, std::string_view base, std::string_view extension,
                      std::string& error) {
  if (folder.empty()) {
    error = "no folder for pictures: HOME is not an absolute path";
    return "";
  }
  // EEXIST also comes for a plain file, hence the folder check that follows.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make " + folder + ": " + std::strerror(errno);
    return "";
  }
  if (!IsFolder(folder)) {
    error = folder + " is not a folder";
    return "";
  }
  for (int n = 1; n < 10000; ++n) {
    std::string path = folder + "/" + std::string(base);
    if (n > 1) path += "-" + std::to_string(n);
    path += extension;
    struct stat info;
    // lstat does not follow links, so a dangling link counts as taken, as does a failure other
    // than ENOENT.
    if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return path;
  }
  error = "no free name for " + std::string(base) + std::string(extension) + " in " + folder;
  return "";
}

}  // namespace vorti
