#include "tests/support/ProcessServices.h"

#include "engine/app/ProcessExit.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ResMan.h"

namespace testenv {

void ResetEngineServices() {
  ShutdownProcessObjects();
  // The fonts and resources went above, while the renderer they were made on still
  // existed; now the renderer itself.
  Graphics::SHUTDOWN();
  res::ResMan::Get().ReleaseAll();
  screen::g_offsetX = 0;
  screen::g_offsetY = 0;
  screen::g_heightOverWidth = 0.75f;
  screen::g_widthOverHeight = 1.3333334f;
  screen::g_pixelSnapping = false;
  screen::g_wideScreen = false;
}

}  // namespace testenv
