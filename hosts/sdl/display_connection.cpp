#include "hosts/sdl/display_connection.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef VORTI_SDL_X11
#include <X11/Xlib.h>
#endif
#ifdef VORTI_SDL_WAYLAND
#include <wayland-client.h>
#endif

namespace vorti {
namespace {

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

#ifdef VORTI_SDL_WAYLAND
bool g_holding = false;
std::string g_held;

// The library's own handler is not to be had back once replaced: outside the hold this one does what it did.
void OnWaylandMessage(const char* format, va_list args) {
  if (!g_holding) {
    std::vfprintf(stderr, format, args);
    return;
  }
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  g_held += text;
}

// The held messages as one phrase: "error: " and the line ends dropped.
std::string TakeHeld() {
  std::string phrase;
  size_t at = 0;
  while (at < g_held.size()) {
    size_t end = g_held.find('\n', at);
    if (end == std::string::npos) end = g_held.size();
    std::string line = g_held.substr(at, end - at);
    if (line.rfind("error: ", 0) == 0) line.erase(0, 7);
    if (!line.empty()) phrase += (phrase.empty() ? "" : " ") + line;
    at = end + 1;
  }
  g_held.clear();
  return phrase;
}

std::string WaylandProblem(const char* name) {
  g_held.clear();
  errno = 0;
  wl_display* display = wl_display_connect(nullptr);
  const int error = errno;
  if (display) {
    wl_display_disconnect(display);
    return "";
  }
  std::string why = TakeHeld();
  if (why.empty()) why = error != 0 ? std::strerror(error) : "refused";
  return std::string("cannot connect to the Wayland display ") + name + ": " + why;
}
#else
std::string WaylandProblem(const char*) {
  return "";
}
#endif

#ifdef VORTI_SDL_X11
std::string XProblem(const char*) {
  Display* display = XOpenDisplay(nullptr);
  if (display) {
    XCloseDisplay(display);
    return "";
  }
  return std::string("cannot open display ") + XDisplayName(nullptr);
}

DisplayLostFunction g_lost = nullptr;
XIOErrorHandler g_xlib_handler = nullptr;

int OnXConnectionBroken(Display* display) {
  g_lost(DisplayString(display));
  std::abort();  // the function broke its promise; Xlib would carry on with a dead connection
}

XErrorHandler g_xlib_error_handler = nullptr;
bool g_letting_pass = false;

// A request about a window that is already gone (SDL's or another client's message to a window being closed)
// races with its destruction and is harmless; Xlib's own handler would end the process with 1 for it. Every
// other protocol error goes to the handler that was there before.
int OnXProtocolError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return g_xlib_error_handler ? g_xlib_error_handler(display, error) : 0;
}
#else
std::string XProblem(const char*) {
  return "";
}
#endif

}  // namespace

void HoldDisplayMessages() {
#ifdef VORTI_SDL_WAYLAND
  wl_log_set_handler_client(OnWaylandMessage);
  g_held.clear();
  g_holding = true;
#endif
}

void ReleaseDisplayMessages() {
#ifdef VORTI_SDL_WAYLAND
  g_holding = false;
  g_held.clear();
#endif
}

std::string WhyNoDisplay(bool x11_tried, bool wayland_tried) {
  struct Kind {
    bool Tried;
    const char* Variable;
    std::string (*Problem)(const char* name);
  };
  const Kind kinds[] = {{x11_tried, "DISPLAY", XProblem}, {wayland_tried, "WAYLAND_DISPLAY", WaylandProblem}};
  std::string problems;
  std::vector<std::string> unset;
  for (const Kind& kind : kinds) {
    if (!kind.Tried) continue;
    const char* name = Environment(kind.Variable);
    if (!name) {
      unset.push_back(kind.Variable);
      continue;
    }
    if (const std::string problem = kind.Problem(name); !problem.empty())
      problems += (problems.empty() ? "" : "; ") + problem;
  }
  // A display that is named but cannot be reached says more than one that is not named at all.
  if (!problems.empty()) return problems;
  if (unset.size() == 2) return "neither " + unset[0] + " nor " + unset[1] + " is set";
  if (unset.size() == 1) return unset[0] + " is not set";
  return "";
}

void LetPassGoneWindowErrors() {
#ifdef VORTI_SDL_X11
  XErrorHandler previous = XSetErrorHandler(OnXProtocolError);
  if (previous != OnXProtocolError) g_xlib_error_handler = previous;
  g_letting_pass = true;
#endif
}

void WatchXConnection(DisplayLostFunction lost) {
#ifdef VORTI_SDL_X11
  g_lost = lost;
  XIOErrorHandler previous = XSetIOErrorHandler(OnXConnectionBroken);
  if (previous != OnXConnectionBroken) g_xlib_handler = previous;
#else
  (void)lost;
#endif
}

void StopWatchingXConnection() {
#ifdef VORTI_SDL_X11
  if (g_lost) XSetIOErrorHandler(g_xlib_handler);
  if (g_letting_pass) XSetErrorHandler(g_xlib_error_handler);
  g_lost = nullptr;
  g_xlib_handler = nullptr;
  g_letting_pass = false;
  g_xlib_error_handler = nullptr;
#endif
}

}  // namespace vorti
