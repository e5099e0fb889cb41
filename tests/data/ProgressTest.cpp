// The way through the shipped game, as scripts/console.lua and scripts/progress.lua lead
// it over stand-ins for the engine's objects: the story's map opens its levels one after
// the other and keeps them in the profile, a won level leads back to the map, the end of
// each region tells a chapter, the last chapter ends the story, free play opens after it,
// the pause card's Map and the display's Start again ask before a level's progress is
// dropped, and each level's scene is there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Script.h"
#include "engine/core/VFS.h"
#include "tests/support/TestEnv.h"

namespace {

const std::string kBin = std::string(PELLAVO_BINARY_DIR) + "/bin";

// The profile's level slots, the game variables and the screens, as the scripts see them.
const char* const kStandIns = R"(
  Calls = {}
  function Note(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring(select(i, ...)) end
    Calls[#Calls + 1] = table.concat(parts, " ")
  end
  function CallList() local text = table.concat(Calls, "\n") Calls = {} return text end
  function LOG(text) end
  CurrentState = "menu"
  function GoState(name) Note("GoState", name) CurrentState = name end
  function GetCurrentState() return CurrentState end
  -- The click script of the widget of a panel table (a .ui file's Panel) with that name.
  function ClickScript(widget, name)
    if widget.Name == name then return widget.lmb_release end
    for _, child in ipairs(widget.Children or {}) do
      local found = ClickScript(child, name)
      if found ~= nil then return found end
    end
  end

  Slots = {} Saves = 0
  local rms = {
    ProfileValid = function() return true end,
    IsOpen = function(self, slot) return Slots[slot] or 0 end,
    SetOpen = function(self, slot, state) Slots[slot] = state end,
    Save = function() Saves = Saves + 1 end,
  }
  function GetRMS() return rms end

  Story = 0 Free = false
  local vars = {
    GetCurrentStory = function() return Story end,
    SetCurrentStory = function(self, n) Story = n end,
    GetFreeplay = function() return Free end,
    SetFreeplay = function(self, on) Free = on end,
  }
  function GetVars() return vars end

  -- Leaving a level: the board slides away, the level's panels close, then the script runs.
  local game = {
    LoadLevel = function(self, name) Note("LoadLevel", name) end,
    SetSpellCost = function() end, StartLevelOpening = function() end,
    FinishLevelOpening = function() end, SetTooltip = function() end,
    StartLevelReturnToMap = function(self, script) Note("ReturnToMap", script) load(script)() end,
    StartLevelReplaying = function() Note("Replay") end,
    Pause = function(self, on) Note("Pause", on) Paused = on end,
    IsPaused = function() return Paused end,
  }
  Paused = false
  function GetGame() return game end
  Board = {}
  function GetWell() return Board end
  local scene = { Load = function(self, file) Note("LoadScene", file) end }
  function GetBG() return scene end
  function GetStoryState() return { WinGame = function() Note("WinGame") end } end

  -- Widgets by "panel/name": whether each is active, its alpha, text and visibility.
  Widgets = {}
  local function Widget(key)
    Widgets[key] = Widgets[key] or {}
    local w = Widgets[key]
    return {
      SetIsActive = function(self, on) w.active = on end,
      SetColor = function(self, r, g, b, a) w.alpha = a end,
      SetText = function(self, text) w.text = text end,
      GetText = function(self) return w.text or "" end,
      SetIsVisible = function(self, on) w.visible = on end,
      SetOffImage = function(self, image) w.image = image end,
      SetOverImage = function(self, image) w.over = image end,
    }
  end
  function GetUIMan()
    return { GetPanel = function(self, panel)
      return { SetIsVisible = function(self, on) Widget(panel .. "/"):SetIsVisible(on) end,
               GetIsVisible = function() return Widgets[panel .. "/"] ~= nil and Widgets[panel .. "/"].visible == true end,
               GetProgressByName = function() return nil end,
               GetWidgetByName = function(self, name) return Widget(panel .. "/" .. name) end }
    end, PushPanelToFront = function() end }
  end
)";

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string archive = kBin + "/kx.arc";
    ASSERT_TRUE(testenv::FileExists(archive));
    vfs::VFS::Instance().AddArchive(archive);
    state_ = script::CreateLuaState();
    ASSERT_TRUE(script::LoadScript(state_, "scripts/console.lua"));
    ASSERT_EQ(state_->DoString(kStandIns), 0);
  }
  void TearDown() override {
    if (state_) LuaState::Destroy(state_);
    vfs::VFS::Instance().RemoveArchives();
  }

  void Do(const std::string& chunk) { ASSERT_EQ(state_->DoString(chunk.c_str()), 0) << chunk; }
  std::string Value(const std::string& expression) {
    EXPECT_EQ(state_->DoString(("Result = tostring(" + expression + ")").c_str()), 0) << expression;
    return script::ToString(script::GetGlobal(state_, "Result"), "?");
  }
  std::string Calls() { return Value("CallList()"); }
  // What a click on the named button of a panel file runs.
  std::string Click(const std::string& file, const std::string& button) {
    EXPECT_TRUE(script::LoadScript(state_, file)) << file;
    return Value("ClickScript(Panel, '" + button + "')");
  }
  std::vector<std::string> List(const std::string& name) {
    std::vector<std::string> names;
    const LuaObject list = script::GetGlobal(state_, name);
    for (int i = 1; list.IsTable() && i <= list.GetTableCount(); ++i) names.push_back(script::ToString(list[i], ""));
    return names;
  }

  LuaState* state_ = nullptr;
};

TEST_F(ProgressTest, TheStoryOpensItsLevelsInOrderAndTellsAChapterAtEachRegionsEnd) {
  const std::vector<std::string> story = List("LevelOrder");
  ASSERT_EQ(story.size(), 15u);
  EXPECT_EQ(story[0], "garden");

  // A new profile finds the first level open, the rest closed, and the opening saved.
  Do("OnEnterMapAsia()");
  EXPECT_EQ(Value("Slots[0]"), "1");
  EXPECT_EQ(Value("Slots[1]"), "nil");
  EXPECT_EQ(Value("Saves"), "1");
  EXPECT_EQ(Value("Widgets['map_asia/Level_garden'].active"), "true");
  EXPECT_EQ(Value("Widgets['map_asia/Level_puzzle'].active"), "false");
  EXPECT_EQ(Value("Free"), "false");
  Calls();

  // Each win (the summary marks the slot cleared) opens the next level, saves it and leaves
  // the level for the map, which shows the level won and the next one open; the last level
  // of a region moves the story on a chapter and shows it first, whose Continue leads to
  // the map.
  for (size_t i = 0; i < story.size(); ++i) {
    SCOPED_TRACE(story[i]);
    Do("PlayLevel('" + story[i] + "')");
    EXPECT_EQ(Calls(), "LoadLevel " + story[i] + "\nGoState game");
    Do("OnEnterGame() OnEnterGame()");
    EXPECT_EQ(Calls(), "LoadScene " + Value("LevelByName['" + story[i] + "'].Scene"));
    Do("Slots[LevelByName['" + story[i] + "'].Index - 1] = 2 SavesBefore = Saves NextLevel()");
    EXPECT_EQ(Value("Saves - SavesBefore"), "1");
    const bool regionEnd = i % 5 == 4;
    if (regionEnd) {
      EXPECT_EQ(Calls(), "ReturnToMap OpenStory()\nGoState story");
      EXPECT_EQ(Value("Story"), std::to_string(i / 5 + 1));
      Do("OnEnterStory()");
      EXPECT_EQ(Value("Widgets['story/StoryText'].text"), "STORY_TEXT_" + std::to_string(i / 5 + 2));
      Do("StoryContinue()");
      EXPECT_EQ(Calls(), i + 1 == story.size() ? "WinGame" : "GoState map_asia");
    } else {
      EXPECT_EQ(Calls(), "ReturnToMap MapAsia()\nGoState map_asia");
    }
    if (i + 1 < story.size()) {
      EXPECT_EQ(Value("Slots[" + std::to_string(i + 1) + "]"), "1");
      Do("OnEnterMapAsia()");
      EXPECT_EQ(Value("Widgets['map_asia/Level_" + story[i] + "'].image"), "ui_img/button_won.png");
      EXPECT_EQ(Value("Widgets['map_asia/Level_" + story[i + 1] + "'].active"), "true");
      EXPECT_EQ(Value("Widgets['map_asia/Level_" + story[i + 1] + "'].image"), "ui_img/button.png");
    }
  }
  // Replaying an early level after the story leaves the chapter where it is.
  Do("PlayLevel('teahouse') NextLevel()");
  EXPECT_EQ(Value("Story"), "3");
  EXPECT_EQ(Calls(), "LoadLevel teahouse\nGoState game\nReturnToMap MapAsia()\nGoState map_asia");
  // Without a board to slide away the map comes at once.
  Do("Board = nil PlayLevel('teahouse') NextLevel()");
  EXPECT_EQ(Calls(), "LoadLevel teahouse\nGoState game\nGoState map_asia");
  // The free-play levels stay closed until their map is entered.
  EXPECT_EQ(Value("Slots[15]"), "nil");
}

TEST_F(ProgressTest, TheMapsMarkTheLevelsWonBesideTheOpenAndClosedOnes) {
  // garden won in the story, puzzle open, bigset closed.
  Do("Slots[0] = 2 Slots[1] = 1 OnEnterMapAsia()");
  EXPECT_EQ(Value("Widgets['map_asia/Level_garden'].image"), "ui_img/button_won.png");
  EXPECT_EQ(Value("Widgets['map_asia/Level_garden'].over"), "ui_img/button_won_over.png");
  EXPECT_EQ(Value("Widgets['map_asia/Level_garden'].active"), "true");
  EXPECT_EQ(Value("Widgets['map_asia/Level_puzzle'].image"), "ui_img/button.png");
  EXPECT_EQ(Value("Widgets['map_asia/Level_puzzle'].over"), "ui_img/button_over.png");
  EXPECT_EQ(Value("Widgets['map_asia/Level_puzzle'].active"), "true");
  // A shut level reads as shut: its own slate look with a padlock, under the pointer too.
  EXPECT_EQ(Value("Widgets['map_asia/Level_bigset'].image"), "ui_img/button_shut.png");
  EXPECT_EQ(Value("Widgets['map_asia/Level_bigset'].over"), "ui_img/button_shut.png");
  EXPECT_EQ(Value("Widgets['map_asia/Level_bigset'].active"), "false");
  // On the map of free play a level counts as won once it is won there.
  Do("Story = 3 Slots[2] = 3 OnEnterMapZen()");
  EXPECT_EQ(Value("Widgets['map_zen/Level_garden'].image"), "ui_img/button.png");
  EXPECT_EQ(Value("Widgets['map_zen/Level_garden'].over"), "ui_img/button_over.png");
  EXPECT_EQ(Value("Widgets['map_zen/Level_bigset'].image"), "ui_img/button_won.png");
  EXPECT_EQ(Value("Widgets['map_zen/Level_bigset'].over"), "ui_img/button_won_over.png");
}

TEST_F(ProgressTest, FreePlayOpensAfterTheStoryAndEveryLevelCanBePlayedThere) {
  const std::vector<std::string> free = List("FreeLevels");
  ASSERT_EQ(free.size(), 5u);
  Do("Slots[0] = 2 PlayFree()");
  EXPECT_EQ(Calls(), "GoState map_zen");
  EXPECT_EQ(Value("Free"), "true");
  Do("OnEnterMapZen()");
  EXPECT_EQ(Value("Widgets['map_zen/Level_" + free[0] + "'].active"), "false");
  EXPECT_EQ(Value("Widgets['map_zen/Level_garden'].active"), "false");
  // Before the story is won every level of the map is shut, a level won in the story too,
  // and the note says why.
  Do("Slots[0] = 2 OnEnterMapZen()");
  for (const std::string& level : {free[0], std::string("garden"), std::string("puzzle")}) {
    EXPECT_EQ(Value("Widgets['map_zen/Level_" + level + "'].image"), "ui_img/button_shut.png") << level;
  }
  EXPECT_EQ(Value("Widgets['map_zen/ZenLockedNote'].visible"), "true");
  EXPECT_EQ(Value("Slots[15]"), "nil");

  Do("Story = 3 OnEnterMapZen()");
  for (int slot = 15; slot < 20; ++slot) EXPECT_EQ(Value("Slots[" + std::to_string(slot) + "]"), "1") << slot;
  EXPECT_EQ(Value("Saves"), "1");
  EXPECT_EQ(Value("Widgets['map_zen/Level_" + free[0] + "'].active"), "true");
  EXPECT_EQ(Value("Widgets['map_zen/Level_garden'].active"), "true");
  EXPECT_EQ(Value("Widgets['map_zen/Level_puzzle'].active"), "false");
  EXPECT_EQ(Value("Widgets['map_zen/ZenLockedNote'].visible"), "false");
  // A level won in free play goes back to its map; the story's chapter stays.
  Calls();
  Do("PlayLevel('" + free[2] + "') NextLevel()");
  EXPECT_EQ(Calls(), "LoadLevel " + free[2] + "\nGoState game\nReturnToMap MapZen()\nGoState map_zen");
  EXPECT_EQ(Value("Story"), "3");
}

// The story screen's Back returns to the screen the story was opened from: the menu or the
// map whose "Story" opened it, and the story's map after a chapter told at a region's end.
TEST_F(ProgressTest, TheStorysBackReturnsToTheScreenTheStoryWasOpenedFrom) {
  const std::string back = Click("ui/story.ui", "BackButton");
  const struct {
    const char* what;
    const char* screen;
    std::string open;
    const char* returnsTo;
  } cases[] = {
      {"the menu's Story", "menu", Click("ui/menu.ui", "StoryButton"), "menu"},
      {"the map's Story", "map_asia", Click("ui/map_asia.ui", "StoryButton"), "map_asia"},
      {"Play before the first level is won", "menu", Click("ui/menu.ui", "PlayButton"), "menu"},
      {"a region's last level won", "map_asia", "Story = 0 PlayLevel('teahouse') NextLevel()", "map_asia"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Do(std::string("CurrentState = '") + c.screen + "'");
    Do(c.open);
    ASSERT_EQ(Value("CurrentState"), "story");
    Do(back);
    EXPECT_EQ(Value("CurrentState"), c.returnsTo);
  }
}

TEST_F(ProgressTest, ThePauseCardsMapAsksBeforeTheLevelIsLeftForTheMapItCameFrom) {
  // The card is up: the level is paused already.
  Do("PlayLevel('garden') Paused = true CallList()");
  Do("AskLeaveLevel()");
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(Value("Widgets['question_dlg/'].visible"), "true");
  EXPECT_EQ(Value("Widgets['question_dlg/question_txt'].text"), "LEAVE_LEVEL_QUESTION");
  // "No": the level goes on from where it stood.
  Do("AnswerQuestion(false)");
  EXPECT_EQ(Calls(), "Pause false");
  EXPECT_EQ(Value("Widgets['question_dlg/'].visible"), "false");
  // "Yes": the level slides away to the map it was opened from.
  for (const char* free : {"false", "true"}) {
    SCOPED_TRACE(free);
    Do(std::string("Free = ") + free + " Paused = true AskLeaveLevel() AnswerQuestion(true)");
    EXPECT_EQ(Calls(), std::string(free) == "true" ? "Pause false\nReturnToMap MapZen()\nGoState map_zen"
                                                    : "Pause false\nReturnToMap MapAsia()\nGoState map_asia");
  }
}

TEST_F(ProgressTest, TheDisplaysStartAgainAsksBeforeTheLevelStartsAgain) {
  const std::string click = Click("ui/in_game.ui", "PuzzleReset");
  // The level plays: the question pauses it while it shows.
  Do("PlayLevel('puzzle') Paused = false CallList()");
  Do(click);
  EXPECT_EQ(Calls(), "Pause true");
  EXPECT_EQ(Value("Widgets['question_dlg/'].visible"), "true");
  EXPECT_EQ(Value("Widgets['question_dlg/question_txt'].text"), "RESTART_LEVEL_QUESTION");
  // "No": the level goes on as it was.
  Do("AnswerQuestion(false)");
  EXPECT_EQ(Calls().find("Replay"), std::string::npos);
  EXPECT_EQ(Value("Paused"), "false");
  EXPECT_EQ(Value("Widgets['question_dlg/'].visible"), "false");
  // "Yes": the level plays again and starts again.
  Do(click);
  Do("AnswerQuestion(true)");
  EXPECT_EQ(Calls(), "Pause true\nPause false\nReplay");
  EXPECT_EQ(Value("Paused"), "false");
}

TEST_F(ProgressTest, EachLevelsSpellCostsAndSceneComeFromItsRow) {
  Do("CurrentLevel = 'lantern'");
  EXPECT_EQ(Value("SpellCost(3)"), "8");
  EXPECT_EQ(Value("SpellCost(4)"), "0");
  Do("CurrentLevel = 'no such level'");
  EXPECT_EQ(Value("SpellCost(6)"), "12");
  // Every scene a level names is there, with its picture, decals, particles and bipeds.
  const LuaObject levels = script::GetGlobal(state_, "Levels");
  ASSERT_TRUE(levels.IsTable());
  for (int i = 1; i <= levels.GetTableCount(); ++i) {
    const std::string file = script::GetString(levels[i], "Scene", "");
    SCOPED_TRACE(file);
    LuaState* scene = script::CreateLuaState();
    ASSERT_TRUE(script::LoadScript(scene, file));
    const LuaObject bg = script::GetGlobal(scene, "BGScene");
    vfs::File picture;
    const std::string image = script::GetString(script::GetField(bg, "Info"), "BackgroundImg", "");
    EXPECT_TRUE(vfs::VFS::Instance().LoadFile(image, picture)) << image;
    const LuaObject elements = script::GetField(bg, "Background");
    int bipeds = 0;
    for (int e = 1; elements.IsTable() && e <= elements.GetTableCount(); ++e) {
      const std::string type = script::GetString(elements[e], "Type", "");
      vfs::File part;
      if (type == "partsys") {
        EXPECT_TRUE(vfs::VFS::Instance().LoadFile(script::GetString(elements[e], "PartSys", ""), part));
      } else if (type == "biped") {
        ++bipeds;
        EXPECT_TRUE(testenv::FileExists(kBin + "/bganim/" + script::GetString(elements[e], "Biped", "") + ".sbp"));
      } else {
        EXPECT_TRUE(vfs::VFS::Instance().LoadFile(script::GetString(elements[e], "SpriteImg", ""), part));
      }
    }
    EXPECT_GT(bipeds, 0);
    LuaState::Destroy(scene);
  }
}

}  // namespace
