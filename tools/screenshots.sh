#!/usr/bin/env bash
# Makes the README's pictures again from a build: the game runs headless over the build's
# packed data, driven by the playthrough's driver, and its screenshots are written as PNG.
#
#   tools/screenshots.sh [BUILD [OUTPUT]]
#       BUILD   the build folder (default build); it is configured and built when needed
#       OUTPUT  where the pictures go (default docs/screenshots): map.png, level-chain.png
#               and studio.png
#   JOBS=N in the environment bounds the build's parallel jobs (default: every core).
#
# Needs no display: SDL's offscreen driver and Mesa's software renderer draw the frames.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUTPUT=${2:-docs/screenshots}

if [ ! -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/Makefile" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j"${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target screenshots

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1
"$BUILD/bin/screenshots" "$OUTPUT"
