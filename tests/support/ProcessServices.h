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

}  // namespace testenv
