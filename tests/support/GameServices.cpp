#include "tests/support/GameServices.h"

#include "engine/app/Audio.h"
#include "engine/app/ProcessExit.h"
#include "engine/graphics/Graphics.h"
#include "engine/ui/UINumber.h"
#include "game/board/KivScore.h"
#include "game/shell/Shell.h"
#include "platform/bass/Bass.h"
#include "tests/support/ProcessServices.h"

namespace testenv {

namespace {

// The game's objects that the program leaves to the exit routines, put back to their
// start here so that the next test reads its own tables.
void StopGameObjects() {
  ShutdownShellObjects();
  for (int32_t row = 0; row < KivScore::kRows; ++row) KivScore::Instance().SetValue(row, 0);
  // The board's blocks load the two shared number styles on first use.
  for (ui::UINumber*& style : ui::g_sharedNumbers) {
    delete style;
    style = nullptr;
  }
}

}  // namespace

void ResetGameServices() {
  StopGameObjects();
  ResetEngineServices();
}

void ResetGameServicesKeeping(Graphics& fixtureRenderer) {
  StopGameObjects();
  // The engine's services let go of their fonts and pictures while the fixture's renderer
  // is still the renderer; the reset then finds none to delete and stops nothing twice.
  ShutdownProcessObjects();
  SetGraphics(nullptr);
  ResetEngineServices();
  SetGraphics(&fixtureRenderer);
}

void StopAudio() {
  audio::Audio& audio = audio::GetAudio();
  audio.StopAll();
  audio.Clear();
  BASS_Free();
}

}  // namespace testenv
