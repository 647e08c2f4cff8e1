// What a window manager sends when the person closes a window (its close button, Alt+F4): the
// WM_DELETE_WINDOW message of the ICCCM, to a window that takes it. Xvfb has no window manager to send it.
//   close_request WINDOW     (the window's id, as xdotool prints it)
// Exits 1, saying why, when the window does not take close requests or the display cannot be reached.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close_request: cannot open display %s\n", XDisplayName(nullptr));
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* taken = nullptr;
  int count = 0;
  bool takes_it = false;
  if (XGetWMProtocols(display, window, &taken, &count)) {
    for (int i = 0; i < count; ++i) takes_it = takes_it || taken[i] == delete_window;
    XFree(taken);
  }
  if (!takes_it) {
    std::fprintf(stderr, "close_request: window %s does not take WM_DELETE_WINDOW\n", argv[1]);
    XCloseDisplay(display);
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(delete_window);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
