// Resident memory over a long session: the game's application over the packed data of the
// build (headless unless SDL_VIDEODRIVER says otherwise; its sounds on the game's own
// mixer, on SDL's dummy output when headless), played in one process by the playthrough's
// driver (tests/e2e/PlaythroughSupport.h) on a clock that moves a fixed time a frame, as a
// player would: a profile made, then every level of the first region opened from the
// story's map and played to a win through the pointer drags that the tests' level player
// finds, each with the pause card's help and its two movies, the tips and trophy popups
// clicked away, the summary, the fashion popup (its first offer bought while the coins
// allow) and the studio; after the region's levels its chapter, then the shop and its
// studio; and the whole pass again, twice. Where the game goes on to the next level by
// itself the player leaves that level for the map from the pause card. A level the level
// player loses is played again, and after five chains won by the console's WinGame (none
// of the first region's levels needs it today).
//
// The process's resident memory is read at the menu, after each level (on the map, once
// it has settled) and at the end, with what holds it: the tracking manager's live blocks,
// the C heap's bytes in use and the freed bytes it keeps, the main Lua state, the resource
// manager's pictures and the textures alive. A session that lets go of what each level,
// movie and popup held levels off: the passes after the first add nothing.
//
//   bench_session [--passes=N] [--regions=R] [--benchmark_...]
//
// --passes plays the levels N times over (3); --regions=2 plays the second region's levels
// too (the third region's end is the story's end, which this route does not follow). One
// run, since the session is the process's life: the table has every reading; the
// benchmark's counters are the resident memory at the menu, after each pass and at the end
// (MB), and what the last pass added.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/AppMain.h"
#include "engine/app/GameFlowManager.h"
#include "engine/app/ProcessExit.h"
#include "engine/core/Console.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Random.h"
#include "engine/graphics/ResMan.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivEndPopup.h"
#include "game/board/KivGameState.h"
#include "game/board/KivSummary.h"
#include "game/board/KivWell.h"
#include "game/board/LevelInfo.h"
#include "game/shell/KivApp.h"
#include "game/shell/KivVars.h"
#include "game/shell/Shell.h"
#include "platform/bass/RecordingBackend.h"
#include "platform/d3d8/Texture.h"
#include "platform/luaplus/LuaState.h"
#include "platform/win32/SdlVideo.h"
#include "tests/board/LevelPlayer.h"
#include "tests/e2e/PlaythroughSupport.h"
#include "tests/support/LoopbackServer.h"

#include <lua.hpp>

namespace {

namespace fs = std::filesystem;
using playtest::Driver;
using playtest::Game;
using playtest::kFrameMs;
using playtest::kPlayerName;
using playtest::kPlayerTown;
using playtest::kSeed;

// A session that has not ended after this many frames has lost its way.
constexpr int64_t kMaxFrames = 400000;
// Frames the game runs on a settled screen before a reading: what it loads as it shows
// has come, and what the screen before dropped has gone.
constexpr int kSettleFrames = 50;

int g_passes = 3;
int g_regions = 1;

// One reading of what the process holds, and what holds it.
struct Reading {
  std::string where;
  int pass = 0;             // 0 at the menu
  double residentMB = 0.0;  // the process's resident memory
  double trackedMB = 0.0;   // the tracking manager's live blocks, guards included
  double heapUsedMB = 0.0;  // the C heap's bytes in use (the tracked blocks among them)
  double heapFreeMB = 0.0;  // freed bytes the C heap keeps in the process
  double luaMB = 0.0;       // the main Lua state
  size_t resources = 0;     // the resource manager's pictures
  size_t textures = 0;      // textures alive, and the bytes of their levels in memory
  double textureMB = 0.0;
};

double ResidentMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

constexpr double kMB = 1024.0 * 1024.0;

Reading Read(const std::string& where, int pass) {
  Reading reading;
  reading.where = where;
  reading.pass = pass;
  reading.residentMB = ResidentMB();
  reading.trackedMB = double(MemoryManager::GetStats().liveActualBytes) / kMB;
  const struct mallinfo2 heap = mallinfo2();
  reading.heapUsedMB = double(heap.uordblks + heap.hblkhd) / kMB;
  reading.heapFreeMB = double(heap.fordblks) / kMB;
  if (LuaState* state = console::GetConsole().GetState()) {
    reading.luaMB = double(lua_gc(state->GetCState(), LUA_GCCOUNT, 0)) / 1024.0;
  }
  reading.resources = res::ResMan::Get().ResourceCount();
  reading.textures = d3d8::Texture::LiveCount();
  reading.textureMB = double(d3d8::Texture::LiveBytes()) / kMB;
  return reading;
}

// The player's route. Each step says what it waited for when it gives up.
class Player {
 public:
  explicit Player(Driver& driver) : driver_(driver) {}

  bool Run() {
    if (!driver_.Start()) return Fail("the game ended before its first frame");
    if (!driver_.Until([] { return Driver::Settled("menu"); }, 2000)) return Fail("the menu");
    if (!driver_.Frames(kSettleFrames)) return Fail("the menu's frames");
    readings.push_back(Read("menu", 0));
    if (!MakeProfile()) return false;
    std::vector<std::string> levels;
    for (int region = 1; region <= g_regions; ++region) {
      for (const std::string& level : RegionLevels(region)) levels.push_back(level);
    }
    if (levels.empty()) return Fail("the first region's levels");
    for (int pass = 1; pass <= g_passes; ++pass) {
      for (const std::string& level : levels) {
        if (!PlayFromTheMap(level)) return false;
        readings.push_back(Read("pass " + std::to_string(pass) + " " + level, pass));
      }
      if (!VisitTheShop()) return false;
    }
    readings.push_back(Read("end", g_passes));
    return true;
  }

  std::vector<Reading> readings;

 private:
  bool Fail(const std::string& what) {
    std::fprintf(stderr, "bench_session: gave up waiting for %s (state %s, frame %lld)\n", what.c_str(),
                 Driver::CurrentState().c_str(), static_cast<long long>(driver_.FrameCount()));
    return false;
  }

  // The story's levels of a region, in their order.
  static std::vector<std::string> RegionLevels(int region) {
    std::vector<std::pair<int32_t, std::string>> found;
    if (const StringMap<LevelData>* levels = LevelInfo::Instance().Levels()) {
      for (const auto& entry : *levels) {
        if (entry.second->bg == region) found.emplace_back(entry.second->index, entry.second->levelName);
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& [index, name] : found) names.push_back(name);
    return names;
  }

  bool Go(const std::string& panel, const std::string& button, const std::string& state) {
    return driver_.Go(panel, button, state) || Fail(state + " after " + panel + " " + button);
  }

  // "Play" without a profile leads to the settings, where a name and a home town make one.
  bool MakeProfile() { return driver_.MakeProfile(kPlayerName, kPlayerTown) || Fail("a profile made in the settings"); }

  bool DismissPopups() { return driver_.DismissPopups(200) || Fail("the popups to close"); }

  // From wherever the last level led (the map, the story's chapter, the menu or the next
  // level) to the story's map.
  bool ToTheMap() {
    for (int step = 0; step < 10; ++step) {
      if (!driver_.Until([] {
            return Driver::Settled("map_asia") || Driver::Settled("story") || Driver::Settled("menu") ||
                   Driver::Settled("shop") || (Driver::Settled("game") && Game() && !Game()->IsAnimating());
          }, 3000)) {
        return Fail("a screen after the level");
      }
      if (!DismissPopups()) return false;
      if (Driver::Settled("map_asia")) return true;
      if (Driver::Settled("story")) {
        if (!Go("story", "StoryContinue", "map_asia")) return false;
      } else if (Driver::Settled("menu")) {
        if (!Go("MainMenu", "PlayButton", "map_asia")) return false;
      } else if (Driver::Settled("shop")) {
        if (!driver_.Frames(5)) return false;
      } else {
        // A level came next: the player leaves it for the map from the pause card
        // (answering yes where the game asks first).
        if (!driver_.Click("in_game", "btn_pause")) return false;
        if (!driver_.Until([] { return Driver::Shown("pause", "pause_map"); }, 200)) return Fail("the pause card");
        if (!driver_.Click("pause", "pause_map")) return false;
        if (driver_.Until([] { return Driver::Shown("question_dlg", "question_yes") || !Driver::Settled("game"); },
                          100) &&
            Driver::Shown("question_dlg", "question_yes")) {
          if (!driver_.Click("question_dlg", "question_yes")) return false;
        }
      }
    }
    return Fail("the map");
  }

  // The pause card's help, its movies shown for a while, then closed.
  bool WatchHelp() {
    if (!driver_.Click("in_game", "btn_pause")) return Fail("the pause button");
    if (!driver_.Until([] { return Driver::Shown("pause", "pause_help"); }, 200)) return Fail("the pause card");
    if (!driver_.Frames(10) || !driver_.Click("pause", "pause_help")) return Fail("the help button");
    if (!driver_.Until([] { return Driver::Shown("help_flash", "flash_1"); }, 300)) return Fail("the help movies");
    if (!driver_.Frames(150)) return false;
    if (!driver_.Click("help_flash", "help_close")) return Fail("the help's close");
    if (!driver_.Until([] { return !Driver::Shown("help_flash", "help_flash"); }, 300)) return Fail("the help closed");
    if (driver_.Until([] { return Driver::Shown("pause", "pause_resume"); }, 5)) {
      if (!driver_.Click("pause", "pause_resume")) return false;
    }
    return driver_.Until([] { return !Game()->IsPaused(); }, 100) || Fail("the level to go on");
  }

  bool PlayFromTheMap(const std::string& level) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!ToTheMap()) return false;
      num::Random::Instance().Seed(kSeed);
      num::CSRand(kSeed);
      if (!Go("map_asia", "Level_" + level, "game")) return false;
      KivGameState* game = Game();
      if (!driver_.Until([&] { return !game->IsAnimating() && game->GetBoard(); }, 1000)) return Fail("the board");
      if (!DismissPopups() || !WatchHelp()) return false;
      bool won = false;
      const int64_t start = driver_.FrameCount();
      if (!PlayLevel(attempt > 0, won)) return false;
      std::fprintf(stderr, "bench_session: %s %s in %lld frames%s\n", level.c_str(), won ? "won" : "lost",
                   static_cast<long long>(driver_.FrameCount() - start), attempt > 0 ? " (ended by the console)" : "");
      if (!ToTheMap()) return false;
      if (!driver_.Frames(kSettleFrames)) return false;
      if (won) return true;
    }
    return Fail(level + " won");
  }

  // Plays the level to its end and through its summary and popups, with the chains the
  // level player finds; `byScript`, for a level lost before, ends it won by the console's
  // WinGame after a few chains (the level player does not always win a level whose moves
  // are counted).
  bool PlayLevel(bool byScript, bool& won) {
    KivGameState* game = Game();
    KivWell* ended = nullptr;
    bool summarySeen = false;
    int wait = 0;
    int moves = 0;
    for (int frame = 0;; ++frame) {
      if (frame > 60000) return Fail("the level's end");
      if (!driver_.Frames(1)) return false;
      if (!DismissPopups()) return false;
      if (Driver::Shown("summary", "summary")) {
        KivSummary& summary = KivSummary::Instance();
        // Trophies won by the level show over the summary as it counts up.
        for (int step = 0; !(summary.IsComplete() && !summary.IsWaiting()); ++step) {
          if (step > 3000) return Fail("the summary");
          if (!DismissPopups() || !driver_.Frames(1)) return false;
        }
        if (!driver_.Frames(20)) return false;
        num::Random::Instance().Seed(kSeed);
        num::CSRand(kSeed);
        if (!driver_.Click("summary", "summary_btn")) return false;
        if (!driver_.Until([] { return !Driver::Shown("summary", "summary"); }, 300)) return Fail("the summary closed");
        summarySeen = true;
        continue;
      }
      if (Driver::Shown("buy_popup", "buy_popup")) {
        if (!BuyOrClose()) return false;
        continue;
      }
      if (Driver::Shown("fashion_studio", "fashion_studio")) {
        if (!driver_.Frames(30) || !driver_.Click("fashion_studio", "studio_close")) return false;
        if (!driver_.Until([] { return !Driver::Shown("fashion_studio", "fashion_studio"); }, 300)) {
          return Fail("the studio closed");
        }
        continue;
      }
      if (!Driver::Settled("game")) {
        if (ended) return true;
        continue;
      }
      KivWell* board = game->GetBoard();
      if (!ended && board && dynamic_cast<KivEndPopup*>(board->GetOverlay())) {
        ended = board;
        won = board->HasWon();
      }
      if (ended) {
        if (summarySeen && (!board || !board->GetOverlay())) return true;
        continue;
      }
      if (!board || board->GetOverlay() || board->IsTransitionRunning() || game->IsAnimating() || game->IsPaused() ||
          --wait > 0) {
        continue;
      }
      wait = 8;
      if (byScript && moves >= 5) {
        gameflow::GameFlowManager::Instance().DelayScript("GetWell():WinGame()", 0.0f);
        wait = 100;
        continue;
      }
      const std::vector<std::pair<int, int>> chain = boardtest::FindChain(*board);
      if (chain.empty()) continue;
      float x = 0.0f;
      float y = 0.0f;
      Driver::CellCentre(*board, chain.front(), x, y);
      if (!driver_.PointerTo(x, y) || !driver_.Press(true)) return false;
      for (const auto& cell : chain) {
        Driver::CellCentre(*board, cell, x, y);
        if (!driver_.PointerTo(x, y)) return false;
      }
      if (!driver_.Press(false)) return false;
      ++moves;
    }
  }

  // The fashion popup after a won level: the first offer is bought while the coins allow.
  bool BuyOrClose() {
    if (!driver_.Until([] { return Driver::Shown("buy_popup", "buy_close"); }, 300)) return Fail("the popup's close");
    if (!driver_.Frames(30)) return false;
    KivVars& vars = KivVars::Instance();
    ui::UIWidget* buy = Driver::Find("buy_popup", "buy1");
    if (buy && Driver::Shown(buy) && buy->GetIsActive() && vars.GetCoins() >= vars.GetConstant("fashion_cost")) {
      if (!driver_.Click("buy_popup", "buy1")) return false;
    } else if (!driver_.Click("buy_popup", "buy_close")) {
      return false;
    }
    return driver_.Until([] { return !Driver::Shown("buy_popup", "buy_popup"); }, 300) || Fail("the popup closed");
  }

  // The shop opens the studio over the heroine; closing it leads back to the map.
  bool VisitTheShop() {
    if (!ToTheMap()) return false;
    if (!Go("map_asia", "ShopButton", "shop")) return false;
    if (!driver_.Until([] { return Driver::Shown("fashion_studio", "studio_close"); }, 500)) return Fail("the studio");
    if (!driver_.Frames(60) || !driver_.Click("fashion_studio", "studio_close")) return Fail("the studio's close");
    return ToTheMap();
  }

  Driver& driver_;
};


void PrintReadings(const std::vector<Reading>& readings) {
  std::printf("%-24s %9s %8s %9s %9s %6s %9s %8s %8s\n", "MB", "resident", "tracked", "heap used", "heap free", "Lua",
              "pictures", "textures", "(MB)");
  for (const Reading& r : readings) {
    std::printf("%-24s %9.1f %8.1f %9.1f %9.1f %6.1f %9zu %8zu %8.1f\n", r.where.c_str(), r.residentMB, r.trackedMB,
                r.heapUsedMB, r.heapFreeMB, r.luaMB, r.resources, r.textures, r.textureMB);
  }
  std::fflush(stdout);
}

// The resident memory once the pass was over (its last level's reading).
double AfterPass(const std::vector<Reading>& readings, int pass) {
  double resident = 0.0;
  for (const Reading& r : readings) {
    if (r.pass == pass && r.where != "end") resident = r.residentMB;
  }
  return resident;
}

void BM_LongSession(benchmark::State& state) {
  for (auto _ : state) {
    std::error_code error;
    const fs::path bin = fs::read_symlink("/proc/self/exe", error).parent_path();
    playtest::RunFolders folders;
    if (const std::string problem = playtest::MakeRunFolders("pellavo-session", bin, &folders); !problem.empty()) {
      std::fprintf(stderr, "bench_session: %s\n", problem.c_str());
      state.SkipWithError("the run's folders");
      return;
    }
    const fs::path& temp = folders.root;
    const fs::path& work = folders.work;
    const fs::path& dataHome = folders.dataHome;
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    playtest::ScoreBoard scores;
    LoopbackServer server([&scores](const std::string& head) { return scores.Answer(head); }, 100);
    playtest::NameScoreServer(dataHome, server.Port());
    const fs::path before = fs::current_path(error);
    if (chdir(work.c_str()) != 0) {
      state.SkipWithError("the working folder");
      return;
    }
    // Sounds play on the game's own mixer (on SDL's dummy output when headless), which
    // decodes and keeps them as the game does; the driver's recorder stands by unused.
    bass::RecordingBackend sound;
    if (!plat::EnsureVideo()) {
      state.SkipWithError("no video");
      return;
    }
    bool played = false;
    std::vector<Reading> readings;
    const int status = playtest::RunDrivenGame("Pellavo session", sound, kSeed, kFrameMs, kMaxFrames, [&](Driver& driver) {
      Player player(driver);
      played = player.Run();
      readings = player.readings;
    });
    ShutdownShellObjects();
    ShutdownProcessObjects();
    if (chdir(before.c_str()) != 0) {
      // The temporary folder goes all the same.
    }
    PrintReadings(readings);
    if (!played || status != kExitNormal || readings.size() < 2) {
      std::fprintf(stderr, "bench_session: the session failed (exit %d); its folder is kept: %s\n", status,
                   temp.c_str());
      state.SkipWithError("the session failed");
      return;
    }
    fs::remove_all(temp, error);
    state.counters["menu_MB"] = readings.front().residentMB;
    for (int pass = 1; pass <= g_passes; ++pass) {
      state.counters["pass" + std::to_string(pass) + "_MB"] = AfterPass(readings, pass);
    }
    state.counters["end_MB"] = readings.back().residentMB;
    // What the last pass added, over levels the session had played before.
    if (g_passes > 1) {
      state.counters["last_pass_growth_MB"] = AfterPass(readings, g_passes) - AfterPass(readings, g_passes - 1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--passes=", 9) == 0) g_passes = std::max(1, std::atoi(argv[i] + 9));
    if (std::strncmp(argv[i], "--regions=", 10) == 0) g_regions = std::max(1, std::atoi(argv[i] + 10));
  }
  // Headless unless told otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("LANG", "en_US.UTF-8", 1);
  // The C heap as the game's start-up leaves it (game/shell/Main.cpp).
  MemoryManager::KeepFreedMemory();
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_LongSession", BM_LongSession)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
