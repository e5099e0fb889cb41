#pragma once

// The game shell's process-wide objects (the catalogue, the fashion screens, the tip and
// summary popups, the trophies, the level tables, the music, the game variables, the
// cursors), as ProcessServices.h puts the engine's back.

namespace testenv {

// The game shell's objects, stopped as the program stops them at exit, then the engine's
// services (ResetEngineServices).
void ResetGameServices();

}  // namespace testenv
