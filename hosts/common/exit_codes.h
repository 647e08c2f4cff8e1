// The exit codes: the program's own 0 (ESC), 1 (no graphics), 255 (Ctrl-Break) and 200-207 (fatal runtime
// errors), and those of the hosts' and the app's own ends; and the one table of what each means, from which
// both the command line's --help and the page's ?help list them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vorti {

inline constexpr int kExitCommandLine = 2;     // a bad command line or key script, refused before the start
inline constexpr int kExitScriptUsedUp = 3;    // headless: the program asked for a key after the script's end
inline constexpr int kExitKeyDuringSteps = 4;  // headless: a key awaited during {steps N}, at {gif} or {csv}
inline constexpr int kExitSnapshotFailed = 5;  // headless: a {snap}, {text}, {gif} or {csv} was not written
inline constexpr int kExitTerminalGone = 6;    // terminal: the terminal closed, no key can come any more
inline constexpr int kExitNoHost = 7;          // the chosen host cannot start here (no display, no terminal)
inline constexpr int kExitDisplayGone = 8;     // window: the display went away (the X server ended)
inline constexpr int kExitOutputFailed = 9;    // the help, the version or the analysis not written to stdout

struct ExitCodeMeaning {
  int Code;
  std::string_view CommandLine;  // as --help says it
  std::string_view Page;         // as the page's ?help says it; empty where the page never ends so
};

// In the order the helps list them. Rows of the same meaning next to each other are listed as one
// ("200, 203, 205, 207").
inline constexpr ExitCodeMeaning kExitCodes[] = {
    {0, "ended with ESC, or the window closed", "ended with ESC"},
    {1, "the graphics could not start", ""},
    {kExitCommandLine, "a bad command line or key script", "a query that the page does not take"},
    {kExitScriptUsedUp, "headless: the key script was used up while the program asked for a key", ""},
    {kExitKeyDuringSteps, "headless: the program waited for a key during {steps N} or at a {gif} or {csv}",
     ""},
    {kExitSnapshotFailed, "headless: a snapshot or a recording could not be written, or was refused", ""},
    {kExitTerminalGone, "terminal: the terminal went away while the program waited for a key", ""},
    {kExitNoHost, "the chosen host cannot start here (no display, not a terminal, its module not loaded)",
     "the page could not take the keys"},
    {kExitDisplayGone, "sdl: the display went away while the program ran", ""},
    {kExitOutputFailed, "the help, the version or the analysis could not be written to standard output", ""},
    {255, "Ctrl-Break", "Ctrl-Break"},
    {200, "a fatal runtime error, its message on standard output",
     "a fatal runtime error, its message above"},
    {203, "a fatal runtime error, its message on standard output",
     "a fatal runtime error, its message above"},
    {205, "a fatal runtime error, its message on standard output",
     "a fatal runtime error, its message above"},
    {207, "a fatal runtime error, its message on standard output",
     "a fatal runtime error, its message above"},
};

enum class ExitCodeReader { CommandLine, Page };

// The table as a help lists it, a line each: "  2    a bad command line or key script".
std::string ExitCodeLines(ExitCodeReader reader, std::span<const ExitCodeMeaning> table = kExitCodes);

}  // namespace vorti
