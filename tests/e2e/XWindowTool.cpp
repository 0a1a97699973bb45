// A small X11 tool for driving the program on a virtual display without a
// window manager:
//   dunvel_xwindow find TITLE [SECONDS]  waits until a mapped window has the
//                                        caption TITLE (UTF-8) and prints its id
//   dunvel_xwindow close ID              asks the window to close, as a window
//                                        manager's close button does (WM_DELETE_WINDOW)
// Exit code 0 on success, 1 on failure (with a message on stderr), 2 on bad use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

// The display connection, closed on every way out.
class Connection {
 public:
  Connection() : display_(XOpenDisplay(nullptr)) {}
  ~Connection() {
    if (display_) XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ::Display* Get() const { return display_; }

 private:
  ::Display* display_;
};

// The window's caption: _NET_WM_NAME (UTF-8) where set, else WM_NAME.
std::string Caption(::Display* display, Window window) {
  Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string caption;
  if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == utf8) {
    caption.assign(reinterpret_cast<char*>(data), count);
  } else {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
      caption = name;
      XFree(name);
    }
  }
  if (data) XFree(data);
  return caption;
}

bool IsMapped(::Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::optional<Window> FindMapped(::Display* display, Window parent, const std::string& title) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (IsMapped(display, children[i]) && Caption(display, children[i]) == title) {
      found = children[i];
    } else {
      found = FindMapped(display, children[i], title);
    }
  }
  if (children) XFree(children);
  return found;
}

int Find(const std::string& title, double seconds) {
  Connection display;
  if (!display.Get()) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (std::optional<Window> window =
            FindMapped(display.Get(), DefaultRootWindow(display.Get()), title)) {
      std::printf("%lu\n", static_cast<unsigned long>(*window));
      return 0;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "no window \"%s\" within %g s\n", title.c_str(), seconds);
  return 1;
}

int Close(Window window) {
  Connection display;
  if (!display.Get()) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display.Get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.Get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display.Get(), window, False, NoEventMask, &event)) {
    std::fprintf(stderr, "cannot send the close request\n");
    return 1;
  }
  XSync(display.Get(), False);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 3 && std::strcmp(argv[1], "find") == 0) {
    return Find(argv[2], argc >= 4 ? std::atof(argv[3]) : 20.0);
  }
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    return Close(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  }
  std::fprintf(stderr, "usage: %s find TITLE [SECONDS] | close WINDOW-ID\n", argv[0]);
  return 2;
}
