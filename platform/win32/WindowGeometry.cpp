#include "platform/win32/WindowGeometry.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <vector>

namespace plat {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The X server's answer: the window's size and its origin on the root window. False when
// the server has no such window (it went while SDL still held it).
bool QueryX11(const SDL_SysWMinfo& info, WindowGeometry* geometry) {
  Display* display = info.info.x11.display;
  const ::Window window = info.info.x11.window;
  if (!display || !window) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) return false;
  ::Window child = 0;
  int screenX = 0, screenY = 0;
  if (!XTranslateCoordinates(display, window, root, 0, 0, &screenX, &screenY, &child)) return false;
  geometry->x = screenX;
  geometry->y = screenY;
  geometry->width = static_cast<int>(width);
  geometry->height = static_cast<int>(height);
  // X draws at the window's own size.
  geometry->pixelWidth = geometry->width;
  geometry->pixelHeight = geometry->height;
  return true;
}

// A request the server refuses (a manager's check window that has gone, a window that is
// no longer shown) fails alone: Xlib's default handler, and SDL's after it, would end the
// process. Caught from the trap's start to its Sync.
int g_xError = 0;
int NoteXError(Display*, XErrorEvent* event) {
  g_xError = event->error_code;
  return 0;
}

class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    g_xError = 0;
    previous_ = XSetErrorHandler(&NoteXError);
  }
  ~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Whether every request so far went through.
  bool Sync() {
    XSync(display_, False);
    return g_xError == 0;
  }

 private:
  Display* display_;
  XErrorHandler previous_ = nullptr;
};

// The X connection and window behind an SDL window; false on other drivers.
bool X11Window(SDL_Window* window, Display** display, ::Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display || !info.info.x11.window) {
    return false;
  }
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return true;
}

// The one window a property names; 0 when it names none.
::Window WindowProperty(Display* display, ::Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_WINDOW && format == 32 && count == 1) {
    named = static_cast<::Window>(reinterpret_cast<unsigned long*>(data)[0]);
  }
  if (data) XFree(data);
  return named;
}

bool RootSupports(Display* display, ::Window root, Atom supported, Atom wanted) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

bool X11GrantsFullscreen(Display* display) {
  const ::Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  XErrorTrap trap(display);
  const ::Window manager = WindowProperty(display, root, check);
  // A live manager's check window names itself; the property of one that has ended names a
  // window that is gone.
  bool grants = manager != 0 && WindowProperty(display, manager, check) == manager && trap.Sync();
  if (grants) grants = RootSupports(display, root, supported, fullscreen);
  return grants && trap.Sync();
}

// Adds _NET_WM_STATE_FULLSCREEN to the states of a window that is not mapped (a window
// manager reads them when it maps the window; a mapped window's states are asked for with
// messages, which SDL sends).
void X11MarkFullscreen(Display* display, ::Window window) {
  XErrorTrap trap(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || !trap.Sync() || attributes.map_state != IsUnmapped) {
    return;
  }
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> states;
  if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_ATOM && format == 32) {
    const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
    states.assign(atoms, atoms + count);
  }
  if (data) XFree(data);
  if (std::find(states.begin(), states.end(), fullscreen) != states.end()) return;
  states.push_back(fullscreen);
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  trap.Sync();
}

void X11TakeInputFocus(Display* display, ::Window window) {
  XErrorTrap trap(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || !trap.Sync() ||
      attributes.map_state != IsViewable) {
    return;
  }
  // When the window goes, the keyboard follows the pointer again, as on a display where
  // nobody manages the focus.
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  trap.Sync();
}
#endif

// SDL's own sizes: true for the drivers that place windows themselves (offscreen, and
// those whose full screen SDL carries out). A full-screen window covers its display, even
// while it is hidden and SDL has not resized it yet.
void QuerySdl(SDL_Window* window, WindowGeometry* geometry) {
  SDL_Rect bounds;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP &&
      SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) == 0) {
    *geometry = WindowGeometry{bounds.x, bounds.y, bounds.w, bounds.h, bounds.w, bounds.h};
    return;
  }
  SDL_GetWindowPosition(window, &geometry->x, &geometry->y);
  SDL_GetWindowSize(window, &geometry->width, &geometry->height);
  geometry->pixelWidth = geometry->width;
  geometry->pixelHeight = geometry->height;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) {
    SDL_GL_GetDrawableSize(window, &geometry->pixelWidth, &geometry->pixelHeight);
  }
}

}  // namespace

bool QueryWindowGeometry(SDL_Window* window, WindowGeometry* geometry) {
  *geometry = WindowGeometry{};
  if (!window) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      QueryX11(info, geometry)) {
    return true;
  }
#endif
  QuerySdl(window, geometry);
  return true;
}

bool GrantsFullscreen(SDL_Window* window) {
  if (!window) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    return X11GrantsFullscreen(info.info.x11.display);
  }
#endif
  return true;
}

void MarkFullscreenBeforeShown(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (X11Window(window, &display, &xwindow)) X11MarkFullscreen(display, xwindow);
#else
  (void)window;
#endif
}

void TakeInputFocus(SDL_Window* window) {
  if (!window) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (X11Window(window, &display, &xwindow)) {
    X11TakeInputFocus(display, xwindow);
    return;
  }
#endif
  SDL_RaiseWindow(window);
}

}  // namespace plat
