// The level state: loading a level, pause and the flash help, the zen break, how often
// pointer moves reach the board, which clicks reach it, the scene editor's key, the end of
// a level and the texts it hands to scripts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <set>
#include <string>

#include "engine/app/GameFlowManager.h"
#include "engine/app/Keyboard.h"
#include "engine/app/Mouse.h"
#include "engine/background/BGScene.h"
#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "engine/app/Input.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIProgress.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivGameState.h"
#include "game/board/KivGoal.h"
#include "game/board/KivSpell.h"
#include "game/board/KivHelp.h"
#include "game/board/KivSummary.h"
#include "game/board/KivTooltip.h"
#include "game/board/KivWellSFX.h"
#include "game/board/LevelInfo.h"
#include "game/shell/KivDresses.h"
#include "game/shell/KivFashionPopup.h"
#include "game/shell/KivFashionStudio.h"
#include "game/shell/KivHana.h"
#include "game/shell/KivHanaWidget.h"
#include "game/shell/KivMenuScreen.h"
#include "game/shell/KivVars.h"
#include "game/shell/Shell.h"
#include "platform/win32/ScriptedEventSource.h"
#include "tests/board/BoardTestSupport.h"
#include "tests/board/LevelPlayer.h"
#include "tests/support/TestEnv.h"

namespace boardtest {
namespace {

class GameStateTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    testenv::WriteFile("scripts/goals.lua",
                       "Goals = { { GoalName = 'tiles', Type = 'CLEAR_TILE' },\n"
                       "          { GoalName = 'clock', Type = 'TIME', Count = 100 } }\n");
    testenv::WriteFile("scripts/levels.lua",
                       "Levels = { { LevelName = 'first', Layout = 'first.lua', Goal1 = 'tiles',\n"
                       "  Failure = 'clock', flower_1 = 1, GenMode = 'PUZZLE' } }\n");
    testenv::WriteFile("first.lua", WellFile(2));
    for (const char* name : {"pause", "help_flash"}) {
      testenv::WriteFile(std::string("ui/") + name + ".ui",
                         std::string("Panel = { Name = '") + name +
                             "', Type = 'Widget', Pos = { 0, 0 }, Size = { 1, 1 },\n"
                             "  Children = { { Name = 'help_bg', Type = 'Widget', Pos = { 0, 0 }, Size = { 1, 1 } } } }\n");
      ASSERT_NE(ui::GetUIMan().AddPanel(std::string("ui/") + name + ".ui"), nullptr);
    }
    ASSERT_TRUE(RegisterShellScripts(console::GetConsole().GetState()));
    Run("Calls = {} function Count(name) Calls[name] = (Calls[name] or 0) + 1 end\n"
        "function NextLevel() Count('next') end function ReplayLevel() Count('replay') end\n"
        "function DoZenBreak(on) Count('zen') end\n"
        "function SetupFlashHelp() end function ShutdownFlashHelp() Count('shutdown') end\n"
        // The end of a level: the display closes and the script runs; the summary's
        // panel shows and the summary starts; the shop's popup is only counted.
        "function CloseIngameUI(script) Count('close') load(script)() end\n"
        "function ShowSummary(victory) Count('summary')\n"
        "  GetUIMan():GetPanel('summary'):SetIsVisible(true)\n"
        "  GetSummary():Enable(true) GetSummary():Start(victory) end\n"
        "function CheckShowPopup(show) Count('shop') end");
    testenv::WriteFile("ui/summary.ui",
                       "Panel = { Name = 'summary', Type = 'Widget', Pos = { 0, 0 }, Size = { 1, 1 },\n"
                       "  Children = { { Name = 'best_score_val', Type = 'Widget', Pos = { 0, 0 }, Size = { 0.1, 0.1 } } } }\n");
    summaryPanel_ = ui::GetUIMan().AddPanel("ui/summary.ui");
    ASSERT_NE(summaryPanel_, nullptr);
    summaryPanel_->SetIsVisible(false);
    KivHelp::Instance().SetClock(timer_.get());
    std::remove(KivGameState::kPanelFile);  // an earlier test's display
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.AddTransitionState(KivGameState::kName, new KivGameState(nullptr));
    state_ = GetGame();
    ASSERT_NE(state_, nullptr);
    flow.current = state_;
  }
  void TearDown() override {
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.current = nullptr;
    flow.states.Clear();
    // The state loads its display from this file when it is made: the display's tests
    // write one, the others play without a display (no timer bar, so no half-time tip).
    std::remove(KivGameState::kPanelFile);
    BoardTest::TearDown();
  }
  int Calls(const std::string& name) {
    Run("CallCount = Calls['" + name + "'] or 0");
    return std::stoi(Global("CallCount"));
  }
  void StateFrames(int count, float dt = 0.02f) {
    for (int i = 0; i < count; ++i) {
      clock_.AdvanceSeconds(dt);
      timer_->Update();
      state_->Tick(dt);
    }
  }
  ui::UIWidget* Panel(const char* name) { return ui::GetUIMan().GetPanel(name); }

  // The summary's panel closes (its button's script) once the summary is complete.
  void CloseCompleteSummary() {
    if (summaryPanel_->GetIsVisible() && KivSummary::Instance().IsComplete()) summaryPanel_->SetIsVisible(false);
  }

  KivGameState* state_ = nullptr;
  ui::UIWidget* summaryPanel_ = nullptr;
};

TEST_F(GameStateTest, LoadingALevelMakesItsBoardAndAnUnknownNameLeavesNone) {
  state_->LoadLevel("FIRST");
  ASSERT_NE(state_->GetBoard(), nullptr);
  EXPECT_EQ(GetWell(), state_->GetBoard());
  EXPECT_EQ(GetBG(), state_->GetBoard()->GetScene());
  EXPECT_EQ(GetBGEditor(), nullptr);
  EXPECT_NE(state_->GetBoard()->GetFailGoal(), nullptr);
  EXPECT_EQ(state_->GetLevelName(), "FIRST");

  state_->LoadLevel("nowhere");
  EXPECT_EQ(state_->GetBoard(), nullptr);
  EXPECT_EQ(GetBG(), nullptr);
  StateFrames(3);  // ticks without a board
}

TEST_F(GameStateTest, WithoutABoardTheScriptsSceneAndEditorAreTheMenus) {
  gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
  KivMenuScreen menu(nullptr, "", "", "", "");
  flow.current = &menu;
  EXPECT_EQ(GetBG(), &menu.scene);
  EXPECT_EQ(GetBGEditor(), nullptr);
  menu.scene.KeyPressed(background::BGScene::kEditorKey);
  ASSERT_NE(menu.scene.editor, nullptr);
  EXPECT_EQ(GetBGEditor(), menu.scene.editor.get());

  // A level's board comes first; its scene without an editor leaves the menu's editor.
  state_->LoadLevel("first");
  background::BGScene* boardScene = state_->GetBoard()->GetScene();
  EXPECT_EQ(GetBG(), boardScene);
  EXPECT_EQ(GetBGEditor(), menu.scene.editor.get());
  boardScene->KeyPressed(background::BGScene::kEditorKey);
  EXPECT_EQ(GetBGEditor(), boardScene->editor.get());

  // Neither the menu nor a board: nothing.
  state_->ShutdownLevel();
  flow.current = state_;
  EXPECT_EQ(GetBG(), nullptr);
  EXPECT_EQ(GetBGEditor(), nullptr);
  menu.scene.KeyPressed(background::BGScene::kEditorKey);
}

TEST_F(GameStateTest, PauseAppliesOnceAndOnlyWhileTheStateIsCurrent) {
  gameflow::GameFlowManager::Instance().current = nullptr;
  state_->Pause(true);
  EXPECT_FALSE(state_->IsPaused());

  gameflow::GameFlowManager::Instance().current = state_;
  state_->Pause(true);
  EXPECT_EQ(state_->GetPauseMode(), KivGameState::kPaused);
  EXPECT_TRUE(Panel("pause")->visible);
  Panel("pause")->SetIsVisible(false);
  state_->Pause(true);  // no change: not applied again
  EXPECT_FALSE(Panel("pause")->visible);

  state_->ShowHelp(true);
  EXPECT_EQ(state_->GetPauseMode(), KivGameState::kHelpShown);
  EXPECT_TRUE(state_->IsPaused());
  EXPECT_FALSE(Panel("pause")->visible);
  state_->ShowHelp(false);
  EXPECT_FALSE(state_->IsPaused());
}

TEST_F(GameStateTest, APressDuringAZenBreakEndsItAndNeverReachesTheBoard) {
  state_->LoadLevel("first");
  KivWell* board = state_->GetBoard();
  board->AddBlock(board->CreateBlock("flower", "flower_1", 1, 1, 1, 1), 1, 1, 0.0f);
  board->RebuildCells();
  const input::MouseButton left;
  const math::Vec2 at = board->CellToScreen(1, 1) + board->GetCellSize() * 0.5f;
  state_->SetZenBreak();
  state_->MouseButtonPressed(&left, &at);
  EXPECT_EQ(Calls("zen"), 1);
  EXPECT_FALSE(state_->IsZenBreak());
  EXPECT_TRUE(board->GetChain().empty());

  state_->MouseButtonPressed(&left, &at);
  EXPECT_EQ(Calls("zen"), 1);
  EXPECT_EQ(board->GetChain().size(), 1u);
}

TEST_F(GameStateTest, PointerMovesReachTheBoardAtMostEveryFiftieth) {
  state_->LoadLevel("first");
  std::set<float> seen;
  for (int i = 0; i < 100; ++i) {
    const math::Vec2 from(0.001f * static_cast<float>(i), 0.5f);
    const math::Vec2 to(0.001f * static_cast<float>(i + 1), 0.5f);
    state_->MouseMoved(&from, &to);
    seen.insert(state_->GetBoard()->GetPointer().x);
    StateFrames(1, 0.01f);
  }
  // One second of moves every 0.01 s: about one in six gets through.
  EXPECT_GE(seen.size(), 15u);
  EXPECT_LE(seen.size(), 21u);
}

TEST_F(GameStateTest, F2OpensTheSceneEditorOnlyWithTheDeveloperSwitch) {
  state_->LoadLevel("first");
  input::KeyEvent f2;
  f2.code = KivGameState::kKeyF2;
  state_->KeyPressed(&f2);
  EXPECT_EQ(GetBGEditor(), nullptr);

  testenv::WriteFile("dev.lua", "DEV_DATA = { EnableEditor = true }");
  KivVars::Instance().SetCheatMode(true);
  state_->KeyPressed(&f2);
  EXPECT_NE(GetBGEditor(), nullptr);
  KivVars::Instance().SetCheatMode(false);
}

TEST_F(GameStateTest, AWonLevelRunsNextLevelOnceAndALostOneReplaysOnce) {
  state_->LoadLevel("first");
  state_->GetBoard()->WinGame();
  for (int i = 0; i < 800; ++i) {
    StateFrames(1);
    CloseCompleteSummary();
  }
  EXPECT_EQ(Calls("summary"), 1);
  EXPECT_EQ(Calls("shop"), 1);
  EXPECT_EQ(Calls("next"), 1);
  EXPECT_EQ(Calls("replay"), 0);
  EXPECT_TRUE(state_->HasLevelEnded());

  state_->LoadLevel("first");
  EXPECT_FALSE(state_->HasLevelEnded());
  state_->GetBoard()->LooseGame();
  for (int i = 0; i < 800; ++i) {
    StateFrames(1);
    CloseCompleteSummary();
  }
  EXPECT_EQ(Calls("summary"), 2);
  EXPECT_EQ(Calls("shop"), 1) << "a loss never offers the shop";
  EXPECT_EQ(Calls("next"), 1);
  EXPECT_EQ(Calls("replay"), 1);
}

TEST_F(GameStateTest, ALevelLoadedFromInsideTheBoardsTickTakesTheBoardAwayAtTheNextFrame) {
  // The popup's summary request runs inside the board's tick; here it loads a level.
  Run("function CloseIngameUI(script) Count('close') GetGame():LoadLevel('first') end");
  state_->LoadLevel("first");
  state_->GetBoard()->WinGame();
  for (int i = 0; i < 100 && Calls("close") == 0; ++i) StateFrames(1);
  ASSERT_EQ(Calls("close"), 1);
  ASSERT_NE(state_->GetBoard(), nullptr);
  EXPECT_EQ(state_->GetBoard()->GetOverlay(), nullptr) << "the new level's board";
  StateFrames(5);
  EXPECT_FALSE(state_->HasLevelEnded());
}

TEST_F(GameStateTest, ReshuffleUnpausesAndTakesTheFlowers) {
  state_->LoadLevel("first");
  KivWell* board = state_->GetBoard();
  auto* flower = static_cast<KivBlock*>(board->CreateBlock("flower", "flower_1", 2, 2, 1, 1));
  board->AddBlock(flower, 2, 2, 0.0f);
  state_->Pause(true);
  state_->Reshuffle();
  EXPECT_FALSE(state_->IsPaused());
  EXPECT_TRUE(board->IsReshuffling());
}

TEST_F(GameStateTest, ScriptTextsAndSpellNames) {
  EXPECT_EQ(KivGameState::CloseIngameScript("ReplayLevel()"), "CloseIngameUI('ReplayLevel()')");
  EXPECT_EQ(KivGameState::CloseIngameScript("GoMap('it\\'s'); x = \"\\\\\""),
            "CloseIngameUI('GoMap(\\'it\\\\\\'s\\'); x = \\\"\\\\\\\\\\\"')");
  // The escaped text is one Lua string again: the script runs whole.
  Run("function CloseIngameUI(s) Closed = s end");
  Run(KivGameState::CloseIngameScript("Mark('a'); Mark(\"b\\\\c\")"));
  EXPECT_EQ(Global("Closed"), "Mark('a'); Mark(\"b\\\\c\")");

  EXPECT_EQ(KivGameState::SpellBrushName(7, 2), "fireball[2]");
  EXPECT_EQ(KivGameState::SpellBrushName(1, 0), "match");
  EXPECT_EQ(KivGameState::SpellBrushName(6, 3), "lightning[3]");
  EXPECT_EQ(KivGameState::SpellBrushName(0, 4), "");
}

TEST_F(GameStateTest, TriggerSpellArmsBrushesAndTheTimeSpellActsAtOnce) {
  Run("Reports = '' function SpellTriggered(name, ok) Reports = Reports .. name .. '=' .. tostring(ok) .. ';' end");
  testenv::WriteFile("effects/spell_timer.p2d",
                     "Part2D = { { Image = 'effects/dot.png', MaxC = 200, Lifespan = { 0.1, 0.1 },\n"
                     "             GenRate = 0.0, IsSecondary = 0 } }\n");
  state_->LoadLevel("FIRST");
  KivWell* board = state_->GetBoard();
  ASSERT_NE(board, nullptr);
  state_->TriggerSpell(7, 2);
  ASSERT_NE(board->GetSpellBrush(), nullptr);
  EXPECT_EQ(board->GetSpellBrush()->GetName(), "fireball[2]");
  EXPECT_EQ(board->GetSpellBrush()->GetSpell()->GetPower(), 2);
  state_->TriggerSpell(0, 3);
  EXPECT_EQ(board->GetSpellBrush(), nullptr);

  // The time spell: 2 x time_token (10) seconds back on the level's clock, its TIME
  // goal, by its particles.
  KivGoal* clock = board->GetFailGoal();
  ASSERT_NE(clock, nullptr);
  clock->progress = 50.0f;
  state_->TriggerSpell(5, 2);
  EXPECT_EQ(board->GetSpellBrush(), nullptr);
  StateFrames(30);
  EXPECT_NEAR(clock->progress, 50.0f + 30 * 0.02f - 20.0f, 1e-3f);
  EXPECT_EQ(Global("Reports"), "time=true;");
  // From the display's buttons (level 0) it counts as level 1; in free play it scores.
  KivVars::Instance().SetFreeplay(true);
  const int32_t score = board->GetScore();
  state_->TriggerSpell(5, 0);
  EXPECT_EQ(board->GetScore(), score + 100);
  state_->TriggerSpell(5, 3);
  EXPECT_EQ(board->GetScore(), score + 400);
}

TEST_F(GameStateTest, ClosingTheEditorRestartsATimeFailGoal) {
  state_->LoadLevel("FIRST");
  KivWell* board = state_->GetBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_NE(board->GetFailGoal(), nullptr);
  KivVars::Instance().SetCheatMode(true);
  testenv::WriteFile("dev.lua", "DEV_DATA = { EnableEditor = true }\n");
  board->KeyPressed(KivWell::kKeyF1);
  ASSERT_TRUE(board->HasEditor());
  board->GetFailGoal()->progress = 42.0f;
  board->KeyPressed(KivWell::kKeyF1);
  EXPECT_FALSE(board->HasEditor());
  EXPECT_EQ(board->GetFailGoal()->progress, 0.0f);
}

TEST_F(GameStateTest, TheLevelsClockWaitsWhileTheStudioIsOpenOverIt) {
  ui::UIWidget* studioPanel = Make(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
  studioPanel->SetName(KivFashionStudio::kPanel);
  studioPanel->SetIsVisible(false);
  state_->LoadLevel("FIRST");
  KivGoal* clock = state_->GetBoard()->GetFailGoal();
  ASSERT_NE(clock, nullptr);
  StateFrames(5);
  const float before = clock->progress;
  EXPECT_GT(before, 0.0f) << "the clock runs while the level plays";

  KivFashionStudio::Instance().SetIsVisible(true);
  StateFrames(50);
  EXPECT_EQ(clock->progress, before) << "the studio's Studio button stops the clock";

  KivFashionStudio::Instance().SetIsVisible(false);
  StateFrames(5);
  EXPECT_GT(clock->progress, before);
}

TEST_F(GameStateTest, ACardOrPopupOverTheLevelIsAnyPanelShownBesideTheDisplay) {
  ui::UIWidget* display = Make(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
  display->SetName("in_game");
  state_->OnEnter();
  for (ui::UIWidget* panel : ui::GetUIMan().GetPanels()) {
    if (panel != display) panel->SetIsVisible(false);
  }
  ASSERT_TRUE(state_->DisplayShown());
  EXPECT_FALSE(state_->PopupShown()) << "the display alone is no card";

  state_->Pause(true);
  EXPECT_TRUE(state_->PopupShown()) << "the pause card";
  state_->Pause(false);
  EXPECT_FALSE(state_->PopupShown());
  summaryPanel_->SetIsVisible(true);
  EXPECT_TRUE(state_->PopupShown()) << "the summary";

  // The end of a level puts the display away: what the board draws over it goes too.
  display->SetIsVisible(false);
  EXPECT_FALSE(state_->DisplayShown());
  ASSERT_TRUE(ui::GetUIMan().DropPanel(display, true));
  EXPECT_FALSE(state_->DisplayShown()) << "a display dropped under the state is not followed";
}

// --- Clicks through the mouse device ---

// Clicks as the game gets them: the mouse device hands each event to the user interface
// first (the game makes it before its states) and then to the level state. The level's
// display has a spell bar that arms the fireball and a Pause button; the pause card and a
// popup that comes over the level without pausing it cover the screen and take every click.
class LevelClickTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    input::Mouse* mouse = input::GetDevices().mouse;
    ASSERT_NE(mouse, nullptr);
    mouse->RemoveListener(state_);
    mouse->AddListener(&ui_);
    mouse->AddListener(state_);
    input::g_cursorPosition = math::Vec2(0.5f, 0.99f);
    Run("Reports = '' function SpellTriggered(name, ok) Reports = Reports .. name .. '=' .. tostring(ok) .. ';' end");

    display_ = Make(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    display_->SetName("in_game");
    spellBar_ = MakeButton(display_, math::Vec2(0.9f, 0.1f), "GetGame():TriggerSpell(2, 0)");
    pauseButton_ = MakeButton(display_, math::Vec2(0.9f, 0.9f), "GetGame():Pause(true)");
    ui::UIWidget* pause = Panel("pause");
    Cover(pause);
    resume_ = MakeButton(pause, math::Vec2(0.45f, 0.95f), "GetGame():Pause(false)");
    popup_ = Make(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    popup_->SetName("trophy_card");
    Cover(popup_);
    popupClose_ = MakeButton(popup_, math::Vec2(0.05f, 0.95f), "GetUIMan():GetPanel('trophy_card'):SetIsVisible(false)");

    state_->LoadLevel("first");
    board_ = state_->GetBoard();
    ASSERT_NE(board_, nullptr);
    state_->OnEnter();
    for (ui::UIWidget* panel : ui::GetUIMan().GetPanels()) panel->SetIsVisible(panel == display_);
    // A square of flowers of one colour and a row of another.
    for (int x = 3; x <= 7; ++x) {
      for (int y = 3; y <= 7; ++y) Flower(x, y, 1);
    }
    for (int x = 9; x <= 11; ++x) Flower(x, 9, 2);
    Frames(30);
  }
  void TearDown() override {
    if (input::Mouse* mouse = input::GetDevices().mouse) mouse->RemoveListener(&ui_);
    GameStateTest::TearDown();
  }

  ui::UIWidget* MakeButton(ui::UIWidget* parent, const math::Vec2& at, const std::string& script) {
    ui::UIWidget* button = Make(at, math::Vec2(0.04f, 0.04f), parent);
    button->SetOffImage("img/button.png");
    button->SetEventHandler(ui::UIWidget::EV_ReleaseLMB, script);
    return button;
  }
  // A card that covers the screen, dims it and takes every click.
  static void Cover(ui::UIWidget* card) {
    card->SetOffImage("img/dim.png");
    card->SetBlockAllEvents(true);
  }
  void Flower(int x, int y, int colour) {
    if (std::find(flowers_.begin(), flowers_.end(), std::make_pair(x, y)) == flowers_.end()) flowers_.emplace_back(x, y);
    board_->AddBlock(board_->CreateBlock("flower", FlowerColorName(colour), x, y, 1, 1), x, y, 0.0f);
    board_->RebuildCells();
  }
  math::Vec2 Cell(int x, int y) const { return board_->CellToScreen(x, y) + board_->GetCellSize() * 0.5f; }
  static math::Vec2 CentreOf(const ui::UIWidget* widget) { return widget->GetPosition() + widget->GetSize() * 0.5f; }

  // Frames of 0.02 s: the mouse device reads what the player did, then the level ticks.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      clock_.AdvanceSeconds(0.02f);
      timer_->Update();
      FrameTimer::Instance().Update();
      time_ += 0.02f;
      input::GetDevices().Update(false, 0.02f, time_);
      state_->Tick(0.02f);
    }
  }
  // The pointer goes there and rests long enough for the board to see it.
  void PointerTo(const math::Vec2& at) {
    input::g_cursorPosition = at;
    Frames(4);
  }
  void Button(uint8_t button, bool down) {
    input_.Button(button, down);
    Frames(1);
  }
  void Click(const math::Vec2& at, uint8_t button = 0) {
    PointerTo(at);
    Button(button, true);
    Button(button, false);
    Frames(2);
  }
  // Flowers put on the board and no longer there in play: dying, or swept off.
  int Cleared() const {
    int cleared = 0;
    for (const auto& [x, y] : flowers_) {
      const KivBlock* block = board_->GetKivBlock(x, y);
      cleared += !block || block->IsDying();
    }
    return cleared;
  }

  plat::ScriptedEventSource input_;
  float time_ = 10.0f;
  std::vector<std::pair<int, int>> flowers_;
  KivWell* board_ = nullptr;
  ui::UIWidget* display_ = nullptr;
  ui::UIWidget* spellBar_ = nullptr;
  ui::UIWidget* pauseButton_ = nullptr;
  ui::UIWidget* resume_ = nullptr;
  ui::UIWidget* popup_ = nullptr;
  ui::UIWidget* popupClose_ = nullptr;
};

TEST_F(LevelClickTest, AClickThatClosesACardLeavesAnArmedSpellArmedAndTheNextClickOnTheBoardCastsIt) {
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<math::Vec2()> closingClick;
    uint8_t castButton;
  };
  const Case cases[] = {
      {"the pause card's Resume", [&] { Click(CentreOf(pauseButton_)); }, [&] { return CentreOf(resume_); }, 0},
      {"a popup over the level", [&] { popup_->SetIsVisible(true); }, [&] { return CentreOf(popupClose_); }, 1},
      // The open tip takes the first click, wherever it lands.
      {"an open tip", [&] { KivHelp::Instance().ShowHint(23, Cell(1, 1), Cell(2, 2)); }, [&] { return Cell(5, 5); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run("Reports = ''");
    // The click on the full bar arms the spell and does not cast it.
    PointerTo(Cell(5, 5));
    Click(CentreOf(spellBar_));
    Frames(10);
    ASSERT_NE(board_->GetSpellBrush(), nullptr);

    PointerTo(Cell(5, 5));
    c.open();
    Frames(100);  // a tip takes no click before it has shown a while
    Click(c.closingClick());
    Frames(50);
    EXPECT_FALSE(state_->IsPaused());
    EXPECT_FALSE(popup_->GetIsVisible());
    EXPECT_FALSE(KivHelp::Instance().ShowsHint());
    EXPECT_NE(board_->GetSpellBrush(), nullptr) << "the spell went off";
    EXPECT_EQ(Cleared(), 0);
    EXPECT_EQ(Global("Reports"), "");

    Click(Cell(5, 5), c.castButton);
    EXPECT_EQ(board_->GetSpellBrush(), nullptr) << "the click on the board did not cast the spell";
    EXPECT_GT(Cleared(), 0);
    EXPECT_EQ(Global("Reports"), "fireball=true;");
    // The square fills again for the next case.
    Frames(150);
    for (int x = 3; x <= 7; ++x) {
      for (int y = 3; y <= 7; ++y) {
        if (!board_->GetKivBlock(x, y)) Flower(x, y, 1);
      }
    }
    Frames(30);
  }
}

TEST_F(LevelClickTest, AChainHeldWhenTheLevelPausesIsDroppedAndNeverResolvedByTheClickThatResumes) {
  // The player holds a chain of three when the pause comes (Escape's question pauses the
  // level, as does the window losing the keyboard), lets go over the card and clicks
  // Resume.
  PointerTo(Cell(9, 9));
  Button(0, true);
  PointerTo(Cell(10, 9));
  PointerTo(Cell(11, 9));
  ASSERT_EQ(board_->GetChain().size(), 3u);
  state_->Pause(true);
  Button(0, false);
  Click(CentreOf(resume_));
  ASSERT_FALSE(state_->IsPaused());
  EXPECT_EQ(Cleared(), 0) << "the chain was resolved";
  EXPECT_EQ(board_->GetScore(), 0);
  EXPECT_TRUE(board_->GetChain().empty());
  for (int x = 9; x <= 11; ++x) EXPECT_NE(board_->GetKivBlock(x, 9)->state, well::kBlockSelected) << x;

  // The board takes the next chain as ever.
  PointerTo(Cell(9, 9));
  Button(0, true);
  PointerTo(Cell(10, 9));
  PointerTo(Cell(11, 9));
  Button(0, false);
  EXPECT_EQ(Cleared(), 3);
  EXPECT_GT(board_->GetScore(), 0);
}

// --- A level played through ---

// Plays levels through the level state with the tests' level player: it finds a chain of
// flowers (over tiles still to turn when there is one), drags it with the scripted mouse
// and waits for the board to settle. Frames are 1/60 s; both generators are seeded.
class LevelReplayTest : public GameStateTest {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    GameStateTest::SetUp();
    testenv::WriteFile("replay_goals.lua",
                       "Goals = { { GoalName = 'r_tiles', Type = 'CLEAR_TILE' },\n"
                       "          { GoalName = 'r_long', Type = 'TIME', Count = 600 },\n"
                       "          { GoalName = 'r_short', Type = 'TIME', Count = 3 } }\n");
    testenv::WriteFile("replay_levels.lua",
                       "Levels = {\n"
                       "  { Index = 1, LevelName = 'win', Layout = 'replay.lua', Goal1 = 'r_tiles', Failure = 'r_long',\n"
                       "    flower_1 = 1, flower_2 = 1, GenMode = 'AUTO', GenSpeed = 0.1 },\n"
                       "  { Index = 2, LevelName = 'lose', Layout = 'replay.lua', Goal1 = 'r_tiles', Failure = 'r_short',\n"
                       "    flower_1 = 1, flower_2 = 1, GenMode = 'AUTO', GenSpeed = 0.1 } }\n");
    std::string tiles = "GameMode = {}\nTiles = {\n";
    for (int y = 0; y < KivWell::kGridHeight; ++y) {
      for (int x = 0; x < KivWell::kGridWidth; ++x) tiles += (x >= 5 && x < 9 && y >= 4 && y < 7) ? "2, " : "0, ";
      tiles += "\n";
    }
    testenv::WriteFile("replay.lua", tiles + "}\nBlocks = {}\n");
    LevelInfo::Instance().LoadGoals("replay_goals.lua");
    LevelInfo::Instance().LoadLevels("replay_levels.lua");
    Run("function OnEnterGame() GetGame():StartLevelOpening() GetGame():FinishLevelOpening() end");
  }

  struct Result {
    int32_t score = 0;
    int moves = 0;
    int spells = 0;
    bool won = false;
  };

  void PointerTo(KivWell& board, int x, int y, bool held) {
    const math::Vec2 from = input::GetDevices().mouse->position;
    const math::Vec2 to = board.CellToScreen(x, y) + board.GetCellSize() * 0.5f;
    SetPointer(to, held);
    state_->MouseMoved(&from, &to);
  }

  // The player drags the chain with the left button, a frame at each cell.
  void DragChain(KivWell& board, const std::vector<std::pair<int, int>>& chain) {
    const input::MouseButton left;
    PointerTo(board, chain.front().first, chain.front().second, true);
    state_->MouseButtonPressed(&left, &input::GetDevices().mouse->position);
    for (const auto& [x, y] : chain) {
      PointerTo(board, x, y, true);
      StateFrames(1, kFrame);
    }
    PointerTo(board, chain.back().first, chain.back().second, false);
    state_->MouseButtonReleased(&left, &input::GetDevices().mouse->position);
  }

  // With castMatch the player's first move is a match spell cast at the chain's first cell.
  Result Play(const std::string& level, bool player, int maxFrames, bool castMatch = false) {
    num::Random::Instance().Seed(99);
    num::CSRand(99);
    state_->LoadLevel(level);
    gameflow::GameFlowManager::Instance().current = nullptr;
    gameflow::GameFlowManager::Instance().EnterState(state_);
    Result result;
    const input::MouseButton left;
    int wait = 30;
    int reading = 0;
    for (int frame = 0; frame < maxFrames && !state_->HasLevelEnded(); ++frame) {
      StateFrames(1, kFrame);
      CloseCompleteSummary();
      if (KivHelp::Instance().ShowsHint()) {
        // The player reads the tip for a while, then clicks it away.
        if (player && ++reading > 70) {
          reading = 0;
          state_->MouseButtonReleased(&left, &input::GetDevices().mouse->position);
        }
        continue;
      }
      KivWell* board = state_->GetBoard();
      if (!player || !board || board->GetOverlay() || board->IsTransitionRunning() || --wait > 0) continue;
      const std::vector<std::pair<int, int>> chain = FindChain(*board);
      wait = 20;
      if (chain.empty()) continue;
      if (castMatch && result.spells == 0) {
        // The level state's board runs on the process's frame clock: it is advanced here
        // past the spell's arming delay (and the pointer's throttle).
        FrameTimer& clock = FrameTimer::Instance();
        state_->TriggerSpell(1, 0);
        const float armed = clock.GetTime();
        PointerTo(*board, chain.front().first, chain.front().second, false);
        for (int i = 0; i < 120 && (i < 6 || clock.GetTime() - armed < 0.06f); ++i) {
          StateFrames(1, kFrame);
          clock.Update();
        }
        // The player clicks the board: the spell goes off at the release.
        PointerTo(*board, chain.front().first, chain.front().second, false);
        state_->MouseButtonPressed(&left, &input::GetDevices().mouse->position);
        state_->MouseButtonReleased(&left, &input::GetDevices().mouse->position);
        if (!board->GetSpellBrush()) ++result.spells;
        ++result.moves;
        continue;
      }
      DragChain(*board, chain);
      ++result.moves;
    }
    if (KivWell* board = state_->GetBoard()) {
      result.score = board->GetScore();
      result.won = board->HasWon();
    }
    // The end runs once, however long the popup stays done.
    for (int frame = 0; frame < 60; ++frame) {
      StateFrames(1, kFrame);
      CloseCompleteSummary();
    }
    return result;
  }
};

TEST_F(LevelReplayTest, APlayerWinsALevelAndTheNextLevelFollowsOnce) {
  const Result first = Play("win", true, 60 * 120);
  EXPECT_TRUE(first.won);
  EXPECT_GT(first.moves, 0);
  EXPECT_GT(first.score, 0);
  EXPECT_EQ(Calls("next"), 1);
  EXPECT_EQ(Calls("replay"), 0);
  EXPECT_EQ(Calls("summary"), 1);
  // The summary kept the level's best score (with its time bonus) and its cleared state.
  EXPECT_EQ(rms_->GetScore(0), first.score);
  EXPECT_TRUE(rms_->IsCleared(0));

  const Result second = Play("win", true, 60 * 120);
  EXPECT_EQ(second.score, first.score);
  EXPECT_EQ(second.moves, first.moves);
  EXPECT_EQ(Calls("next"), 2);
}

TEST_F(LevelReplayTest, APlayerWhoOpensWithAMatchSpellWinsTheSameWayForOneSeed) {
  Run("Reports = '' function SpellTriggered(name, ok) Reports = Reports .. name .. '=' .. tostring(ok) .. ';' end");
  const Result first = Play("win", true, 60 * 120, true);
  EXPECT_EQ(first.spells, 1);
  EXPECT_TRUE(first.won);
  EXPECT_GT(first.score, 0);
  EXPECT_EQ(Global("Reports"), "match=true;");

  const Result second = Play("win", true, 60 * 120, true);
  EXPECT_EQ(second.spells, 1);
  EXPECT_EQ(second.score, first.score);
  EXPECT_EQ(second.moves, first.moves);
  EXPECT_EQ(Global("Reports"), "match=true;match=true;");
}

TEST_F(LevelReplayTest, APlayerWhoWaitsLosesToTheClockAndTheLevelIsReplayedOnce) {
  const Result result = Play("lose", false, 60 * 10);
  EXPECT_FALSE(result.won);
  EXPECT_EQ(result.moves, 0);
  EXPECT_EQ(Calls("replay"), 1);
  EXPECT_FALSE(rms_->IsCleared(1));
  EXPECT_EQ(Calls("next"), 0);
}

TEST_F(LevelReplayTest, ATimeBlockAndTheTimeSpellEachGiveTheClockTimeBack) {
  Run("Reports = '' function SpellTriggered(name, ok) Reports = Reports .. name .. '=' .. tostring(ok) .. ';' end");
  testenv::WriteFile("effects/spell_timer.p2d",
                     "Part2D = { { Image = 'effects/dot.png', MaxC = 200, Lifespan = { 0.1, 0.1 },\n"
                     "             GenRate = 0.0, IsSecondary = 0 } }\n");
  // The board of "win" with a time block in the middle of its tiles, on the long clock.
  std::string layout = testenv::ReadFile("replay.lua");
  layout.replace(layout.find("Blocks = {}"), std::string("Blocks = {}").size(),
                 "Blocks = { { Type = 'timeblock', Color = 'any', X = 6, Y = 5, Width = 1, Height = 1 } }");
  testenv::WriteFile("replay_time.lua", layout);
  testenv::WriteFile("replay_time_levels.lua",
                     "Levels = { { Index = 3, LevelName = 'timed', Layout = 'replay_time.lua', Goal1 = 'r_tiles',\n"
                     "  Failure = 'r_long', flower_1 = 1, flower_2 = 1, GenMode = 'AUTO', GenSpeed = 0.1 } }\n");
  LevelInfo::Instance().LoadLevels("replay_time_levels.lua");
  num::Random::Instance().Seed(99);
  num::CSRand(99);
  state_->LoadLevel("timed");
  gameflow::GameFlowManager::Instance().current = nullptr;
  gameflow::GameFlowManager::Instance().EnterState(state_);
  KivWell* board = state_->GetBoard();
  ASSERT_NE(board, nullptr);
  KivGoal* clock = board->GetFailGoal();
  ASSERT_NE(clock, nullptr);
  ASSERT_EQ(clock->kind, KivGoal::kTime);

  // Frames of play; the player clicks away the tips the level shows.
  const input::MouseButton left;
  int reading = 0;
  auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      StateFrames(1, kFrame);
      if (KivHelp::Instance().ShowsHint() && ++reading > 70) {
        reading = 0;
        state_->MouseButtonReleased(&left, &input::GetDevices().mouse->position);
      }
    }
  };
  // Half a minute of the clock, enough for both to give their seconds back in full.
  play(60 * 30);
  ASSERT_FALSE(KivHelp::Instance().ShowsHint());
  ASSERT_NE(board->GetKivBlock(6, 5), nullptr);
  ASSERT_EQ(board->GetKivBlock(6, 5)->kind, kKindTime);

  // Two flowers of one colour beside the time block make a chain through it.
  std::vector<std::pair<int, int>> chain;
  for (int first = 0; first < 9 && chain.empty(); ++first) {
    for (int second = first + 1; second < 9 && chain.empty(); ++second) {
      const int ax = 5 + first % 3, ay = 4 + first / 3, bx = 5 + second % 3, by = 4 + second / 3;
      KivBlock* a = board->GetKivBlock(ax, ay);
      KivBlock* b = board->GetKivBlock(bx, by);
      if (a && b && a->kind == kKindFlower && b->kind == kKindFlower && a->color == b->color) {
        chain = {{ax, ay}, {6, 5}, {bx, by}};
      }
    }
  }
  ASSERT_FALSE(chain.empty());
  const float beforeBlock = clock->progress;
  ASSERT_GT(beforeBlock, 25.0f) << "the clock has been running";
  DragChain(*board, chain);
  play(60);
  // time_token (10) seconds back, against about one second played.
  const float afterBlock = clock->progress;
  EXPECT_LT(afterBlock, beforeBlock - 8.5f);
  EXPECT_GT(afterBlock, beforeBlock - 10.0f);

  // The time spell of level 1 from the display's button: another time_token seconds.
  state_->TriggerSpell(5, 1);
  play(60);
  EXPECT_LT(clock->progress, afterBlock - 8.5f);
  EXPECT_GT(clock->progress, afterBlock - 10.0f);
  EXPECT_EQ(Global("Reports"), "time=true;");
  EXPECT_FALSE(state_->HasLevelEnded());
}

// --- The heroine in the display ---

TEST_F(GameStateTest, EnteringPutsTheHeroinesCopyInTheDisplayAndTheStudioRedressesIt) {
  testenv::WriteFile(KivHana::kSetupFile,
                     "Character = { { Name = 'hair', Parts = { 'hair1', 'hair2' } },\n"
                     "              { Name = 'dress', Offset = { 0, 60 }, Parts = { 'dress1' } } }\n");
  testenv::WriteFile(KivDresses::kItemsFile, "Clothes = {}\n");
  ui::UIWidget* display = Make(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
  display->SetName("in_game");
  ui::UIWidget* holder = Make(math::Vec2(0.03f, 0.48f), math::Vec2(0.15f, 0.2f), display);
  holder->SetName("hana");
  ui::UIWidget* timer = Make(math::Vec2(0.0f, 0.0f), math::Vec2(0.15f, 0.2f), holder);
  timer->SetName("ui_timer_001");
  Make(math::Vec2(0.0f, 0.0f), math::Vec2(0.02f, 0.18f), holder)->SetName("timer_bar");
  KivFashionPopup::Instance().Enable(true);
  KivFashionStudio& studio = KivFashionStudio::Instance();
  studio.Enable(true);

  state_->OnEnter();
  KivHanaWidget* avatar = state_->GetAvatar();
  ASSERT_NE(avatar, nullptr);
  ASSERT_EQ(holder->GetChildren().size(), 3u);
  EXPECT_EQ(holder->GetChildren()[1], avatar);  // right after the timer's backdrop
  EXPECT_FLOAT_EQ(avatar->GetPosition().x, 0.03f);
  EXPECT_FLOAT_EQ(avatar->GetSize().y, 0.2f);
  // 0.15 x 0.2 over an extent of 0.1 x 0.2.
  EXPECT_FLOAT_EQ(avatar->GetHana()->GetScale(), 1.5f);
  EXPECT_FALSE(KivFashionPopup::Instance().IsEnabled());
  EXPECT_FALSE(studio.IsEnabled());

  // A refresh of the studio while it is enabled re-dresses the heroine and the copy once.
  studio.Enable(true);
  studio.RefreshParts();
  KivVars::Instance().SetValue(KivVars::kHeadWorn, 2);
  StateFrames(1);
  EXPECT_EQ(KivDresses::Instance().GetHana()->FindPart("hair")->current, "hair2");
  EXPECT_EQ(avatar->GetHana()->FindPart("hair")->current, "hair2");
  KivVars::Instance().SetValue(KivVars::kHeadWorn, 1);
  StateFrames(1);
  EXPECT_EQ(avatar->GetHana()->FindPart("hair")->current, "hair2");

  // Entering again replaces the copy; leaving disables the fashion screens.
  state_->OnEnter();
  EXPECT_NE(state_->GetAvatar(), nullptr);
  EXPECT_EQ(holder->GetChildren().size(), 3u);
  KivFashionPopup::Instance().Enable(true);
  studio.Enable(true);
  state_->OnExit();
  EXPECT_FALSE(KivFashionPopup::Instance().IsEnabled());
  EXPECT_FALSE(studio.IsEnabled());

  // A display dropped under the state takes the copy with it.
  ASSERT_TRUE(ui::GetUIMan().DropPanel(display, true));
  EXPECT_EQ(state_->GetAvatar(), nullptr);
  studio.Enable(true);
  studio.RefreshParts();
  StateFrames(1);
  state_->OnEnter();
  EXPECT_EQ(state_->GetAvatar(), nullptr);
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

// --- Panels rebuilt under the level ---

// The display as a file the UI manager can rebuild it from: the numbers, the zen and spell
// bars, "Start again", the heroine's place with the timer bar, and the pause button.
std::string DisplayFile() {
  std::string children;
  auto add = [&children](const std::string& name, const char* type, float y) {
    children += "  { Name = '" + name + "', Type = '" + type + "', Pos = { 0.02, " + std::to_string(y) +
                " }, Size = { 0.15, 0.02 } },\n";
  };
  add("score_box", "Widget", 0.23f);
  add("set_box", "Widget", 0.3f);
  add("coins_box", "Widget", 0.36f);
  add("zen_power", "Progress", 0.43f);
  for (int n = 1; n <= 6; ++n) add("specials_00" + std::to_string(n), "Progress", 0.69f + 0.03f * n);
  add("PuzzleReset", "Widget", 0.95f);
  add("btn_pause", "Widget", 0.9f);
  children += "  { Name = 'hana', Type = 'Widget', Pos = { 0.03, 0.48 }, Size = { 0.15, 0.2 }, Children = {\n"
              "    { Name = 'ui_timer_001', Type = 'Widget', Pos = { 0, 0 }, Size = { 0.15, 0.2 } },\n"
              "    { Name = 'timer_bar', Type = 'Progress', Pos = { 0, 0 }, Size = { 0.02, 0.18 } } } },\n";
  return "Panel = { Name = 'in_game', Type = 'Widget', Pos = { 0, 0 }, Size = { 1, 1 }, Children = {\n" + children +
         "} }\n";
}

TEST_F(GameStateTest, ARebuiltDisplayShowsTheLevelAsItWasAndPlayGoesOn) {
  testenv::WriteFile(KivHana::kSetupFile, "Character = { { Name = 'hair', Parts = { 'hair1' } } }\n");
  testenv::WriteFile(KivDresses::kItemsFile, "Clothes = {}\n");
  testenv::WriteFile("ui/in_game.ui", DisplayFile());
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/in_game.ui"), nullptr);
  // An open level (no puzzle) with the spells 1, 2 and 5, the first half charged.
  testenv::WriteFile("open_levels.lua",
                     "Levels = { { LevelName = 'open', Layout = 'first.lua', Goal1 = 'tiles',\n"
                     "  Failure = 'clock', flower_1 = 1, GenMode = 'AUTO', GenSpeed = 0.02 } }\n");
  LevelInfo::Instance().LoadLevels("open_levels.lua");
  Run("function UpdateSpellUI() end");
  KivVars::Instance().SetValue(KivHelp::kHintsOffVar, 1);  // no tip holds the level
  state_->LoadLevel("open");
  state_->OnEnter();
  KivWell* board = state_->GetBoard();
  ASSERT_NE(board, nullptr);
  const int costs[6] = {6, 8, 0, 0, 6, 0};
  for (int n = 1; n <= 6; ++n) state_->SetSpellCost(n, costs[n - 1]);
  state_->AddZen(3, 0);
  board->ShowSpellBars();
  state_->SetTooltip("btn_pause", "TOOLTIP_PAUSE");
  board->AdjustCounter(1234);
  board->AddGold(56);
  StateFrames(150);
  board->GetFailGoal()->progress = 25.0f;
  ui::UIWidget* old = Panel("in_game");
  ASSERT_EQ(old->GetWidgetByName("score_box")->GetText(), "1,234");

  // The player types GetUIMan():RefreshActive() into the console.
  Run("GetUIMan():RefreshActive()");
  ui::UIWidget* display = Panel("in_game");
  ASSERT_NE(display, nullptr);
  // The next frame, tick and draw, shows the level in the new panel.
  state_->Render();
  auto widget = [display](const char* name) { return display->GetWidgetByName(name); };
  EXPECT_EQ(widget("score_box")->GetText(), "1,234");
  EXPECT_EQ(widget("coins_box")->GetText(), "56");
  std::string bars;
  for (int n = 1; n <= 6; ++n) bars += widget(("specials_00" + std::to_string(n)).c_str())->GetIsVisible() ? '1' : '0';
  EXPECT_EQ(bars, "110010");
  EXPECT_FLOAT_EQ(display->GetProgressByName("specials_001")->GetProgress(), 0.5f);
  EXPECT_FALSE(widget("PuzzleReset")->GetIsVisible()) << "no puzzle";
  EXPECT_TRUE(state_->DisplayShown()) << "the board draws its goal icons over it";
  ASSERT_NE(state_->GetAvatar(), nullptr);
  EXPECT_EQ(state_->GetAvatar()->parent, widget("hana"));
  auto* tips = dynamic_cast<KivTooltipWidget*>(state_->GetTooltipCarrier());
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->GetRoot(), display);
  ASSERT_EQ(tips->GetTooltips().GetRecords().size(), 1u);
  EXPECT_EQ(tips->GetTooltips().GetRecords()[0].widget.Get(), widget("btn_pause"));
  ui::UIProgress* timer = display->GetProgressByName("timer_bar");
  EXPECT_FLOAT_EQ(timer->GetProgress(), 0.25f);
  EXPECT_NE(display->GetProgressByName("timer_bar_overlay"), nullptr);

  // Play goes on in the new panel.
  board->AdjustCounter(100);
  board->AddGold(4);
  StateFrames(60);
  state_->Render();
  EXPECT_EQ(widget("score_box")->GetText(), "1,334");
  EXPECT_EQ(widget("coins_box")->GetText(), "60");
  EXPECT_GT(timer->GetProgress(), 0.25f);

  // A display dropped for good leaves the level without it, and play goes on.
  ASSERT_TRUE(ui::GetUIMan().DropPanel(display, true));
  StateFrames(5);
  state_->Render();
  EXPECT_FALSE(state_->DisplayShown());
  EXPECT_EQ(state_->GetAvatar(), nullptr);
}

// The timer bar shows in a level with a time goal (its clock, or a goal of time to play
// through) and nowhere else: a level without one does not show the bar as the timed level
// before it left it, nor after its display is rebuilt.
TEST_F(GameStateTest, TheTimerBarShowsOnlyInALevelWithATimeGoal) {
  testenv::WriteFile(KivHana::kSetupFile, "Character = { { Name = 'hair', Parts = { 'hair1' } } }\n");
  testenv::WriteFile(KivDresses::kItemsFile, "Clothes = {}\n");
  testenv::WriteFile("ui/in_game.ui", DisplayFile());
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/in_game.ui"), nullptr);
  testenv::WriteFile("timer_levels.lua",
                     "Levels = { { LevelName = 'untimed', Layout = 'first.lua', Goal1 = 'tiles', flower_1 = 1,\n"
                     "             GenMode = 'PUZZLE' },\n"
                     "           { LevelName = 'calm', Layout = 'first.lua', Goal1 = 'clock', flower_1 = 1,\n"
                     "             GenMode = 'PUZZLE' } }\n");
  LevelInfo::Instance().LoadLevels("timer_levels.lua");
  Run("function UpdateSpellUI() end");
  KivVars::Instance().SetValue(KivHelp::kHintsOffVar, 1);
  const auto bars = [this] {
    std::string shown;
    for (const char* name : {"timer_bar", "timer_bar_overlay"}) {
      ui::UIWidget* bar = Panel("in_game")->GetWidgetByName(name);
      shown += bar ? (bar->GetIsVisible() ? "1" : "0") : "-";
    }
    return shown;
  };
  const auto play = [this](const char* level) {
    state_->LoadLevel(level);
    state_->OnEnter();
    StateFrames(20);
    state_->Render();
  };

  play("first");
  EXPECT_EQ(bars(), "11") << "the level's clock";
  ASSERT_GT(state_->GetBoard()->GetFailGoal()->progress, 0.0f);
  play("untimed");
  EXPECT_EQ(bars(), "00") << "no clock: no bar";
  Run("GetUIMan():RefreshActive()");
  state_->Render();
  EXPECT_EQ(bars(), "0-") << "nor in the rebuilt display";
  play("calm");
  EXPECT_EQ(bars(), "11") << "a goal of time to play through";
  play("untimed");
  EXPECT_EQ(bars(), "00");
}

// The level's script places the spell bars it offers together in their column, after the
// display was made: the zen lightnings end at the bars where they stand, and a rebuilt
// display, whose bars stand where its file puts them, is laid out by the script again.
TEST_F(GameStateTest, ZenLightningsEndWhereTheSpellBarsStandAndARebuiltDisplayIsLaidOutAgain) {
  testenv::WriteFile(KivHana::kSetupFile, "Character = { { Name = 'hair', Parts = { 'hair1' } } }\n");
  testenv::WriteFile(KivDresses::kItemsFile, "Clothes = {}\n");
  testenv::WriteFile("ui/in_game.ui", DisplayFile());
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/in_game.ui"), nullptr);
  Run("function UpdateSpellUI() Count('layout') end");
  KivVars::Instance().SetValue(KivHelp::kHintsOffVar, 1);
  state_->LoadLevel("first");
  state_->OnEnter();
  KivWell* board = state_->GetBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_NE(board->GetKivSFX(), nullptr);
  state_->SetSpellCost(1, 0);
  state_->SetSpellCost(2, 8);
  // The script moves the second spell's bar up into the first place.
  ui::UIWidget* bar = Panel("in_game")->GetWidgetByName("specials_002");
  ASSERT_NE(bar, nullptr);
  bar->SetPositionRelativeToParent(math::Vec2(0.02f, 0.5f));
  board->AddZenParticles(1);
  const KivWellSFX::ZenLightning& lightning = board->GetKivSFX()->GetZenLightning(1);
  EXPECT_TRUE(lightning.active);
  EXPECT_EQ(lightning.to, bar->GetPosition() + bar->GetSize() * 0.5f);

  const int before = Calls("layout");
  Run("GetUIMan():RefreshActive()");
  state_->Render();
  EXPECT_EQ(Calls("layout"), before + 1) << "the rebuilt display's bars laid out by the script";
}

TEST_F(GameStateTest, RebuiltPauseAndHelpPanelsFollowThePauseMode) {
  for (const char* name : {"pause", "help_flash"}) {
    testenv::WriteFile(std::string("ui/") + name + ".ui",
                       std::string("Panel = { Name = '") + name +
                           "', Type = 'Widget', Pos = { 0, 0 }, Size = { 1, 1 },\n"
                           "  Children = { { Name = 'flash_1', Type = 'Widget',\n"
                           "    Pos = { 0, 0 }, Size = { 1, 1 } } } }\n");
  }
  Run("function SetupFlashHelp() Count('setup') end");
  state_->LoadLevel("first");
  state_->Pause(true);
  ASSERT_TRUE(Panel("pause")->GetIsVisible());
  // The pause card rebuilt while it shows shows again; the game stays paused.
  ui::GetUIMan().DropPanel(Panel("pause"), true);
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/pause.ui"), nullptr);
  Panel("pause")->SetIsVisible(false);
  StateFrames(1);
  EXPECT_TRUE(Panel("pause")->GetIsVisible());
  state_->Pause(false);
  EXPECT_FALSE(Panel("pause")->GetIsVisible());

  // The help rebuilt while it shows plays its movies again; rebuilt while it does not, its
  // movies wait hidden.
  state_->ShowHelp(true);
  ui::GetUIMan().DropPanel(Panel("help_flash"), true);
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/help_flash.ui"), nullptr);
  StateFrames(1);
  EXPECT_EQ(Calls("setup"), 1);
  state_->ShowHelp(false);
  ui::GetUIMan().DropPanel(Panel("help_flash"), true);
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/help_flash.ui"), nullptr);
  StateFrames(1);
  EXPECT_EQ(Calls("setup"), 1);
  EXPECT_FALSE(Panel("help_flash")->GetWidgetByName("flash_1")->GetIsVisible());
}

}  // namespace
}  // namespace boardtest
