#pragma once

#include <string>

#include "tools/contentgen/Pictures.h"

// The goal icons that the board draws at its top-left corner, one for each goal of the
// level pack (scripts/goals.lua points each goal's Icon at its own). A goal is shown by
// its icon alone, so each one says what the goal counts: a picture of its kind in the
// colour it counts (several colours when any colour counts) and the number to reach, a
// clock's time as minutes and seconds. A failure's icon (the moves or the time a level
// allows) has a red rim, a goal's a golden one.
//
// An icon's file name says the same: "img/goal_" (a failure's "img/limit_"), the kind
// ("time", "long_chains", "blocks", "chains", "moves", "clear", "tiles"), then "_" and the
// colour when one counts and "_" and the count when there is one (seconds for a clock):
// "img/goal_blocks_blue_45.png", "img/limit_moves_45.png", "img/limit_time_180.png".
namespace contentgen {

// Writes every goal icon; false when one cannot be made.
bool MakeGoalArt(const FontFiles& fonts, const std::string& outDir);

}  // namespace contentgen
