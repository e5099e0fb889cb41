#include "tests/support/GameServices.h"

#include "engine/ui/UINumber.h"
#include "game/board/KivScore.h"
#include "game/shell/Shell.h"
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

void ResetGameServicesKeepingRenderer() {
  StopGameObjects();
  ResetEngineServicesKeepingRenderer();
}

}  // namespace testenv
