#include "tests/support/GameServices.h"

#include "game/shell/Shell.h"
#include "tests/support/ProcessServices.h"

namespace testenv {

void ResetGameServices() {
  ShutdownShellObjects();
  ResetEngineServices();
}

}  // namespace testenv
