#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/UserTypes.h"

namespace plat {

// Starts SDL's video (and event) subsystem once for the window layer. False, with the
// last error set to SDL's text, when there is no video driver. Where nobody asked for a
// driver (SDL_VIDEODRIVER unset) and no display can be opened, SDL would settle on a
// driver that shows nothing (offscreen); that counts as no video here, so that a game
// started without a display says so instead of running unseen.
bool EnsureVideo();
// SDL video is up (started by this layer or by another).
bool VideoReady();
// Why the last EnsureVideo found no display, in a few words for a person ("neither DISPLAY
// nor WAYLAND_DISPLAY is set"); empty while video is up.
std::string VideoProblem();
// Running without a display: SDL_VIDEODRIVER (or the driver in use) is "offscreen" or
// "dummy". Message boxes are then only logged.
bool IsHeadless();
// Milliseconds on SDL's clock (the clock of SDL's event times).
uint32_t TicksMs();

// Whether the display gives a window the whole screen when it asks for full screen. An X
// server without a window manager (none that announces full-screen support) leaves the
// window as it is; other video drivers carry the request out themselves.
bool DisplayGrantsFullscreen(HWND window);

}  // namespace plat
