#include "platform/win32/SdlVideo.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/d3d8/GlDirect3D8.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowGeometry.h"
#include "platform/win32/WinUser.h"

namespace plat {

namespace {

std::string g_videoProblem;

bool IsHeadlessDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// What a person can check: the variables that name a display, and what SDL said.
std::string DescribeMissingDisplay(const char* sdlError) {
  std::string problem;
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
    problem = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  } else {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      if (!IsSet(variable)) continue;
      if (!problem.empty()) problem += ", ";
      problem += std::string(variable) + "=" + std::getenv(variable);
    }
    problem += " could not be opened";
  }
  if (sdlError && *sdlError) problem += std::string(": ") + sdlError;
  return problem;
}

}  // namespace

bool EnsureVideo() {
  // The close button asks the window procedure (WM_CLOSE); SDL must not turn the close
  // of the last window into a quit request of its own. (Read when a window closes, so
  // this holds even when another layer started video first.)
  static const bool hinted = SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  (void)hinted;
  if (VideoReady()) return true;
  d3d8::PrepareGlDriver();
  const bool driverAsked = IsSet("SDL_VIDEODRIVER");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_videoProblem = driverAsked ? std::string("the video driver ") + std::getenv("SDL_VIDEODRIVER") +
                                       " did not start: " + SDL_GetError()
                                 : DescribeMissingDisplay(SDL_GetError());
    SetLastErrorFromSdl();
    return false;
  }
  if (!driverAsked && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
    // SDL found no display and fell back on its own to a driver that shows nothing.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoProblem = DescribeMissingDisplay(nullptr);
    SDL_SetError("No display could be opened (%s)", g_videoProblem.c_str());
    SetLastErrorFromSdl();
    return false;
  }
  g_videoProblem.clear();
  // A visibility asked for before video started takes effect now.
  SDL_ShowCursor(IsCursorShown() ? SDL_ENABLE : SDL_DISABLE);
  return true;
}

bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::string VideoProblem() { return VideoReady() ? std::string() : g_videoProblem; }

bool IsHeadless() {
  if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) return true;
  return VideoReady() && IsHeadlessDriver(SDL_GetCurrentVideoDriver());
}

// SDL's clock starts itself on first use, so event times and message times agree.
uint32_t TicksMs() { return SDL_GetTicks(); }

bool DisplayGrantsFullscreen(HWND handle) {
  const Window* window = Window::FromHandle(handle);
  return !window || !window->sdl || GrantsFullscreen(window->sdl);
}

}  // namespace plat
