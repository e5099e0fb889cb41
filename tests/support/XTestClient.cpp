/*
 * Drives an X display from a test through one Xlib connection, whose handle is kept as a void
 * pointer and cast back by AsDisplay. The constructor opens the connection and installs a
 * process-wide error handler that only counts errors. Every request is followed by
 * SyncedWithoutError, which waits for the server and reads and clears that count, so each call
 * succeeds or fails alone. WaitForMap depends on WatchTopLevelWindows having asked for root
 * substructure events first: it builds window rectangles from creation and configure events, then
 * names and reads hints at the map. Capture turns server pixels into 0xRRGGBB through the image's
 * colour masks.
 */
#include "tests/support/XTestClient.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace testenv {

namespace {

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

// Errors the server reported since the last look. Xlib's own handler ends the whole process
// on the first error, and the program under test makes and drops windows of its own while
// the test reads them (a window gone between listing and naming it, one not yet shown when
// it is given the keyboard): each such request fails on its own instead.
int g_errors = 0;

// Returning without exiting keeps the process alive; since Xlib's handler is global, errors from
// any connection in the process land in this one count.
int CountError(Display*, XErrorEvent*) {
  ++g_errors;
  return 0;
}

// Waits until the server has handled every request so far; true when none of them failed.
bool SyncedWithoutError(Display* display) {
  // XSync makes the server's errors reach CountError now, so they are charged to the request just
  // made rather than to a later call.
  XSync(display, False);
  const bool clean = g_errors == 0;
  g_errors = 0;
  return clean;
}

// The channel of a pixel under one of the visual's masks, scaled to 8 bits.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask would never end the shift loop below.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long top = mask >> shift;
  // For a 5-bit mask 0xF800 the shift is 11 and top is 31, so a raw 31 gives 255 and a raw 16
  // gives 16*255/31 = 131; an 8-bit mask 0xFF0000 maps values unchanged.
  return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

XTestClient::XTestClient(const std::string& display) {
  // On failure display_ stays null and Ready() is false; the other methods use display_ unchecked,
  // so callers check Ready() first.
  Display* connection = XOpenDisplay(display.c_str());
  display_ = connection;
  if (!connection) return;
  XSetErrorHandler(&CountError);
  int event = 0, error = 0, major = 0, minor = 0;
  // Only the extension's presence is kept; the version numbers are ignored.
  xtest_ = XTestQueryExtension(connection, &event, &error, &major, &minor) == True;
}

XTestClient::~XTestClient() {
  if (display_) XCloseDisplay(AsDisplay(display_));
}

bool XTestClient::Ready() const { return display_ && xtest_; }

unsigned long XTestClient::FindWindow(const std::string& namePrefix) const {
  Display* display = AsDisplay(display_);
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  // XQueryTree lists the root's children bottom to top, so the lowest matching window in stacking
  // order wins.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    // A window that went since the list was made has no name.
    const bool named = XFetchName(display, children[i], &name) && name;
    // Syncing after each fetch charges a vanished window's error to that window alone, so the
    // search goes on to the next one.
    if (SyncedWithoutError(display) && named && std::string(name).rfind(namePrefix, 0) == 0) found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

bool XTestClient::Geometry(unsigned long window, ScreenRect* rect) const {
  Display* display = AsDisplay(display_);
  XWindowAttributes attributes;
  ::Window child = 0;
  int x = 0, y = 0;
  // Attributes give the position relative to the parent; translating the origin to root
  // coordinates gives the screen position even under a frame.
  const bool found = XGetWindowAttributes(display, window, &attributes) &&
                     XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  if (!SyncedWithoutError(display) || !found) return false;
  *rect = ScreenRect{x, y, attributes.width, attributes.height};
  return true;
}

ScreenImage XTestClient::Capture(const ScreenRect& rect) const {
  Display* display = AsDisplay(display_);
  ScreenImage image;
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  // For x -10, width 50 on a 640-wide screen: left 0, right 40; clamping right no lower than left
  // keeps the width from going negative.
  const int left = std::clamp(rect.x, 0, screenWidth), top = std::clamp(rect.y, 0, screenHeight);
  const int right = std::clamp(rect.x + rect.width, left, screenWidth);
  const int bottom = std::clamp(rect.y + rect.height, top, screenHeight);
  // An area wholly off screen gives a 0 x 0 image without asking the server.
  if (right <= left || bottom <= top) return image;
  XImage* shot = XGetImage(display, DefaultRootWindow(display), left, top,
                           static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
                           AllPlanes, ZPixmap);
  // Whether capture worked is judged by shot alone; the sync only clears any error.
  SyncedWithoutError(display);
  if (!shot) return image;
  image.width = right - left;
  image.height = bottom - top;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      // No alpha is set, so pixels stay 0xRRGGBB.
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          Channel(pixel, shot->red_mask) << 16 | Channel(pixel, shot->green_mask) << 8 |
          Channel(pixel, shot->blue_mask);
    }
  }
  XDestroyImage(shot);
  return image;
}

bool XTestClient::Place(unsigned long window, const ScreenRect& rect) {
  Display* display = AsDisplay(display_);
  XMoveResizeWindow(display, window, rect.x, rect.y, static_cast<unsigned>(rect.width),
                    static_cast<unsigned>(rect.height));
  return SyncedWithoutError(display);
}

bool XTestClient::AnnounceFullscreenSupport() {
  Display* display = AsDisplay(display_);
  const ::Window root = DefaultRootWindow(display);
  const ::Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
  const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // Format-32 property data is passed to Xlib as an array of long, hence unsigned long for the
  // window id.
  const unsigned long named = check;
  XChangeProperty(display, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&named), 1);
  XChangeProperty(display, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&named), 1);
  const unsigned long supported[] = {XInternAtom(display, "_NET_WM_STATE", False),
                                     XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)};
  XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 2);
  // A manager that reads Motif's decoration hints makes their name known to the server;
  // SDL writes the hints only where it is.
  XInternAtom(display, "_MOTIF_WM_HINTS", False);
  return SyncedWithoutError(display);
}

bool XTestClient::Focus(unsigned long window) {
  Display* display = AsDisplay(display_);
  // If the window later becomes unviewable, focus falls back to the window under the pointer.
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  return SyncedWithoutError(display);
}

unsigned long XTestClient::FocusedWindow() const {
  Display* display = AsDisplay(display_);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  SyncedWithoutError(display);
  return focus;
}

unsigned long XTestClient::Root() const { return DefaultRootWindow(AsDisplay(display_)); }

void XTestClient::WatchTopLevelWindows() {
  Display* display = AsDisplay(display_);
  // This replaces the connection's whole event mask on the root; WaitForMap clears it again when
  // it returns.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  SyncedWithoutError(display);
}

bool XTestClient::WaitForMap(const std::string& namePrefix, int guardMs, MappedWindow* mapped) {
  Display* display = AsDisplay(display_);
  const ::Window root = DefaultRootWindow(display);
  // Each top-level window's place and size as the server last reported them.
  std::map<::Window, ScreenRect> rects;
  bool found = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
  while (!found && std::chrono::steady_clock::now() < until) {
    // Polling with short sleeps keeps the deadline checked instead of blocking in XNextEvent.
    if (!XPending(display)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    // Only windows made directly under the root are recorded; a map of any other window fails the
    // rects check below.
    if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
      const XCreateWindowEvent& e = event.xcreatewindow;
      rects[e.window] = ScreenRect{e.x, e.y, e.width, e.height};
    } else if (event.type == ConfigureNotify && event.xconfigure.event == root) {
      const XConfigureEvent& e = event.xconfigure;
      rects[e.window] = ScreenRect{e.x, e.y, e.width, e.height};
    } else if (event.type == MapNotify && event.xmap.event == root && rects.count(event.xmap.window)) {
      const ::Window window = event.xmap.window;
      char* name = nullptr;
      const bool named = XFetchName(display, window, &name) && name;
      // The name is read at the map, so a window named only after mapping does not match.
      found = SyncedWithoutError(display) && named && std::string(name).rfind(namePrefix, 0) == 0;
      if (name) XFree(name);
      if (found) {
        *mapped = MappedWindow{};
        mapped->window = window;
        mapped->rect = rects[window];
        ReadManagerHints(window, mapped);
      }
    }
  }
  // Found or timed out, root events are no longer selected, so another wait needs
  // WatchTopLevelWindows again.
  XSelectInput(display, root, NoEventMask);
  // Discarding with XSync drops queued events so a later wait does not see stale ones.
  XSync(display, True);  // what came after the map is not needed
  // Errors from the discarded traffic belong to no call and are cleared.
  g_errors = 0;
  return found;
}

void XTestClient::ReadManagerHints(unsigned long window, MappedWindow* mapped) const {
  Display* display = AsDisplay(display_);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status; flag 2 says the
  // decorations field holds.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_MOTIF_WM_HINTS", False), 0, 5, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 3) {
    const unsigned long* hints = reinterpret_cast<unsigned long*>(data);
    // Flags {2, …, decorations 0} give false; without flag 2 the decorations field counts as
    // absent and the window stays decorated.
    mapped->decorated = !(hints[0] & 2) || hints[2] != 0;
  }
  if (data) XFree(data);
  // Cleared so the second property check cannot see the first property's freed pointer.
  data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display, atoms[i]);
      if (name) {
        mapped->states.emplace_back(name);
        XFree(name);
      }
    }
  }
  if (data) XFree(data);
  // A window that went before its properties were read keeps the defaults; the error is only
  // cleared.
  SyncedWithoutError(display);
}

void XTestClient::MovePointer(int x, int y) {
  Display* display = AsDisplay(display_);
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  SyncedWithoutError(display);
}

void XTestClient::Button(int button, bool down) {
  Display* display = AsDisplay(display_);
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  SyncedWithoutError(display);
}

void XTestClient::Key(const std::string& keysym, bool down) {
  Display* display = AsDisplay(display_);
  // An unknown name or a keysym with no key on the keyboard map yields code 0, and no event is
  // sent.
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
  if (!code) return;
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  SyncedWithoutError(display);
}

}  // namespace testenv
