// Makes the README's pictures from the game's own run: the game's application over the
// packed data beside this program, headless, on a clock that moves a fixed time a frame
// and with both random generators seeded, so that a run gives the same pictures until the
// art or the screens change. The player is the playthrough's driver
// (tests/e2e/PlaythroughSupport.h), which clicks widgets found by name and drags chains
// that the tests' level player finds; it makes a profile, looks at the story's map, opens
// the first level and draws a chain, and opens the fashion studio from the level.
//
//   screenshots [OUTPUT_FOLDER]    (tools/screenshots.sh builds and runs it)
//
// Writes map.png, level-chain.png and studio.png into the folder (default: the working
// folder). Exits 0 when every picture was written.

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/AppMain.h"
#include "engine/app/GameFlowManager.h"
#include "engine/app/ProcessExit.h"
#include "engine/core/Random.h"
#include "engine/graphics/Graphics.h"
#include "game/board/KivGameState.h"
#include "game/board/KivHelp.h"
#include "game/board/KivWell.h"
#include "game/shell/KivApp.h"
#include "game/shell/Shell.h"
#include "platform/bass/RecordingBackend.h"
#include "platform/win32/SdlVideo.h"
#include "tests/board/LevelPlayer.h"
#include "tests/e2e/PlaythroughSupport.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using playtest::Driver;
using playtest::Game;
using playtest::kFrameMs;
using playtest::kPlayerName;
using playtest::kPlayerTown;
using playtest::kSeed;

// A run that has not ended after this many frames has lost its way.
constexpr int64_t kMaxFrames = 20000;

// The screenshot of the next frame (a BMP in the working folder), written as a PNG.
bool Shot(Driver& driver, const std::string& name, const std::string& output) {
  Graphics* graphics = GetGraphics();
  if (!graphics) return false;
  const std::string bmp = "shot_" + name;
  graphics->TakeScreenshot(bmp, false);
  if (!driver.Frames(3)) return false;
  SDL_Surface* read = SDL_LoadBMP((bmp + ".bmp").c_str());
  if (!read) {
    std::fprintf(stderr, "screenshots: %s.bmp was not written: %s\n", bmp.c_str(), SDL_GetError());
    return false;
  }
  // Three channels: the back buffer's alpha is no part of the picture.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(read);
  const std::string png = output + "/" + name + ".png";
  const bool saved = rgb && IMG_SavePNG(rgb, png.c_str()) == 0;
  if (rgb) SDL_FreeSurface(rgb);
  if (!saved) {
    std::fprintf(stderr, "screenshots: %s could not be written: %s\n", png.c_str(), SDL_GetError());
    return false;
  }
  std::printf("screenshots: %s\n", png.c_str());
  return true;
}

// The player's route. Each step says what it waited for when it gives up.
class Photographer {
 public:
  Photographer(Driver& driver, std::string output) : driver_(driver), output_(std::move(output)) {}

  bool Run() {
    if (!driver_.Start()) return Fail("the game ended before its first frame");
    if (!driver_.Until([] { return Driver::Settled("menu"); }, 2000)) return Fail("the menu");
    if (!MakeProfile()) return false;
    if (!ToTheMap()) return false;
    if (!driver_.Frames(20) || !Shot(driver_, "map", output_)) return Fail("the map's picture");
    if (!DrawAChain()) return false;
    if (!OpenTheStudio()) return false;
    return true;
  }

 private:
  bool Fail(const std::string& what) {
    std::fprintf(stderr, "screenshots: gave up waiting for %s (state %s, frame %lld)\n", what.c_str(),
                 Driver::CurrentState().c_str(), static_cast<long long>(driver_.FrameCount()));
    return false;
  }

  bool Go(const std::string& panel, const std::string& button, const std::string& state) {
    return driver_.Go(panel, button, state) || Fail(state + " after " + panel + " " + button);
  }

  // "Play" without a profile leads to the settings, where a name and a home town make one.
  bool MakeProfile() { return driver_.MakeProfile(kPlayerName, kPlayerTown) || Fail("a profile made in the settings"); }

  // Creating the profile leads to the map, or first to the story's chapter.
  bool ToTheMap() {
    if (!driver_.Until([] { return Driver::Settled("map_asia") || Driver::Settled("story"); }, 2000)) {
      return Fail("the map or the story");
    }
    if (Driver::Settled("story") && !Go("story", "StoryContinue", "map_asia")) return false;
    return DismissPopups();
  }

  // Tips, prompts and trophies are read and clicked away, as a player does.
  bool DismissPopups() { return driver_.DismissPopups(200) || Fail("the popups to close"); }

  // A chain the level player finds, dragged with the button down; the longest shows best.
  bool HoldAChain(KivWell& board) {
    std::vector<std::pair<int, int>> chain;
    // The generator deals the flowers in over the first seconds.
    if (!driver_.Until([&] { return (chain = boardtest::FindChain(board)).size() >= 4; }, 500)) {
      if ((chain = boardtest::FindChain(board)).empty()) return Fail("a chain on the board");
    }
    float x = 0.0f;
    float y = 0.0f;
    Driver::CellCentre(board, chain.front(), x, y);
    if (!driver_.PointerTo(x, y) || !driver_.Press(true)) return Fail("the press on the first flower");
    for (const auto& cell : chain) {
      Driver::CellCentre(board, cell, x, y);
      if (!driver_.PointerTo(x, y)) return Fail("the drag");
    }
    return true;
  }

  // The first level: two chains cleared, so that the display counts something, then a
  // third held with the button down for the picture, and let go.
  bool DrawAChain() {
    num::Random::Instance().Seed(kSeed);
    num::CSRand(kSeed);
    if (!Go("map_asia", "Level_garden", "game")) return false;
    KivGameState* game = Game();
    if (!game) return Fail("the level state");
    if (!driver_.Until([&] { return !game->IsAnimating() && game->GetBoard(); }, 1000)) return Fail("the board");
    if (!DismissPopups()) return false;
    KivWell* board = game->GetBoard();
    for (int cleared = 0; cleared < 2; ++cleared) {
      if (!HoldAChain(*board) || !driver_.Press(false) || !driver_.Frames(40)) return Fail("a chain cleared");
      if (!DismissPopups()) return false;
    }
    if (!HoldAChain(*board)) return false;
    if (!driver_.Frames(10) || !Shot(driver_, "level-chain", output_)) return Fail("the chain's picture");
    if (!driver_.Press(false) || !driver_.Frames(60)) return Fail("the release");
    return DismissPopups();
  }

  // The level's studio button opens the fashion studio over the level.
  bool OpenTheStudio() {
    if (!driver_.Click("in_game", "btn_studio")) return Fail("the studio button");
    if (!driver_.Until([] { return Driver::Shown("fashion_studio", "studio_close"); }, 500)) return Fail("the studio");
    if (!driver_.Frames(30) || !Shot(driver_, "studio", output_)) return Fail("the studio's picture");
    return true;
  }

  Driver& driver_;
  std::string output_;
};


}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  const fs::path output = fs::absolute(argc > 1 ? argv[1] : ".", error);
  const fs::path bin = fs::read_symlink("/proc/self/exe", error).parent_path();
  fs::create_directories(output, error);

  playtest::RunFolders folders;
  if (const std::string problem = playtest::MakeRunFolders("pellavo-shots", bin, &folders); !problem.empty()) {
    std::fprintf(stderr, "screenshots: %s\n", problem.c_str());
    return 2;
  }
  const fs::path& temp = folders.root;
  const fs::path& work = folders.work;
  const fs::path& dataHome = folders.dataHome;

  // Headless unless told otherwise; the score server is one of our own on 127.0.0.1.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  playtest::ScoreBoard scores;
  LoopbackServer server([&scores](const std::string& head) { return scores.Answer(head); }, 100);
  if (!playtest::NameScoreServer(dataHome, server.Port())) return 2;
  if (chdir(work.c_str()) != 0) return 2;

  bool shot = false;
  // Sounds go to a silent back end whose channels play until stopped, so that no sound's
  // end in real time draws the game's generator on.
  bass::RecordingBackend sound;
  bass::ScopedBackend soundScope(sound);
  if (!plat::EnsureVideo()) {
    std::fprintf(stderr, "screenshots: no video: %s\n", SDL_GetError());
    return 2;
  }
  const int status = playtest::RunDrivenGame("Pellavo screenshots", sound, kSeed, kFrameMs, kMaxFrames, [&](Driver& driver) {
    Photographer photographer(driver, output.string());
    shot = photographer.Run();
  });
  ShutdownShellObjects();
  ShutdownProcessObjects();
  if (!shot || status != kExitNormal) {
    std::fprintf(stderr, "screenshots: the run failed (exit %d); its folder is kept: %s\n", status, temp.c_str());
    return 1;
  }
  fs::remove_all(temp, error);
  return 0;
}
