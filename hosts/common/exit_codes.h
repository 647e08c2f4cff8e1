// Exit codes of the hosts' own ends, beside the program's 0 (ESC), 1 (no graphics), 255 (Ctrl-Break) and
// 200-207 (fatal runtime errors).
#pragma once

namespace vorti {

inline constexpr int kExitCommandLine = 2;     // a bad command line or key script, refused before the start
inline constexpr int kExitScriptUsedUp = 3;    // headless: the program asked for a key after the script's end
inline constexpr int kExitKeyDuringSteps = 4;  // headless: the program waited for a key during {steps N}
inline constexpr int kExitSnapshotFailed = 5;  // headless: a {snap} or {text} file could not be written
inline constexpr int kExitTerminalGone = 6;    // terminal: the terminal closed, no key can come any more
inline constexpr int kExitNoHost = 7;          // the chosen host cannot start here (no display, no terminal)
inline constexpr int kExitDisplayGone = 8;     // window: the display went away (the X server ended)

}  // namespace vorti
