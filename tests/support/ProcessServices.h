#pragma once

// The process-wide services that outlive a test: one place that puts them back to their
// start, for every fixture that uses them. A test program runs its tests one after
// another in one process (and again with --gtest_repeat), so a fixture that uses a
// service calls the reset in SetUp and in TearDown: no test then sees a panel, a Lua
// state, a font, an archive, an open log or a renderer that an earlier test left.

namespace testenv {

// The engine's services, stopped in the order the program stops them at exit (game
// flow, user interface, console, fonts, draw queue, input, resources, strings, archives,
// settings, log), then the renderer, whose device the fonts and images were made on,
// and the screen's process-wide values. Each service starts again empty at its next use.
void ResetEngineServices();

// The same for a fixture whose renderer is its own object (a recording renderer it holds
// as a member, installed when it was made): everything made on the renderer installed now
// goes while it is still installed, the reset does not delete it, and it stays the
// renderer. With no renderer installed, the same as ResetEngineServices.
void ResetEngineServicesKeepingRenderer();

// The audio manager stops its music and forgets its samples (the ids its sound bank holds
// die with them), and the audio library is freed: samples of an earlier test, loaded on
// another back end or before the library was freed, would answer a later test's names
// with handles that play nothing or another sound. A fixture that plays sound starts the
// library again with its own bank (Audio::Init, which replaces the bank). The volumes go
// back to their defaults.
void StopAudio();

}  // namespace testenv
