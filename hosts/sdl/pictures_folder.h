// Where the window saves pictures and recordings: the user's pictures folder, as the desktop names it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorti {

// XDG_PICTURES_DIR as a user-dirs.dirs file gives it (XDG_PICTURES_DIR="$HOME/Immagini"): a path from $HOME
// or an absolute one, its backslashes quoting the character after them. None where the text sets no such
// folder, or sets one of another form.
std::optional<std::string> PicturesDirectoryOf(std::string_view user_dirs, std::string_view home);

// The folder for the pictures: the one that $XDG_CONFIG_HOME/user-dirs.dirs (by default
// ~/.config/user-dirs.dirs) names, else ~/Pictures where that is a folder, else home itself. Empty where home
// is not an absolute path.
std::string PicturesFolder(const char* xdg_config_home, const char* home);

// A path in folder under a name that nothing there has yet: base + extension, else base-2 + extension, and
// so on. The folder is made where missing (not the folders above it). Empty, with why, where it cannot be.
std::string NewFileIn(const std::string& folder, std::string_view base, std::string_view extension,
                      std::string& error);

}  // namespace vorti
