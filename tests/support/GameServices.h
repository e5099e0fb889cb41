#pragma once

// The game shell's process-wide objects (the catalogue, the fashion screens, the tip and
// summary popups, the trophies, the level and score tables, the music, the game variables
// and their switches, the cursors, the board's shared number styles), as ProcessServices.h
// puts the engine's back.

class Graphics;

namespace testenv {

// The game shell's objects, stopped as the program stops them at exit, then the engine's
// services (ResetEngineServices), the renderer among them.
void ResetGameServices();

// The same for a fixture whose renderer is its own object (a recording renderer it holds as
// a member) and installed now: everything made on it goes while it is still installed, the
// reset does not delete it, and it is the renderer again afterwards.
void ResetGameServicesKeeping(Graphics& fixtureRenderer);

// The audio manager stops its music and forgets its samples (the ids its sound bank holds
// die with them), and the audio library is freed: samples of an earlier test, loaded on
// another back end or before the library was freed, would answer a later test's names
// with handles that play nothing or another sound. A fixture that plays sound starts the
// library again with its own bank (Audio::Init, which replaces the bank).
void StopAudio();

}  // namespace testenv
