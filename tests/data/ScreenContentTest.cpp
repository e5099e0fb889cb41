// The settings, story, highscore and help screens as the packed content makes them: each
// widget kind stands where it serves in its panel, the language list offers the languages
// that have a file and stores the choice, the check boxes follow and switch the profile's
// settings, Play makes a profile first (never one without a name) and tells the story's
// first chapter before the first level, Delete and Escape ask first, a level's start says
// the moves or the time it allows, a bought piece is worn, the studio's bonus row shows
// each bonus of the outfit as the fashion popup shows it, the score graph plots the
// profile's cleared levels, the help popup
// starts its movies only with movie help on and shows its note when a movie does not load,
// "OnInitUI()" loads the panels the shell looks up, and the story movie beside the program
// decodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/GameApp.h"
#include "engine/app/GameRMS.h"
#include "engine/app/Mouse.h"
#include "engine/app/Script.h"
#include "engine/core/Console.h"
#include "engine/core/Script.h"
#include "engine/core/VFS.h"
#include "engine/graphics/VfwMovieDecoder.h"
#include "engine/part2d/Part2D.h"
#include "engine/swf/FlashMovie.h"
#include "engine/swf/movie/movie_def_impl.h"
#include "engine/ui/UICalendar.h"
#include "engine/ui/UICheckBox.h"
#include "engine/ui/UIDropDown.h"
#include "engine/ui/UIFlashWidget.h"
#include "engine/ui/UIGraph.h"
#include "engine/ui/UIMovieWidget.h"
#include "engine/ui/UIMultiLine.h"
#include "engine/ui/UIPart2DWidget.h"
#include "game/board/KivHintPopup.h"
#include "game/board/KivTooltip.h"
#include "game/shell/KivDresses.h"
#include "game/shell/KivFashionPopup.h"
#include "game/shell/KivFashionStudio.h"
#include "game/shell/KivHana.h"
#include "game/shell/KivVars.h"
#include "game/shell/Shell.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/LogCapture.h"
#include "tests/data/ContentScreenTest.h"
#include "tests/support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

using contenttest::Centre;
using contenttest::kBin;

using ScreenContentTest = contenttest::ContentScreenTest;

TEST_F(ScreenContentTest, EachWidgetKindStandsWhereItServes) {
  const struct {
    const char* file;
    const char* widget;
    bool (*isKind)(const ui::UIWidget*);
  } cases[] = {
      {"ui/settings.ui", "LanguageList", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIDropDown*>(w); }},
      {"ui/settings.ui", "FullscreenCheck", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UICheckBox*>(w); }},
      {"ui/settings.ui", "HintsCheck", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UICheckBox*>(w); }},
      {"ui/settings.ui", "MovieHelpCheck", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UICheckBox*>(w); }},
      {"ui/settings.ui", "ScoreGraph", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIGraph*>(w); }},
      {"ui/story.ui", "StoryText", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIMultiLine*>(w); }},
      {"ui/story.ui", "StoryTitle", [](const ui::UIWidget* w) { return w != nullptr; }},
      {"ui/story.ui", "StoryMovie", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIMovieWidget*>(w); }},
      {"ui/highscore.ui", "highscore_calendar", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UICalendar*>(w); }},
      {"ui/help_flash.ui", "help_note", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIMultiLine*>(w); }},
      {"ui/menu.ui", "MenuSparkles", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIPart2DWidget*>(w); }},
      {"ui/trophy_popup.ui", "trophy_sparkles", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIPart2DWidget*>(w); }},
      {"ui/kiv_victory.ui", "kiv_victory_sparkles", [](const ui::UIWidget* w) { return !!dynamic_cast<const ui::UIPart2DWidget*>(w); }},
  };
  for (const auto& c : cases) {
    ui::UIWidget* panel = Panel(c.file);
    ui::UIWidget* widget = panel ? panel->GetWidgetByName(c.widget) : nullptr;
    EXPECT_TRUE(widget && c.isKind(widget)) << c.file << ": " << c.widget;
    // A particle widget without a system that has groups would show nothing.
    if (auto* particles = dynamic_cast<ui::UIPart2DWidget*>(widget)) {
      ASSERT_NE(particles->system, nullptr) << c.widget;
      EXPECT_GT(particles->system->GroupC(), 0) << c.widget;
    }
  }
  // Every picture that the kinds' own keys name is in the archive.
  for (const char* file : {"ui/settings.ui", "ui/highscore.ui"}) {
    LuaState* state = script::CreateLuaState();
    ASSERT_TRUE(script::LoadScript(state, file));
    std::vector<LuaObject> widgets{script::GetGlobal(state, "Panel")};
    size_t pictures = 0;
    while (!widgets.empty()) {
      const LuaObject widget = widgets.back();
      widgets.pop_back();
      for (const char* key : {"CheckedImg", "UncheckedImg", "DropButton", "DropBG", "GraphFillImage",
                              "GraphPointImage", "GraphColumnImage", "WeekDayCellImage", "EvenMonthCellImage",
                              "OddMonthCellImage", "CurDayHightlightImage"}) {
        const std::string image = script::GetString(widget, key, "");
        if (image.empty()) continue;
        ++pictures;
        vfs::File bytes;
        EXPECT_TRUE(vfs::VFS::Instance().LoadFile(image, bytes)) << file << ": " << image;
      }
      const LuaObject children = script::GetField(widget, "Children");
      for (int i = 1; children.IsTable() && i <= children.GetTableCount(); ++i) widgets.push_back(children[i]);
    }
    EXPECT_GT(pictures, 0u) << file;
    LuaState::Destroy(state);
  }

  // The story movie loops, as the screen shows it for as long as the player reads.
  LuaState* state = script::CreateLuaState();
  ASSERT_TRUE(script::LoadScript(state, "ui/story.ui"));
  LuaObject children = script::GetField(script::GetGlobal(state, "Panel"), "Children");
  bool found = false;
  for (int i = 1; i <= children.GetTableCount(); ++i) {
    LuaObject child = children.GetByIndex(i);
    if (script::GetString(child, "Name", "") != "StoryMovie") continue;
    found = true;
    EXPECT_TRUE(script::GetBool(child, "Looping", false));
    EXPECT_TRUE(testenv::FileExists(kBin + "/" + script::GetString(child, "Clip", ""))) << "the movie beside the program";
  }
  EXPECT_TRUE(found);
  children.Reset();
  LuaState::Destroy(state);
}

TEST_F(ScreenContentTest, TheLanguageListOffersTheLanguagesThatHaveAFileAndStoresTheChoice) {
  PlaceLanguageFile("english");
  PlaceLanguageFile("suomi");
  // The profile asks for a language without a file: the texts in play are English.
  Profiles().SetLanguage("Deutsch");
  Run("SetupLanguage('Deutsch')");
  ASSERT_EQ(Global("Language"), "english");
  ui::UIWidget* panel = Panel("ui/settings.ui");
  panel->SetIsVisible(true);
  Run("OnEnterSettings()");
  auto* list = Find<ui::UIDropDown>(panel, "LanguageList");
  ASSERT_NE(list, nullptr);
  const auto options = [&] {
    std::vector<std::string> shown;
    const int selected = list->GetSelected();
    for (size_t i = 0; i < list->OptionCount(); ++i) {
      list->SetCurrentOption(int(i));
      shown.push_back(list->GetSelectedText());
    }
    list->SetCurrentOption(selected);
    return shown;
  };
  EXPECT_EQ(options(), (std::vector<std::string>{"English", "Suomi"})) << "only the languages with a file";
  EXPECT_EQ(list->GetSelectedText(), "English") << "the language in play";
  // Entering again does not add the options twice.
  Run("OnEnterSettings()");
  EXPECT_EQ(list->OptionCount(), 2u);

  const math::Vec2 at = list->GetPosition();
  const math::Vec2 size = list->GetSize();
  const auto choose = [&](int row) {
    Click(math::Vec2(at.x + size.x - size.y * 0.5f, at.y + size.y * 0.5f));  // the drop button
    ASSERT_TRUE(list->IsOpen());
    Click(math::Vec2(at.x + size.x * 0.5f, at.y + size.y * (float(row) + 1.5f)));
    EXPECT_FALSE(list->IsOpen());
  };
  LogCapture log;
  choose(1);  // Suomi
  EXPECT_EQ(Profiles().GetLanguage(), "suomi");
  EXPECT_EQ(Global("Language"), "suomi");
  EXPECT_EQ(list->GetSelectedText(), "Suomi");
  EXPECT_FALSE(log.Contains("No language file")) << log.All();

  // A language file placed beside the program joins the list, in the list's order.
  PlaceLanguageFile("svenska");
  Run("OnEnterSettings()");
  EXPECT_EQ(options(), (std::vector<std::string>{"English", "Suomi", "Svenska"}));
  EXPECT_EQ(list->GetSelectedText(), "Suomi");
  choose(0);
  EXPECT_EQ(Profiles().GetLanguage(), "english");
  EXPECT_EQ(Global("Language"), "english");
}

TEST_F(ScreenContentTest, TheCheckBoxesShowAndSwitchTheProfilesHelpSettings) {
  ASSERT_TRUE(Profiles().AddProfile("Anna", "", "oslo"));
  KivVars& vars = KivVars::Instance();
  vars.SetHintEnabled(true);
  vars.SetFlashHelp(false);
  ui::UIWidget* panel = Panel("ui/settings.ui");
  panel->SetIsVisible(true);
  Run("OnEnterSettings()");

  const struct {
    const char* box;
    int variable;  // 0 on, 1 off
  } cases[] = {{"HintsCheck", 13}, {"MovieHelpCheck", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    auto* box = Find<ui::UICheckBox>(panel, c.box);
    ASSERT_NE(box, nullptr);
    const bool before = vars.GetValue(c.variable) == 0;
    EXPECT_EQ(box->IsChecked(), before);
    Click(Centre(box));
    EXPECT_EQ(vars.GetValue(c.variable), before ? 1 : 0);
    EXPECT_EQ(box->IsChecked(), !before);
    Click(Centre(box));
    EXPECT_EQ(vars.GetValue(c.variable), before ? 0 : 1);
    EXPECT_EQ(box->IsChecked(), before);
  }
}

TEST_F(ScreenContentTest, TheScoreGraphPlotsTheBestScoresOfTheClearedLevels) {
  ui::UIWidget* panel = Panel("ui/settings.ui");
  auto* graph = Find<ui::UIGraph>(panel, "ScoreGraph");
  ASSERT_NE(graph, nullptr);
  Run("OnEnterSettings()");
  EXPECT_EQ(graph->nodes, (std::vector<float>{0.0f, 0.0f})) << "no profile: the zero line";

  ASSERT_TRUE(Profiles().AddProfile("Anna", "", "oslo"));
  Profiles().SetOpen(3, 2);
  Profiles().SetScore(3, 1200);
  Profiles().SetOpen(7, 3);  // cleared in free play
  Profiles().SetScore(7, 3400);
  Profiles().SetOpen(9, 1);  // open, not cleared: its score is not plotted
  Profiles().SetScore(9, 999);
  Run("OnEnterSettings()");
  EXPECT_EQ(graph->nodes, (std::vector<float>{0.0f, 1200.0f, 3400.0f}));

  // It rises to show them: the best score reaches the top of the plot.
  for (int frame = 0; frame < 120; ++frame) graph->Tick(1.0f / 60.0f);
  ASSERT_EQ(graph->points.size(), 3u);
  EXPECT_LT(graph->points[2], graph->points[1]);
  EXPECT_LT(graph->points[1], graph->points[0]);

  // A script's list: fewer than two values keep the nodes; an entry that is no number is 0.
  Run("GetUIMan():GetWidget('ScoreGraph'):SetNodes({ 5 })");
  EXPECT_EQ(graph->nodes, (std::vector<float>{0.0f, 1200.0f, 3400.0f}));
  Run("GetUIMan():GetWidget('ScoreGraph'):SetNodes({ 5, 'x', 7 })");
  EXPECT_EQ(graph->nodes, (std::vector<float>{5.0f, 0.0f, 7.0f}));

  // Each profile shows its own scores: a new one (made current) none yet.
  ASSERT_TRUE(Profiles().AddProfile("Bo", "", "rome"));
  Run("ProfileChanged()");
  EXPECT_EQ(graph->nodes, (std::vector<float>{0.0f, 0.0f}));
  Run("NextProfile()");
  EXPECT_EQ(graph->nodes, (std::vector<float>{0.0f, 1200.0f, 3400.0f}));
}

TEST_F(ScreenContentTest, PlayWithoutAProfileMakesOneFirstWithTheNameAndHomeTownTyped) {
  Run("OnInitUI()");
  ui::UIWidget* panel = Panel("ui/settings.ui");
  ASSERT_NE(panel, nullptr);
  // The screens' changes are noted instead of made.
  Run("Went = {} function GoState(name) Went[#Went + 1] = name end");
  auto went = [this](int n) {
    Run("Result = Went[" + std::to_string(n) + "]");
    return Global("Result");
  };

  // Play finds no profile: the settings come first, their prompt says why and the name
  // box takes the typing.
  Run("PlayStory()");
  EXPECT_EQ(went(1), "settings");
  EXPECT_EQ(Global("PendingPlay"), "story");
  Run("OnEnterSettings()");
  ASSERT_NE(ui_.GetPanel("prompt_dlg"), nullptr);
  EXPECT_TRUE(ui_.GetPanel("prompt_dlg")->GetIsVisible());
  EXPECT_EQ(ui_.GetWidget("prompt_txt")->GetText(), "PROFILE_NEEDED");
  ASSERT_NE(ui_.GetEditText(), nullptr);
  EXPECT_EQ(ui_.GetEditText(), &Find<ui::UIWidget>(panel, "ProfileName")->text);

  // A name left empty (or blank) makes no profile: the prompt asks for one, the name box
  // takes the typing again, and the play still waits.
  ui_.GetPanel("prompt_dlg")->SetIsVisible(false);
  ui_.ClearEditWidget();
  Find<ui::UIWidget>(panel, "ProfileName")->SetText("   ");
  Find<ui::UIWidget>(panel, "ProfileTown")->SetText("Lumera");
  Run("CreateProfile()");
  EXPECT_EQ(Profiles().GetProfileC(), 0);
  EXPECT_TRUE(ui_.GetPanel("prompt_dlg")->GetIsVisible());
  EXPECT_EQ(ui_.GetWidget("prompt_txt")->GetText(), "PROFILE_NAME_NEEDED");
  EXPECT_EQ(ui_.GetEditText(), &Find<ui::UIWidget>(panel, "ProfileName")->text);
  EXPECT_EQ(Global("PendingPlay"), "story");
  EXPECT_EQ(went(2), "");
  ui_.GetPanel("prompt_dlg")->SetIsVisible(false);

  // The profile takes the home town typed (not the language), and the play goes on: the
  // story's first chapter comes before the first level, and its Continue leads to the map.
  Find<ui::UIWidget>(panel, "ProfileName")->SetText("Mira");
  Run("CreateProfile()");
  ASSERT_EQ(Profiles().GetProfileC(), 1);
  EXPECT_EQ(Profiles().GetName(), "Mira");
  EXPECT_EQ(Profiles().GetLocation(), "Lumera");
  EXPECT_EQ(went(2), "story");
  EXPECT_EQ(Global("PendingPlay"), "");
  EXPECT_EQ(Find<ui::UIWidget>(panel, "ProfileName")->GetText(), "");
  Run("StoryContinue()");
  EXPECT_EQ(went(3), "map_asia");

  // Play tells the first chapter until the first level is won, then goes to the map.
  Run("PlayStory()");
  EXPECT_EQ(went(4), "story");
  Run("Result = LevelByName[LevelOrder[1]].Index");
  Profiles().SetOpen(std::stoi(Global("Result")) - 1, 2);
  Run("PlayStory()");
  EXPECT_EQ(went(5), "map_asia");

  // A profile made without a play waiting stays; no home town typed, none.
  Find<ui::UIWidget>(panel, "ProfileName")->SetText("Bo");
  Run("CreateProfile()");
  EXPECT_EQ(went(6), "");
  EXPECT_EQ(Profiles().GetProfileC(), 2);
  EXPECT_EQ(Profiles().GetName(), "Bo");
  EXPECT_EQ(Profiles().GetLocation(), "") << "no home town typed: none";
}

// The question panel: Delete on the settings screen and Escape ask first, and "No" (or
// Escape) changes nothing. The buttons are clicked through the user interface.
class QuestionTest : public ScreenContentTest {
 protected:
  void SetUp() override {
    ScreenContentTest::SetUp();
    PlaceLanguageFile("english");
    Run("SetupLanguage('english')");
    Run("OnInitUI()");
    question_ = ui_.GetPanel("question_dlg");
    ASSERT_NE(question_, nullptr);
    // Quitting and the level are only noted.
    Run("Quits = 0 function HardQuitGame() Quits = Quits + 1 end\n"
        "Level = { paused = false, pauses = 0 }\n"
        "function Level:IsPaused() return self.paused end\n"
        "function Level:Pause(on) self.pauses = self.pauses + 1 self.paused = on end");
  }
  bool Asking() { return question_->GetIsVisible(); }
  std::string Question() { return ui_.GetWidget("question_txt")->GetText(); }
  void Answer(bool yes) { Click(Centre(ui_.GetWidget(yes ? "question_yes" : "question_no"))); }
  int Quits() {
    Run("Result = Quits");
    return std::stoi(Global("Result"));
  }

  ui::UIWidget* question_ = nullptr;
};

TEST_F(QuestionTest, DeleteAsksFirstNamingTheProfileAndNoKeepsEverything) {
  ui::UIWidget* settings = Panel("ui/settings.ui");
  settings->SetIsVisible(true);
  ASSERT_TRUE(Profiles().AddProfile("Anna", "", "oslo"));
  ASSERT_TRUE(Profiles().AddProfile("Bo", "", "rome"));
  ASSERT_EQ(Profiles().GetCurrentProfile(), 1);
  KivVars& vars = KivVars::Instance();
  vars.SetCoins(77);
  Profiles().SetOpen(0, 2);
  Profiles().SetScore(0, 500);
  Run("OnEnterSettings()");
  ui::UIWidget* deleteButton = Find<ui::UIWidget>(settings, "DeleteProfileButton");
  ASSERT_NE(deleteButton, nullptr);

  const auto unchanged = [&] {
    EXPECT_FALSE(Asking());
    EXPECT_EQ(Profiles().GetProfileC(), 2);
    EXPECT_EQ(Profiles().GetCurrentProfile(), 1);
    EXPECT_EQ(Profiles().GetName(), "Bo");
    EXPECT_EQ(vars.GetCoins(), 77);
    EXPECT_EQ(Profiles().GetScore(0), 500);
  };
  Click(Centre(deleteButton));
  ASSERT_TRUE(Asking());
  EXPECT_EQ(Question(), "Delete the profile Bo? All of its progress, coins, clothes and trophies go with it.");
  EXPECT_EQ(ui_.GetPanels().back(), question_) << "the question stands in front";
  EXPECT_EQ(Profiles().GetProfileC(), 2) << "nothing goes before the answer";
  // A click on the screen under the question reaches nothing there.
  Click(Centre(Find<ui::UIWidget>(settings, "BackButton")));
  Click(Centre(deleteButton));
  EXPECT_TRUE(Asking());
  Answer(false);
  unchanged();
  // Escape answers "No" and does not quit.
  Click(Centre(deleteButton));
  ASSERT_TRUE(Asking());
  Run("QuitGame()");
  unchanged();
  EXPECT_EQ(Quits(), 0);

  // "Yes": the profile goes, and the file holds the one left; the last one asks too.
  Click(Centre(deleteButton));
  Answer(true);
  EXPECT_FALSE(Asking());
  ASSERT_EQ(Profiles().GetProfileC(), 1);
  EXPECT_EQ(Profiles().GetName(), "Anna");
  GameRMS saved(Profiles().GetPath());
  saved.Load();
  EXPECT_EQ(saved.GetProfileC(), 1);
  EXPECT_EQ(Find<ui::UIWidget>(settings, "ProfileValue")->GetText(), "Anna (1/1)");
  Click(Centre(deleteButton));
  EXPECT_EQ(Question(), "Delete the profile Anna? All of its progress, coins, clothes and trophies go with it.");
  Answer(true);
  EXPECT_EQ(Profiles().GetProfileC(), 0);
  // With no profile there is nothing to ask about.
  Click(Centre(deleteButton));
  EXPECT_FALSE(Asking());
}

TEST_F(QuestionTest, EscapeAsksBeforeQuittingAndNoLeavesTheLevelAsItWas) {
  Run("GetGame = function() return Level end");
  Run("QuitGame()");
  ASSERT_TRUE(Asking());
  EXPECT_EQ(Question(), "Quit the game?");
  EXPECT_EQ(ui_.GetPanels().back(), question_);
  Run("Result = tostring(Level.paused)");
  EXPECT_EQ(Global("Result"), "true") << "the level's clock stands while the question shows";
  Answer(false);
  EXPECT_FALSE(Asking());
  EXPECT_EQ(Quits(), 0);
  Run("Result = tostring(Level.paused) .. ' ' .. Level.pauses");
  EXPECT_EQ(Global("Result"), "false 2") << "the level goes on";

  // A level paused before the question stays paused after "No".
  Run("Level.paused = true Level.pauses = 0");
  Run("QuitGame()");
  ASSERT_TRUE(Asking());
  Run("QuitGame()");  // Escape again: "No"
  EXPECT_FALSE(Asking());
  Run("Result = tostring(Level.paused) .. ' ' .. Level.pauses");
  EXPECT_EQ(Global("Result"), "true 0");
  EXPECT_EQ(Quits(), 0);

  // "Yes" quits.
  Run("QuitGame()");
  Answer(true);
  EXPECT_FALSE(Asking());
  EXPECT_EQ(Quits(), 1);
}

// A level with a limit says it as it starts: entering the level shows its card with the
// moves or the time its failure allows, and "Play" closes it. A level without a limit, and
// a clock in free play (which never runs out there), show no card. The display's tooltips
// wait for "Play": while the card shows there is one thing to read.
TEST_F(ScreenContentTest, ALevelsStartSaysTheMovesOrTheTimeItAllows) {
  PlaceLanguageFile("english");
  Run("SetupLanguage('english')");
  Run("OnInitUI()");
  ui::UIWidget* card = ui_.GetPanel("intro_dlg");
  ASSERT_NE(card, nullptr);
  ASSERT_FALSE(card->GetIsVisible());
  // The level state, as the enter script calls it, and no scene behind the board.
  Run("Level = {}\n"
      "function Level:StartLevelOpening() end\n"
      "function Level:FinishLevelOpening() end\n"
      "Tooltips = {}\n"
      "function Level:SetTooltip(widget, text) Tooltips[widget] = text ~= '' and text or nil end\n"
      "function Level:SetSpellCost() end\n"
      "function Level:GetZen() return 0 end\n"
      "GetGame = function() return Level end\n"
      "GetBG = function() return nil end");
  const struct {
    const char* level;
    bool freePlay;
    const char* says;  // "" for no card
  } cases[] = {
      {"lantern", false, "You have 45 moves: each chain is one."},
      {"garden", false, "You have 3 minutes."},
      {"bigset", false, "You have 2 minutes and 30 seconds."},
      {"spicemarket", false, "You have 3 minutes and 20 seconds."},
      {"moongate", true, "You have 60 moves: each chain is one."},
      {"riverboat", true, "You have 60 moves: each chain is one."},
      {"garden", true, ""},
      {"bamboo", true, ""},
      {"pebbles", true, ""},
  };
  const auto tooltips = [this] {
    Run("Result = (Tooltips.score_box or '') .. ' ' .. (Tooltips.zen_power or '')");
    return Global("Result");
  };
  const std::string allTooltips = "TOOLTIP_SCORE TOOLTIP_ZEN";
  KivVars& vars = KivVars::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + (c.freePlay ? " in free play" : ""));
    vars.SetFreeplay(c.freePlay);
    Run(std::string("CurrentLevel = '") + c.level + "'");
    // The level state runs its enter script twice.
    Run("OnEnterGame() OnEnterGame()");
    if (*c.says == '\0') {
      EXPECT_FALSE(card->GetIsVisible());
      EXPECT_EQ(tooltips(), allTooltips) << "a level without a card has its tooltips at once";
      continue;
    }
    ASSERT_TRUE(card->GetIsVisible());
    EXPECT_EQ(ui_.GetPanels().back(), card) << "the card stands in front";
    EXPECT_EQ(ui_.GetWidget("intro_txt")->GetText(), c.says);
    EXPECT_EQ(tooltips(), " ") << "the display's tooltips wait for \"Play\"";
    Click(Centre(ui_.GetWidget("intro_ok")));
    EXPECT_FALSE(card->GetIsVisible()) << "\"Play\" starts the level";
    EXPECT_EQ(tooltips(), allTooltips);
  }
  vars.SetFreeplay(false);
}

// After "Buy" the heroine wears the piece bought, and the studio opens showing it on her.
TEST_F(ScreenContentTest, ABoughtPieceIsWornAndTheStudioShowsIt) {
  ASSERT_TRUE(Profiles().AddProfile("Anna", "", "oslo"));
  Run("OnInitUI()");
  KivVars& vars = KivVars::Instance();
  vars.SetCoins(1000);
  Run("CheckShowPopup(true)");
  ASSERT_TRUE(ui_.GetPanel("buy_popup")->GetIsVisible());
  Run("Result = FashionOffers[1][1] .. ' ' .. FashionOffers[1][2]");
  const std::string offer = Global("Result");
  const std::string slot = offer.substr(0, offer.find(' '));
  const int piece = std::stoi(offer.substr(offer.find(' ') + 1));
  const int index = slot == "head" ? 0 : slot == "upper" ? 1 : 2;
  const char* const parts[] = {"hair", "dress", "skirt"};
  ASSERT_NE(vars.GetValue(KivVars::kHeadWorn + index), piece);

  Run("BuyFashionItem(1)");
  EXPECT_FALSE(ui_.GetPanel("buy_popup")->GetIsVisible());
  EXPECT_EQ(vars.GetValue(KivVars::kHeadWorn + index), piece) << "she wears the piece bought";
  EXPECT_TRUE(ui_.GetPanel("fashion_studio")->GetIsVisible());
  const HanaPart* part = KivDresses::Instance().GetHana()->FindPart(parts[index]);
  ASSERT_NE(part, nullptr);
  ASSERT_GE(int(part->pieces.size()), piece);
  EXPECT_EQ(part->current, part->pieces[size_t(piece - 1)]) << "the studio shows it on her";
  const DressItem* item = KivDresses::Instance().Find(part->current);
  ASSERT_NE(item, nullptr);
  ui::UIWidget* name = ui_.GetPanel("fashion_studio")->GetWidgetByName(slot + "_name");
  ASSERT_NE(name, nullptr);
  ui::UIWidget* expected = MakeChild(MakePanel("names"), "name", math::Vec2(0, 0), math::Vec2(0.1f, 0.1f));
  expected->SetText(item->Name);
  EXPECT_EQ(name->GetText(), expected->GetText());
  Run("CloseStudio()");
}

// The studio's bonus row shows what the board takes from the outfit: each bonus of the
// pieces worn (a zen power, a flower colour, a block kind) once, its percents added, in
// its own box with the icon and the tooltip that the fashion popup gives that bonus, and
// the percent under the icon; the boxes left over hide. Every outfit of the clothes table.
TEST_F(ScreenContentTest, TheStudioShowsEveryBonusOfThePiecesWornAsThePopupShowsIt) {
  ASSERT_TRUE(Profiles().AddProfile("Anna", "", "oslo"));
  Run("OnInitUI()");
  ui::UIWidget* panel = ui_.GetPanel("fashion_studio");
  ASSERT_NE(panel, nullptr);
  KivFashionStudio::Instance();  // its tooltip carrier comes with it
  auto* carrier = dynamic_cast<KivTooltipWidget*>(panel->GetWidgetByName(KivFashionStudio::kTooltip));
  ASSERT_NE(carrier, nullptr);
  const auto tipOf = [&](const ui::UIWidget* widget) {
    for (const KivTooltips::Record& record : carrier->GetTooltips().GetRecords()) {
      if (record.widget.Get() == widget) return record.text;
    }
    return std::string();
  };
  constexpr int kBoxes = 6;
  ui::UIWidget* boxes[kBoxes];
  ui::UIWidget* icons[kBoxes];
  for (int n = 0; n < kBoxes; ++n) {
    boxes[n] = panel->GetWidgetByName("studio_bonus" + std::to_string(n + 1));
    icons[n] = panel->GetWidgetByName("studio_bonus" + std::to_string(n + 1) + "_icon");
    ASSERT_TRUE(boxes[n] && icons[n]) << n + 1;
  }
  KivVars& vars = KivVars::Instance();
  for (int piece = 1; piece <= 6; ++piece) {
    vars.AddHeadPiece(piece);
    vars.AddUpperPiece(piece);
    vars.AddLowerPiece(piece);
  }
  KivHana* hana = KivDresses::Instance().GetHana();
  ASSERT_NE(hana, nullptr);

  // The row as it stands: { icon, text, tooltip } of each box shown, in order.
  using Row = std::vector<std::array<std::string, 3>>;
  const auto shownRow = [&] {
    Row row;
    for (int n = 0; n < kBoxes; ++n) {
      if (!boxes[n]->GetIsVisible()) {
        EXPECT_EQ(tipOf(boxes[n]), "") << "a hidden box keeps no tooltip";
        continue;
      }
      EXPECT_EQ(row.size(), size_t(n)) << "a box shown after a hidden one";
      row.push_back({icons[n]->images[ui::UIWidget::IS_Off].fileName, boxes[n]->GetText(), tipOf(boxes[n])});
    }
    return row;
  };
  const auto wear = [&](int head, int upper, int lower) {
    vars.SetValue(KivVars::kHeadWorn, head);
    vars.SetValue(KivVars::kHeadWorn + 1, upper);
    vars.SetValue(KivVars::kHeadWorn + 2, lower);
    Run("OpenStudio()");
  };

  // The pieces the issue named: the braid whose one bonus is gems, the skirt with a zen
  // power and double blocks, and a head, a top and a skirt that share a bonus.
  const struct {
    const char* outfit;
    int head, upper, lower;
    Row row;
  } cases[] = {
      {"the gems braid alone", 6, 1, 1, {{"bonus_gem", "+10%", "BONUS_GEM"}}},
      {"the skirt of time and double blocks", 1, 1, 5,
       {{"wildcard005", "+10%", "TIP_ZENPOWER_TIME_APPEAR"}, {"bonus_double", "+10%", "BONUS_DOUBLE"}}},
      {"time from all three pieces, added", 3, 4, 5,
       {{"wildcard005", "+35%", "TIP_ZENPOWER_TIME_APPEAR"},
        {"bonus_red", "+20%", "BONUS_RED"},
        {"bonus_timeblock", "+10%", "BONUS_TIMEBLOCK"},
        {"bonus_double", "+10%", "BONUS_DOUBLE"}}},
      {"a gown that hides the skirt: the skirt gives nothing", 1, 5, 5,
       {{"wildcard006", "+15%", "TIP_ZENPOWER_LIGHTNING_APPEAR"}, {"bonus_blue", "+30%", "BONUS_BLUE"}}},
      {"no bonus at all", 1, 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outfit);
    wear(c.head, c.upper, c.lower);
    EXPECT_EQ(shownRow(), c.row);
  }

  // Every outfit: the row holds what the board reads from the heroine, with the popup's look.
  for (int head = 1; head <= 6; ++head) {
    for (int upper = 1; upper <= 6; ++upper) {
      for (int lower = 1; lower <= 6; ++lower) {
        SCOPED_TRACE(std::to_string(head) + " " + std::to_string(upper) + " " + std::to_string(lower));
        wear(head, upper, lower);
        std::vector<KivDresses::Stat> stats;
        KivDresses::Instance().CollectStats(hana, stats);
        Row expected;
        std::vector<float> percents;
        for (const auto& [name, value] : stats) {
          const KivFashionPopup::BonusIcon look = KivFashionPopup::IconOfBonus(name);
          const auto same = std::find_if(expected.begin(), expected.end(), [&](const auto& r) { return r[0] == look.image; });
          if (same == expected.end()) {
            expected.push_back({look.image, "", look.tip});
            percents.push_back(value);
          } else {
            percents[size_t(same - expected.begin())] += value;
          }
        }
        for (size_t i = 0; i < expected.size(); ++i) expected[i][1] = "+" + std::to_string(int(percents[i])) + "%";
        // The board reads the parts in their drawing order; the row goes head, upper, lower.
        Row shown = shownRow();
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(shown, expected);
      }
    }
  }

  // The tooltip shows over its box when the pointer rests there.
  wear(6, 1, 5);
  const math::Vec2 saved = input::g_cursorPosition;
  input::g_cursorPosition = Centre(boxes[1]);
  for (int frame = 0; frame < 60; ++frame) ui_.Tick(0.02f);
  EXPECT_EQ(carrier->GetTooltips().GetShownWidget(), boxes[1]);
  EXPECT_EQ(carrier->GetTooltips().GetBox().text, "TIP_ZENPOWER_TIME_APPEAR");
  input::g_cursorPosition = saved;
  Run("CloseStudio()");
}

TEST_F(ScreenContentTest, TheMovieHelpSwitchDecidesWhetherTheHelpPopupStartsItsMovies) {
  ASSERT_TRUE(Profiles().AddProfile("Anna", "", "oslo"));
  // The help movies beside the program, as the game finds them.
  fs::copy(kBin + "/help", "help", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  ui::UIWidget* panel = Panel("ui/help_flash.ui");
  auto* note = Find<ui::UIMultiLine>(panel, "help_note");
  ASSERT_NE(note, nullptr);
  // The level state hides the movies when it is entered.
  for (const char* name : {"flash_1", "flash_2"}) panel->GetWidgetByName(name)->SetIsVisible(false);
  for (bool movies : {false, true, false}) {
    SCOPED_TRACE(movies ? "movie help on" : "movie help off");
    KivVars::Instance().SetFlashHelp(movies);
    Run("SetupFlashHelp()");
    EXPECT_EQ(note->GetIsVisible(), !movies);
    for (const char* name : {"flash_1", "flash_2"}) {
      auto* widget = Find<ui::UIFlashWidget>(panel, name);
      ASSERT_NE(widget, nullptr);
      if (movies) {
        EXPECT_TRUE(widget->GetIsVisible()) << name;
        ASSERT_NE(widget->player, nullptr) << name;
        EXPECT_EQ(widget->player->fileName, name == std::string("flash_1") ? "help/chain.swf" : "help/spells.swf");
      } else {
        // As the level state leaves them when the popup opens: hidden and without a movie.
        EXPECT_EQ(widget->player, nullptr) << name;
        EXPECT_FALSE(widget->GetIsVisible()) << name;
      }
    }
    Run("ShutdownFlashHelp()");
  }
}

// A help movie beside the program that is missing or damaged: the popup shows its note on
// how to play, as with movie help off, and keeps no movie.
TEST_F(ScreenContentTest, TheHelpPopupShowsItsNoteWhenAMovieDoesNotLoad) {
  ASSERT_TRUE(Profiles().AddProfile("Anna", "", "oslo"));
  KivVars::Instance().SetFlashHelp(true);
  ui::UIWidget* panel = Panel("ui/help_flash.ui");
  auto* note = Find<ui::UIMultiLine>(panel, "help_note");
  ASSERT_NE(note, nullptr);
  const auto write = [](const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  };
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"the chain movie missing", [] { fs::remove("help/chain.swf"); }},
      {"the spells movie not a movie", [&] { write("help/spells.swf", "-- not a movie\n"); }},
      {"the chain movie cut inside its first frame",
       [&] {
         std::ifstream in("help/chain.swf", std::ios::binary);
         const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         in.close();
         write("help/chain.swf", bytes.substr(0, bytes.size() / 4));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("help");
    fs::copy(kBin + "/help", "help", fs::copy_options::recursive);
    c.damage();
    swf::clear_library();  // the player keeps the movies it read by name
    for (const char* name : {"flash_1", "flash_2"}) panel->GetWidgetByName(name)->SetIsVisible(false);
    Run("SetupFlashHelp()");
    EXPECT_TRUE(note->GetIsVisible());
    for (const char* name : {"flash_1", "flash_2"}) {
      auto* widget = Find<ui::UIFlashWidget>(panel, name);
      ASSERT_NE(widget, nullptr) << name;
      EXPECT_EQ(widget->player, nullptr) << name;
      EXPECT_FALSE(widget->GetIsVisible()) << name;
    }
    Run("ShutdownFlashHelp()");
  }
  swf::clear_library();
}

TEST_F(ScreenContentTest, InitUILoadsHiddenEveryPanelTheShellLooksUpOnce) {
  Run("OnInitUI()");
  for (const char* name : {"connecting", "trophy_screen", "trophy_popup", "buy_popup", "fashion_studio"}) {
    ui::UIWidget* panel = ui_.GetPanel(name);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_FALSE(panel->GetIsVisible()) << name;
  }
}

// The movie that the story screen plays, read by the engine's movie reader beside the
// program as the game reads it.
TEST(StoryMovieTest, TheMovieBesideTheProgramDecodesEveryFrameAtItsSize) {
  VfwMovieDecoder decoder;
  ASSERT_TRUE(decoder.OpenStream(kBin + "/movies/story.avi"));
  ASSERT_TRUE(decoder.OpenFrames());
  EXPECT_EQ(decoder.Width(), 256);
  EXPECT_EQ(decoder.Height(), 192);
  EXPECT_EQ(decoder.FrameCount(), 40);
  EXPECT_EQ(decoder.SampleToTime(10), 1000) << "ten frames a second";
  for (int32_t frame = 0; frame < decoder.FrameCount(); ++frame) {
    ASSERT_TRUE(decoder.DrawFrame(frame)) << frame;
    // Rows bottom-up, bytes B, G, R: the flower's yellow heart at the centre of every frame
    // (the petals drift behind it), and the dusk sky's violet at the top-left corner of the
    // first, where no petal is yet.
    const uint8_t* bits = decoder.FrameBits();
    const auto pixel = [&](int x, int y) { return bits + (size_t(191 - y) * 256 + size_t(x)) * 4; };
    const uint8_t* heart = pixel(128, 86);
    EXPECT_GT(heart[2], 200) << frame;
    EXPECT_GT(heart[1], 170) << frame;
    EXPECT_LT(heart[0], 120) << frame;
    if (frame == 0) {
      const uint8_t* sky = pixel(2, 2);
      EXPECT_LT(sky[1], 80);
      EXPECT_GT(sky[0], sky[1]);
    }
  }
  decoder.Close();
}

}  // namespace
