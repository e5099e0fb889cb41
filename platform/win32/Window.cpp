/*
 * Implements a part of the Win32 window API on SDL windows. Each registered class maps a
 * case-folded name to a window procedure, and CreateWindowExA makes a hidden OpenGL SDL window
 * wrapped in a Window whose own address is the HWND. Every live Window sits in one list, so
 * handles are checked by searching it. A handle not found there may still be one returned by
 * FindOtherInstance, in which case ShowWindow, IsIconic and SetForegroundWindow ask the other
 * process instead. Visibility and full screen are read back from SDL's window flags rather than
 * stored, and messages reach the procedure through Window::Call.
 */
#include "platform/win32/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>

#include "platform/win32/KernelApi.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/SingleInstance.h"
#include "platform/win32/WindowGeometry.h"

namespace plat {

namespace {

// Each Window adds itself on construction and removes itself on destruction; the lookups below
// walk this list in creation order.
std::vector<Window*>& LiveWindows() {
  static std::vector<Window*> windows;
  return windows;
}

struct WindowClass {
  std::string name;
  WNDPROC procedure;
  ATOM atom;
};

// Class names compare without regard to case, as Win32's do.
std::string Folded(const std::string& name) {
  // Used only as the map key; the stored WindowClass keeps the name as it was registered.
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(SDL_tolower(static_cast<unsigned char>(c)));
  return folded;
}

std::map<std::string, WindowClass>& Classes() {
  static std::map<std::string, WindowClass> classes;
  return classes;
}

// For example, a style without WS_CAPTION placed at (0, 0) counts. The same style at (10, 0), or a
// captioned window at (0, 0), does not.
bool FullscreenPlacement(DWORD style, int x, int y) {
  // Without a mode change, the full-screen window (a popup without a caption at the
  // screen's origin) covers the desktop; the drawing layer letterboxes into it.
  return !(style & WS_CAPTION) && x == 0 && y == 0;
}

}  // namespace

// WS_VISIBLE is stripped because visibility is read from SDL's shown flag, and Style() adds it
// back.
Window::Window(std::string className, WNDPROC procedure, DWORD style, DWORD exStyle)
    : className_(std::move(className)),
      procedure_(procedure),
      style_(style & ~WS_VISIBLE),
      exStyle_(exStyle) {
  LiveWindows().push_back(this);
}

Window::~Window() {
  auto& windows = LiveWindows();
  // Removal comes first, so FromHandle and FromSdlId stop finding the window before its SDL window
  // is destroyed.
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  if (sdl) SDL_DestroyWindow(sdl);
  sdl = nullptr;
}

Window* Window::FromHandle(HWND handle) {
  if (!handle) return nullptr;
  for (Window* window : LiveWindows()) {
    // Only addresses are compared, so a handle to a destroyed window is rejected instead of
    // dereferenced, unless a new Window has since been made at the same address.
    if (static_cast<HWND>(window) == handle) return window;
  }
  return nullptr;
}

Window* Window::FromHandleOrFail(HWND handle) {
  Window* window = FromHandle(handle);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

Window* Window::FromSdlId(uint32_t windowId) {
  if (!windowId) return nullptr;
  for (Window* window : LiveWindows()) {
    if (window->sdl && SDL_GetWindowID(window->sdl) == windowId) return window;
  }
  return nullptr;
}

Window* Window::FindByClass(const std::string& className) {
  for (Window* window : LiveWindows()) {
    // With several windows of one class, the earliest created that is still alive is returned.
    if (window->HasClass(className)) return window;
  }
  return nullptr;
}

bool Window::HasClass(const std::string& className) const {
  return SDL_strcasecmp(className_.c_str(), className.c_str()) == 0;
}

const std::vector<Window*>& Window::All() { return LiveWindows(); }

LRESULT Window::Call(UINT message, WPARAM wParam, LPARAM lParam) {
  // A window without a procedure answers every message with 0.
  return procedure_ ? procedure_(this, message, wParam, lParam) : 0;
}

DWORD Window::Style() const { return style_ | (IsVisible() ? WS_VISIBLE : 0); }

bool Window::IsVisible() const {
  return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
}

void Window::SetVisible(bool visible) {
  if (!sdl) return;
  if (visible) {
    SDL_ShowWindow(sdl);
  } else {
    SDL_HideWindow(sdl);
  }
}

void Window::Activate() {
  // Only a shown window takes the keyboard; on a hidden window this does nothing.
  if (sdl && IsVisible()) TakeInputFocus(sdl);
}

bool Window::IsMinimized() const {
  // Either the flag set through SetMinimized or SDL's own minimised flag counts as minimised.
  return minimized_ || (sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) != 0);
}

bool Window::IsFullscreen() const {
  // Every bit of the desktop full-screen mask must be set, so SDL's plain exclusive full screen
  // alone does not count.
  return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool Window::Place(int x, int y, int width, int height, bool move, bool size) {
  if (!sdl) return false;
  const RECT current = Rect();
  // When no move is asked for, the current position takes part in the full-screen test, so a
  // full-screen popup that is only resized stays full screen.
  if (!move) {
    x = current.left;
    y = current.top;
  }
  if (FullscreenPlacement(style_, x, y)) {
    if (IsFullscreen()) return true;
    // SDL applies full screen to a hidden window only once it is shown, and a window
    // manager grants it only after that: the window would first show with its old frame,
    // size and place. Borderless and covering the display before the request, and marked
    // full screen for the manager that maps it, it shows as it will stay from its first
    // frame. (Sized before the request: SDL keeps a size asked for in full screen for later.)
    SDL_SetWindowBordered(sdl, SDL_FALSE);
    SDL_Rect bounds;
    // A failed display index query (negative) falls back to display 0. If the bounds cannot be
    // read, the window keeps its size and place.
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(sdl), 0), &bounds) == 0) {
      SDL_SetWindowSize(sdl, bounds.w, bounds.h);
      SDL_SetWindowPosition(sdl, bounds.x, bounds.y);
    }
    if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SetLastErrorFromSdl();
      return false;
    }
    if (!IsVisible()) MarkFullscreenBeforeShown(sdl);
    return true;
  }
  // Any other placement first leaves full screen. Then the border follows WS_CAPTION of the
  // current style, which is how a style change made with SetWindowLongA takes effect.
  if (IsFullscreen() && SDL_SetWindowFullscreen(sdl, 0) != 0) {
    SetLastErrorFromSdl();
    return false;
  }
  SDL_SetWindowBordered(sdl, (style_ & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
  // A width or height of 0 or less becomes 1.
  if (size) SDL_SetWindowSize(sdl, std::max(width, 1), std::max(height, 1));
  if (move) SDL_SetWindowPosition(sdl, x, y);
  return true;
}

bool Window::BeginDestroy() {
  // Returns false on a second call, so a DestroyWindow reached again from within WM_DESTROY does
  // not delete twice.
  if (destroying_) return false;
  destroying_ = true;
  return true;
}

RECT Window::Rect() const {
  WindowGeometry geometry;
  // A window whose geometry cannot be read reports an empty rectangle at the origin.
  if (!QueryWindowGeometry(sdl, &geometry)) return RECT{0, 0, 0, 0};
  return RECT{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
}

bool Window::ClientSize(int* width, int* height, int* pixelWidth, int* pixelHeight) const {
  WindowGeometry geometry;
  // On failure the outputs are left as they were.
  if (!QueryWindowGeometry(sdl, &geometry)) return false;
  *width = geometry.width;
  *height = geometry.height;
  *pixelWidth = geometry.pixelWidth;
  *pixelHeight = geometry.pixelHeight;
  return true;
}

}  // namespace plat

using plat::Window;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  // 48 is the size of the Win32 form, which a caller may have written as a number.
  constexpr UINT kWin32FormSize = 48;
  // Requires a nonempty class name and a procedure. cbSize may be either this build's struct size
  // or the Win32 one.
  if (!windowClass ||
      (windowClass->cbSize != sizeof(WNDCLASSEXA) && windowClass->cbSize != kWin32FormSize) ||
      !windowClass->lpfnWndProc ||
      !windowClass->lpszClassName || !*windowClass->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& classes = plat::Classes();
  const std::string key = plat::Folded(windowClass->lpszClassName);
  if (classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Atoms are handed out in increasing order from a fixed start and are not reused after
  // UnregisterClassA.
  static ATOM nextAtom = 0xC000;
  const ATOM atom = nextAtom++;
  classes[key] = plat::WindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc, atom};
  return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (!className) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Classes are found by name alone, without regard to case. Windows already made from the class
  // keep its procedure, since each Window holds its own copy.
  if (plat::Classes().erase(plat::Folded(className)) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  if (!className) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  auto found = plat::Classes().find(plat::Folded(className));
  if (found == plat::Classes().end()) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // The first window starts video. Without a display, this fails with SDL's text as the last
  // error.
  if (!plat::EnsureVideo()) return nullptr;

  const int sdlX = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : x;
  const int sdlY = y == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : y;
  // A CW_USEDEFAULT position lets SDL choose the place. The default size is 800 by 600, and a
  // width or height below 1 becomes 1.
  const int sdlWidth = width == CW_USEDEFAULT ? 800 : std::max(width, 1);
  const int sdlHeight = height == CW_USEDEFAULT ? 600 : std::max(height, 1);
  // Every window starts hidden, and WS_VISIBLE is acted on only after WM_CREATE succeeds, so the
  // procedure finishes its creation before anything shows.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* sdlWindow =
      SDL_CreateWindow(windowName ? windowName : "", sdlX, sdlY, sdlWidth, sdlHeight, flags);
  if (!sdlWindow) {
    plat::SetLastErrorFromSdl();
    return nullptr;
  }
  Window* window = new Window(found->second.name, found->second.procedure, style, exStyle);
  window->sdl = sdlWindow;
  // Full-screen placement is made before WM_CREATE, so the procedure already sees the final size
  // when it sets itself up.
  if (plat::FullscreenPlacement(style, x, y)) window->Place(x, y, width, height, true, true);

  // Fields follow Win32's CREATESTRUCTA order, with height before width and y before x.
  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x,
                       static_cast<LONG>(style), windowName, className, exStyle};
  // A procedure that refuses creation with -1 gets WM_DESTROY through DestroyWindow, and the
  // caller gets null.
  if (window->Call(WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (style & WS_VISIBLE) {
    window->SetVisible(true);
    window->Activate();
  }
  return window;
}

BOOL DestroyWindow(HWND handle) {
  Window* window = Window::FromHandleOrFail(handle);
  if (!window) return FALSE;
  // A window already being destroyed reports success without a second WM_DESTROY.
  if (!window->BeginDestroy()) return TRUE;
  window->Call(WM_DESTROY, 0, 0);
  // Queued messages for the handle are dropped before the Window is freed, so none is dispatched
  // to it later.
  plat::MessageQueue::Instance().PurgeWindow(handle);
  delete window;
  return TRUE;
}

BOOL IsWindow(HWND handle) { return Window::FromHandle(handle) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND handle) {
  Window* window = Window::FromHandle(handle);
  return window && window->IsVisible() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND handle, int command) {
  Window* window = Window::FromHandle(handle);
  if (!window) {
    if (plat::IsRemoteWindow(handle)) {
      // A remote window is asked to restore for SW_RESTORE and SW_SHOWNORMAL, and to come to the
      // front for any other command. TRUE is returned whether or not the other process answered.
      const char* request = command == SW_RESTORE || command == SW_SHOWNORMAL ? "RESTORE" : "FOREGROUND";
      plat::AskRemoteWindow(handle, request, nullptr);
      return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // As in Win32, the result is whether the window was visible before the call, not whether the
  // call worked.
  const BOOL wasVisible = window->IsVisible() ? TRUE : FALSE;
  // Showing a window makes it the window in use (takes the keyboard), except where the
  // command says not to or leaves it minimised.
  bool activate = true;
  switch (command) {
    case SW_HIDE:
      window->SetVisible(false);
      activate = false;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      window->SetVisible(true);
      SDL_MinimizeWindow(window->sdl);
      window->SetMinimized(true);
      activate = false;
      break;
    case SW_SHOWMAXIMIZED:
      window->SetVisible(true);
      SDL_MaximizeWindow(window->sdl);
      window->SetMinimized(false);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      window->SetVisible(true);
      // Restoring acts only when the window is minimised or maximised, so a normal window keeps
      // its size and place.
      if (window->IsMinimized() || (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED)) {
        SDL_RestoreWindow(window->sdl);
      }
      window->SetMinimized(false);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      window->SetVisible(true);
      activate = false;
      break;
    default:
      window->SetVisible(true);
      break;
  }
  if (activate) window->Activate();
  return wasVisible;
}

BOOL UpdateWindow(HWND handle) {
  Window* window = Window::FromHandleOrFail(handle);
  if (!window) return FALSE;
  MSG paint;
  // Only a WM_PAINT already queued for this window is taken and delivered at once; without one,
  // nothing is delivered.
  if (plat::MessageQueue::Instance().Take(&paint, handle, WM_PAINT, WM_PAINT)) {
    window->Call(WM_PAINT, paint.wParam, paint.lParam);
  }
  return TRUE;
}

BOOL IsIconic(HWND handle) {
  if (Window* window = Window::FromHandle(handle)) return window->IsMinimized() ? TRUE : FALSE;
  std::string reply;
  // A remote window counts as minimised only when the other process answers "1". No answer reads
  // as not minimised.
  return plat::AskRemoteWindow(handle, "ISICONIC", &reply) && reply == "1" ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND handle) {
  if (Window* window = Window::FromHandle(handle)) {
    // Raising a local window always reports success.
    SDL_RaiseWindow(window->sdl);
    return TRUE;
  }
  return plat::AskRemoteWindow(handle, "FOREGROUND", nullptr) ? TRUE : FALSE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  if (!className) return nullptr;
  // A window of this process is preferred. Otherwise the single-instance check runs, which may
  // claim the lock for this process and then return null.
  if (Window* window = Window::FindByClass(className)) return window;
  return plat::FindOtherInstance(className);
}

LONG GetWindowLongA(HWND handle, int index) {
  Window* window = Window::FromHandleOrFail(handle);
  if (!window) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(window->Style());
    case GWL_EXSTYLE: return static_cast<LONG>(window->ExStyle());
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}

LONG SetWindowLongA(HWND handle, int index, LONG value) {
  Window* window = Window::FromHandleOrFail(handle);
  if (!window) return 0;
  // A previous value of 0 is a success too: the caller tells them apart by the last error.
  SetLastError(ERROR_SUCCESS);
  switch (index) {
    case GWL_STYLE: {
      const LONG previous = static_cast<LONG>(window->Style());
      // The frame changes with the next SetWindowPos; visibility stays with ShowWindow.
      window->SetStyle(static_cast<DWORD>(value));
      return previous;
    }
    case GWL_EXSTYLE: {
      const LONG previous = static_cast<LONG>(window->ExStyle());
      window->SetExStyle(static_cast<DWORD>(value));
      return previous;
    }
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* window = Window::FromHandleOrFail(handle);
  if (!window) return FALSE;
  // Placement comes first, and if it fails the show and hide flags are skipped. SWP_SHOWWINDOW is
  // handled before SWP_HIDEWINDOW, so with both set the window ends hidden.
  if (!window->Place(x, y, cx, cy, !(flags & SWP_NOMOVE), !(flags & SWP_NOSIZE))) return FALSE;
  if (flags & SWP_SHOWWINDOW) {
    window->SetVisible(true);
    if (!(flags & SWP_NOACTIVATE)) window->Activate();
  }
  if (flags & SWP_HIDEWINDOW) window->SetVisible(false);
  return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
  Window* window = Window::FromHandle(handle);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = window->Rect();
  return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
  // The client area is the whole window (there is no frame), at the origin.
  RECT outer;
  // A null rect is passed on as null, so GetWindowRect fails with ERROR_INVALID_PARAMETER.
  // Example: a window at (100, 50)-(900, 650) gives a client rectangle of (0, 0)-(800, 600).
  if (!GetWindowRect(handle, rect ? &outer : nullptr)) return FALSE;
  *rect = RECT{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int x = 0, y = 0;
  // Before video is up, the position reads as (0, 0).
  if (plat::VideoReady()) SDL_GetGlobalMouseState(&x, &y);
  *point = POINT{x, y};
  return TRUE;
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  // The default for a close request is to destroy the window.
  if (message == WM_CLOSE) DestroyWindow(handle);
  // Every other message is ignored, and every message returns 0.
  return 0;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Window::FromHandleOrFail(handle);
  if (!window) return 0;
  // The procedure runs at once on the calling thread, bypassing the message queue.
  return window->Call(message, wParam, lParam);
}
