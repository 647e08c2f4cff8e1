// What the window keeps between runs, in the user's state folder ($XDG_STATE_HOME/vortimagnetic/, by default
// ~/.local/state/vortimagnetic/): a small text file of key=value lines, read when the window opens and
// written when it closes.
//
//   # vortimagnetic's window as it was left
//   width=869
//   height=652
//
// Blank lines and lines that begin with # are passed over. Keys that this build does not know (a later one's)
// are kept as they were when the file is written again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/sdl/window_size.h"

namespace vorti {

// The most that the file may hold, and the largest width or height it may give.
inline constexpr size_t kWindowStateMostBytes = 64 * 1024;
inline constexpr int kWindowStateMostPixels = 100000;

struct WindowState {
  std::optional<WindowSize> Size;  // in the desktop's coordinates, as SDL_CreateWindow takes them
  std::vector<std::pair<std::string, std::string>> Others;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The folder of the file: xdg_state_home where that is an absolute path (the XDG base directories ignore any
// other), else home's .local/state, each with vortimagnetic/ added. Empty when neither is absolute.
std::string WindowStateFolder(const char* xdg_state_home, const char* home);
// The file in that folder.
inline constexpr std::string_view kWindowStateFile = "window";

// The file's text as a state; nullopt when it is broken, with why ("line 2: ...").
std::optional<WindowState> ParseWindowState(std::string_view text, std::string& why);
std::string FormatWindowState(const WindowState& state);

// The state in folder: an empty one where there is no file yet. A file that cannot be read or is broken gives
// an empty state too, and problem says why it was passed over; so does a folder that is a symbolic link or
// belongs to another user, which is never looked into.
WindowState ReadWindowState(const std::string& folder, std::string& problem);

// Writes the state to folder whole or not at all: a new file, mode 0600, renamed over the old one once it is
// on the disk. The folder and the folders above it are made where missing (mode 0700); one that is a symbolic
// link or another user's is not written in. False, with why in problem, when the state was not written.
bool WriteWindowState(const std::string& folder, const WindowState& state, std::string& problem);

}  // namespace vorti
