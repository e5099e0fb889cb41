#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A test's own connection to an X display: it finds a program's window, reads what the
// screen shows, and moves and clicks the pointer and presses keys through the XTEST
// extension, as a person at the display would. A request the server refuses (a window that
// has gone, or is not shown yet) fails on its own rather than ending the test's process,
// as Xlib's default error handler would. Kept apart from the X headers, whose names
// (Window, None, Bool) clash with other code.

namespace testenv {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A top-level window as it was when the server mapped it: its place and size then, from
// the server's own reports of its creation and every change before the map, and the
// properties a window manager reads to decide how to show it.
struct MappedWindow {
  unsigned long window = 0;
  ScreenRect rect;
  // Whether the window asks for a frame (no _MOTIF_WM_HINTS saying "no decorations").
  bool decorated = true;
  // Its _NET_WM_STATE atoms by name ("_NET_WM_STATE_FULLSCREEN").
  std::vector<std::string> states;
};

// Pixels of a part of the screen, rows top first, 0xRRGGBB.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class XTestClient {
 public:
  explicit XTestClient(const std::string& display);
  ~XTestClient();
  XTestClient(const XTestClient&) = delete;
  XTestClient& operator=(const XTestClient&) = delete;

  // Connected, with the XTEST extension.
  bool Ready() const;

  // The first top-level window whose name starts with prefix; 0 when there is none.
  unsigned long FindWindow(const std::string& namePrefix) const;
  // Where the window is on the screen and its size; false when it is gone.
  bool Geometry(unsigned long window, ScreenRect* rect) const;
  // What the screen shows in the rectangle (clipped to the screen).
  ScreenImage Capture(const ScreenRect& rect) const;
  // Places and sizes a window, as a window manager does when it grants a request; false
  // when the server refused.
  bool Place(unsigned long window, const ScreenRect& rect);
  // Announces on the screen, as a window manager that supports full-screen windows does
  // (EWMH: a check window named on the root and on itself, and _NET_WM_STATE_FULLSCREEN
  // among _NET_SUPPORTED), that full-screen requests are carried out, and makes the name of
  // the Motif decoration hints known, as a manager that reads them does. Nothing carries the
  // requests out: a test places a window itself where it needs the manager's part. Lasts as
  // long as this connection; false when the server refused.
  bool AnnounceFullscreenSupport();
  // Gives a window the keyboard, as a window manager does for the window in use; false
  // when the server refused (the window is not shown).
  bool Focus(unsigned long window);
  // The window that has the keyboard (the root window, or 0 for none, 1 for the window
  // under the pointer).
  unsigned long FocusedWindow() const;
  unsigned long Root() const;

  // From now on, notes every top-level window that is made, changed and mapped (as a
  // window manager hears of them), until WaitForMap has found the one it waits for.
  void WatchTopLevelWindows();
  // Waits until a top-level window whose name starts with the prefix is mapped and tells
  // how it was then; false when the guard (milliseconds) ran out first. The properties are
  // read as soon as the map is seen.
  bool WaitForMap(const std::string& namePrefix, int guardMs, MappedWindow* mapped);

  // Pointer and keys, in screen coordinates; each request reaches the server before the
  // call returns.
  void MovePointer(int x, int y);
  void Button(int button, bool down);
  // A key by its X keysym name ("Escape", "F3").
  void Key(const std::string& keysym, bool down);

 private:
  void ReadManagerHints(unsigned long window, MappedWindow* mapped) const;

  void* display_ = nullptr;  // Display*
  bool xtest_ = false;
};

}  // namespace testenv
