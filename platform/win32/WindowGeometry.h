#pragma once

// The place and size a window really has on its display. SDL keeps its own idea of a
// window's size and changes it when it asks for full screen, whether or not anything
// grants the request: on an X display without a window manager the window keeps its size
// and place while SDL reports the whole screen. Drawing and the cursor go by what the
// window really has, so on X the server is asked; other video drivers keep SDL's sizes
// true and are taken at their word.
//
// The layer's other requests to the X server about a window live here too: whether full
// screen is granted, the full-screen state a window is mapped with, and the keyboard focus.
//
// Kept apart from the Win32 declarations: the X headers define names (Window, None, Bool)
// that clash with them.

struct SDL_Window;

namespace plat {

struct WindowGeometry {
  // The client area's top-left corner on the screen and its size, in window coordinates
  // (those of mouse events).
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // The size of its drawable in pixels (larger than width x height on a scaled display).
  int pixelWidth = 0;
  int pixelHeight = 0;
};

// False, with the geometry zero, for no window.
bool QueryWindowGeometry(SDL_Window* window, WindowGeometry* geometry);

// Whether the window's display gives it the whole screen when it asks for full screen. On
// X that is a window manager's work, and only a running one that announces support for
// full-screen windows (EWMH: a live _NET_SUPPORTING_WM_CHECK window and
// _NET_WM_STATE_FULLSCREEN among _NET_SUPPORTED) carries the request out; asked each time,
// so a manager started later counts. Other drivers carry it out themselves: true.
bool GrantsFullscreen(SDL_Window* window);

// Marks a window that is not shown yet as full screen for the window manager that will
// map it (EWMH: _NET_WM_STATE_FULLSCREEN in its initial _NET_WM_STATE), which then maps it
// full screen rather than granting a request made after the window shows. SDL writes that
// state only for a shown window. Nothing to do on other drivers.
void MarkFullscreenBeforeShown(SDL_Window* window);

// Gives a shown window the keyboard. On X the layer asks the server itself: without a
// window manager nothing else gives the focus to a window that is shown again or clicked,
// and SDL takes it on its own only when it found no manager at its start. A window the
// server does not show (not mapped yet, or minimised) is left as it is. Other drivers ask
// for the window to be raised and activated.
void TakeInputFocus(SDL_Window* window);

}  // namespace plat
