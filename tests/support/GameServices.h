#pragma once

// The game shell's process-wide objects (the catalogue, the fashion screens, the tip and
// summary popups, the trophies, the level and score tables, the music, the game variables
// and their switches, the cursors, the board's shared number styles), as ProcessServices.h
// puts the engine's back.

#include "tests/support/ProcessServices.h"

namespace testenv {

// The game shell's objects, stopped as the program stops them at exit, then the engine's
// services (ResetEngineServices), the renderer among them.
void ResetGameServices();

// The same for a fixture whose renderer is its own object: the game's objects, then
// ResetEngineServicesKeepingRenderer.
void ResetGameServicesKeepingRenderer();

}  // namespace testenv
