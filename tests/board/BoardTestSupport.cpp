/*
 * Sets up and drives a single board for the board tests. SetUp writes a sound bank, constants and
 * a fresh profile store, then seeds both random generators and makes the frame timer. LoadBoard
 * builds the board from a level file that WellFile can write. Put, Frame, Hold and Drag place
 * blocks, advance time and move the mouse on that board, so they need SetUp and LoadBoard to have
 * run first. Played reads how many times a sound was heard since the last ClearSounds.
 */
#include "tests/board/BoardTestSupport.h"

#include <cstdio>
#include <sstream>

#include "engine/app/Audio.h"
#include "engine/app/Input.h"
#include "engine/app/Mouse.h"
#include "engine/core/Random.h"
#include "game/board/KivScore.h"
#include "game/shell/KivTrophyData.h"
#include "game/shell/KivVars.h"
#include "platform/win32/SdlVideo.h"
#include "tests/support/GameServices.h"
#include "tests/support/TestEnv.h"

namespace boardtest {

namespace {

// Returns 48 names: token_select_1 to token_select_15, token_clear_1 to token_clear_5, then the 28
// fixed names below.
std::vector<std::string> BoardSounds() {
  std::vector<std::string> names;
  for (int i = 1; i <= 15; ++i) names.push_back("token_select_" + std::to_string(i));
  for (int i = 1; i <= 5; ++i) names.push_back("token_clear_" + std::to_string(i));
  for (const char* name :
       {"token_jingle", "token_lock_1", "token_lock_2", "token_zen", "token_slicer",
        "token_tileblast", "token_double", "token_triple", "token_timer", "token_unselect",
        "tile_turned", "zenpower_flowerblast", "zen_full", "well_enter", "well_leave",
        "time_warning", "zenpower_charge", "zenpower_match", "zenpower_fireball",
        "zenpower_tilegrab", "zenpower_lightning",
        "HINT_OPEN", "hint_up", "hint_close", "help_open",
        "help_close", "button_press", "score_countup"}) {
    names.push_back(name);
  }
  return names;
}

}  // namespace

// Every row gets kGridWidth entries. Columns 0 to 13 hold tileValue and the rest hold 0. The
// blocks text is placed between the Blocks braces exactly as given.
std::string WellFile(int tileValue, const std::string& blocks) {
  std::ostringstream text;
  text << "GameMode = {}\nTiles = {\n";
  for (int y = 0; y < KivWell::kGridHeight; ++y) {
    for (int x = 0; x < KivWell::kGridWidth; ++x) text << (x < 14 ? tileValue : 0) << ", ";
    text << "\n";
  }
  text << "}\nBlocks = {\n" << blocks << "}\n";
  return text.str();
}

void BoardTest::SetUp() {
  testenv::ResetGameServicesKeepingRenderer();
  uitest::UITest::SetUp();
  // The board's sounds join the stage's bank; each file holds its sound's name.
  std::string bank = "SoundBank = {\n";
  for (const std::string& name : BoardSounds()) {
    testenv::WriteFile("sounds/" + name + ".wav", name);
    bank += "  { Name = '" + name + "', Files = { 'sounds/" + name + ".wav' } },\n";
  }
  testenv::WriteFile("sounds/board_bank.lua", bank + "}\n");
  // A second start of the audio library would refuse the new bank.
  testenv::StopAudio();
  audio::GetAudio().Init("sounds/board_bank.lua");

  testenv::WriteFile("scripts/constants.lua",
                     "KIV_CONSTANTS = {\n"
                     "  { Name = 'max_zen', Value = 100 }, { Name = 'zen_per_token', Value = 2 },\n"
                     "  { Name = 'particles_per_zen', Value = 3 },\n"
                     "  { Name = 'tileblast_count', Value = 5 }, { Name = 'time_token', Value = 10 },\n"
                     "  { Name = 'hint_interval', Value = 15 },\n"
                     "}\n");
  KivVars& vars = KivVars::Instance();
  vars.LoadConstants();
  // A fresh store each time: tests that save the profile leave the file behind.
  std::remove("board_test.rms");
  rms_ = std::make_unique<GameRMS>("board_test.rms");
  rms_->Load();
  // The test fails here unless the new profile is added; the store then goes to KivVars by its raw
  // pointer.
  ASSERT_TRUE(rms_->AddProfile("Anna", "", "oslo"));
  vars.store = rms_.get();
  KivScore::Instance().SetValue(KivScore::kPointsPerBlock, 10);
  KivScore::Instance().SetValue(KivScore::kTimeBonusPerPercent, 50);
  KivScore::Instance().SetValue(KivScore::kTimeSpellPerLevel, 100);
  KivTrophyData::Instance().ProfileChanged();

  ASSERT_TRUE(plat::EnsureVideo());
  // Shutting down and starting the devices again gives each test a fresh mouse.
  input::GetDevices().Shutdown();
  ASSERT_TRUE(input::GetDevices().Init(nullptr));
  // Both generators get seed 7, so a board fills the same way on every run.
  num::Random::Instance().Seed(7);
  num::CSRand(7);
  timer_ = std::make_unique<FrameTimer>();
  // Clearing here means Played counts only the sounds made during the test.
  ClearSounds();
}

void BoardTest::TearDown() {
  // The board is released before the services are reset, since it drew on them when it loaded.
  board_.reset();
  // A board's load makes the clothes catalogue from this test's files, the level's frames
  // the fashion screens, and its blocks the shared number styles.
  testenv::ResetGameServicesKeepingRenderer();
  KivTrophyData::Instance().ProfileChanged();
  timer_.reset();
  uitest::UITest::TearDown();
}

void BoardTest::LoadBoard(const std::string& wellText) {
  testenv::WriteFile("level.lua", wellText);
  // The board keeps a reference to timer_, so it must be made after SetUp.
  board_ = std::make_unique<KivWell>(nullptr, *timer_);
  board_->Load("level.lua", nullptr);
}

// If CreateBlock returns null, nothing is added, the cells are still rebuilt, and the caller gets
// null.
KivBlock* BoardTest::Put(const std::string& type, int x, int y, int colour) {
  auto* block = static_cast<KivBlock*>(
      board_->CreateBlock(type, FlowerColorName(colour), x, y, 1, 1));
  if (block) board_->AddBlock(block, x, y, 0.0f);
  board_->RebuildCells();
  return block;
}

void BoardTest::Frame(float dt) {
  // The clock moves first so that timer_->Update reads the new time before the board ticks with
  // dt.
  clock_.AdvanceSeconds(dt);
  timer_->Update();
  board_->Tick(dt);
}

void BoardTest::Frames(int count, float dt) {
  for (int i = 0; i < count; ++i) Frame(dt);
}

math::Vec2 BoardTest::Centre(int x, int y) const {
  // The cell's screen origin plus half a cell gives its centre.
  return board_->CellToScreen(x, y) + board_->GetCellSize() * 0.5f;
}

void BoardTest::SetPointer(const math::Vec2& at, bool leftHeld) {
  input::Mouse* mouse = input::GetDevices().mouse;
  mouse->position = at;
  mouse->buttons[0].down = leftHeld;
}

// cells must not be empty. The press lands on the first cell, and then every cell, including the
// first, gets one held frame with the pointer over it.
void BoardTest::Hold(const std::vector<std::pair<int, int>>& cells) {
  const math::Vec2 first = Centre(cells.front().first, cells.front().second);
  SetPointer(first, true);
  board_->MouseButtonPressed(0, first);
  for (const auto& [x, y] : cells) {
    SetPointer(Centre(x, y), true);
    Frame();
  }
}

// The pointer is lifted over the last cell before the release goes to the board. releaseButton can
// differ from button 0, the one that was pressed.
void BoardTest::Drag(const std::vector<std::pair<int, int>>& cells, uint32_t releaseButton) {
  Hold(cells);
  const math::Vec2 last = Centre(cells.back().first, cells.back().second);
  SetPointer(last, false);
  board_->MouseButtonReleased(releaseButton, last);
}

size_t BoardTest::Played(const std::string& name) const {
  return uitest::Sounds::Instance().Count(name);
}

void BoardTest::ClearSounds() { uitest::Sounds::Instance().Clear(); }

}  // namespace boardtest
