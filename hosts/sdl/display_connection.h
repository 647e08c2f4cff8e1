// What SDL does not tell about the display that the window host connects to: why there is none, and that the
// X server went away. The system libraries that SDL loads (Xlib, Wayland's client library) are asked
// directly.
#pragma once

#include <string>

namespace vorti {

// Wayland's client library writes its complaints to standard error, also while SDL merely looks whether there
// is a Wayland display ("error: XDG_RUNTIME_DIR is invalid or not set in the environment." where there is
// none). From HoldDisplayMessages to ReleaseDisplayMessages they are kept instead; after it they go to
// standard error again, as the library writes them.
void HoldDisplayMessages();
void ReleaseDisplayMessages();

// Why there is no display to open a window on, from the kinds of display that SDL was allowed to try: "cannot
// open display :9", "cannot connect to the Wayland display wayland-1: ...", "DISPLAY is not set", several
// joined by "; ". Empty when each display that the environment names can be opened.
std::string WhyNoDisplay(bool x11_tried, bool wayland_tried);

// Called with the display's name when the connection to the X server breaks. It must not return: Xlib
// cannot go on with the connection.
using DisplayLostFunction = void (*)(const char* display_name);
// A protocol error about a window that is already gone (a request that races with the window's destruction)
// is let pass instead of ending the process with Xlib's own handler. Called before SDL's video starts: SDL
// keeps the handler that it finds and puts it back before it closes the display, so that the errors that
// come in while it closes go here too.
void LetPassGoneWindowErrors();
// From WatchXConnection to StopWatchingXConnection, a broken X connection goes to lost instead of Xlib's own
// handler, which prints several lines and exits with 1. StopWatchingXConnection also gives Xlib back its
// handler of protocol errors, after SDL has closed the display.
void WatchXConnection(DisplayLostFunction lost);
void StopWatchingXConnection();

}  // namespace vorti
