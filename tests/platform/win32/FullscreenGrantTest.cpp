// Whether an X display gives a window the whole screen when it asks for full screen: on an
// X server of the test's own, without a window manager, then with one that announces
// full-screen support (the test's client stands in for it), then after that manager ended.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/WindowGeometry.h"
#include "tests/support/TestEnv.h"
#include "tests/support/XTestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

TEST(FullscreenGrant, AnXDisplayGrantsFullScreenOnlyWhileAWindowManagerAnnouncesIt) {
  testenv::XvfbServer server(640, 480);
  if (!server.Started()) GTEST_SKIP() << "No X display for this test: " << server.Problem();
  const testenv::ScopedEnv display("DISPLAY", server.Display().c_str());
  const testenv::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  while (plat::VideoReady()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ASSERT_TRUE(plat::EnsureVideo()) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();

  EXPECT_FALSE(plat::GrantsFullscreen(window)) << "no window manager";
  {
    testenv::XTestClient manager(server.Display());
    ASSERT_TRUE(manager.AnnounceFullscreenSupport());
    EXPECT_TRUE(plat::GrantsFullscreen(window));
  }
  // The manager's connection is gone and its check window with it; the root still names
  // that window.
  EXPECT_FALSE(plat::GrantsFullscreen(window)) << "a window manager that has ended";

  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
