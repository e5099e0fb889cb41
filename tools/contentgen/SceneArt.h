#pragma once

#include <string>

// The scenes' art, drawn by program: the decal pictures (a cloud, a paper lantern, a strip
// of light), the five parts of a small bird, the bird's idle animation
// "bganim/bird_idle.sbp" computed from key frames, and the pictures behind the boards of
// each region of the levels ("scenes/<region>_bg.jpg").
namespace contentgen {

// Writes every picture and animation under the output folder; false when one cannot be
// written.
bool MakeSceneArt(const std::string& outDir);

// The texts of the bird's animations, each two seconds at 30 frames a second that loop:
// at rest (breathing, a head turn and one wing flap) and feeding (two dips of the head).
std::string BirdIdleAnimation();
std::string BirdPeckAnimation();

}  // namespace contentgen
