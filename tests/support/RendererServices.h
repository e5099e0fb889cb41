#pragma once

// The renderer and what is made on it, put back to their start between tests. Fonts and
// pictures hold objects of the device they were made on, so they go first, while that
// device still exists; a test's fonts then never draw through a device that an earlier
// test's teardown released. Header only: the graphics tests link no more than the
// renderer's library.

#include "engine/graphics/FontManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ResMan.h"

namespace testenv {

inline void ReleaseRenderer() {
  FontManager::Get().Shutdown();
  res::ResMan::Get().ReleaseAll();
  Graphics::SHUTDOWN();
  // Pictures that were loaded with no renderer installed hold no device objects.
  res::ResMan::Get().ReleaseAll();
  screen::g_offsetX = 0;
  screen::g_offsetY = 0;
  screen::g_heightOverWidth = 0.75f;
  screen::g_widthOverHeight = 1.3333334f;
  screen::g_pixelSnapping = false;
  screen::g_wideScreen = false;
}

}  // namespace testenv
