// The end-of-level summary: the seven results counted up one after the other with their
// pauses and sound, ForceComplete, the time bonus, the best score kept in the profile and
// a save that fails leaving the old profile file whole, level slots that have no record,
// and the online highscore rows from a score server on 127.0.0.1 that the test starts,
// including replies that come too late to be shown.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/GameRMS.h"
#include "engine/app/WebRequest.h"
#include "engine/core/ConfigFile.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivGoal.h"
#include "game/board/KivScore.h"
#include "game/board/KivSummary.h"
#include "game/board/LevelInfo.h"
#include "game/shell/KivVars.h"
#include "platform/win32/MessageQueue.h"
#include "tests/app/AppTestSupport.h"
#include "tests/board/BoardTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnv.h"

namespace boardtest {
namespace {

// Builds the Lua text of a panel file holding every widget the summary writes to: the value
// widgets, the title, player, button and online note, and kRowCount highscore rows of three
// widgets each. All sit at the origin because these tests check only texts, colours and activity,
// not layout.
std::string SummaryPanel() {
  std::string children;
  auto add = [&children](const std::string& name) {
    children += "  { Name = '" + name + "', Type = 'Widget', Pos = { 0, 0 }, Size = { 0.1, 0.05 } },\n";
  };
  for (const char* name : KivSummary::kValueWidgets) add(name);
  for (const char* name : {"summary_txt", "summary_player", "summary_btn", KivSummary::kOnlineNote}) add(name);
  // Rows are numbered from 1, so the names run from highscore_1 to highscore_<kRowCount>, the same
  // names Row(row, prefix) builds below.
  for (int row = 1; row <= KivSummary::kRowCount; ++row) {
    for (const char* prefix : {"highscore_", "hometown_", "highscore_val_"}) add(prefix + std::to_string(row));
  }
  return "Panel = { Name = 'summary', Type = 'Widget', Pos = { 0, 0 }, Size = { 1, 1 }, Children = {\n" + children +
         "} }\n";
}

// Each test gets the summary panel, two goals and three levels loaded into LevelInfo, and a time
// bonus of 100 points per percent of time left.
class SummaryTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The summary singleton is shut down before the panel is added, so state left by an earlier
    // test does not carry into this one.
    KivSummary::Shutdown();
    testenv::WriteFile("ui/summary.ui", SummaryPanel());
    panel_ = ui::GetUIMan().AddPanel("ui/summary.ui");
    ASSERT_NE(panel_, nullptr);
    // The 'clock' goal is a TIME goal with Count 100. PlayLevel sets its progress to 55, which the
    // summary reports as 45% time left.
    testenv::WriteFile("summary_goals.lua",
                       "Goals = { { GoalName = 'tiles', Type = 'CLEAR_TILE' },\n"
                       "          { GoalName = 'clock', Type = 'TIME', Count = 100 } }\n");
    // The tests read level 'third' (Index 3) from profile slot 2 and see it sent as LevelID=2.
    // 'none' (Index 0) and 'beyond' (Index 2001) have no slot, which
    // LevelsWithoutASlotReadAndStoreNothing and ALevelWithoutASlotSendsNothing rely on.
    testenv::WriteFile("summary_levels.lua",
                       "Levels = {\n"
                       "  { Index = 3, LevelName = 'third', Layout = 'level.lua', Goal1 = 'tiles', Failure = 'clock',\n"
                       "    country = 'NORWAY', city = 'OSLO' },\n"
                       "  { Index = 0, LevelName = 'none', Layout = 'level.lua', Goal1 = 'tiles', Failure = 'clock' },\n"
                       "  { Index = 2001, LevelName = 'beyond', Layout = 'level.lua', Goal1 = 'tiles', Failure = 'clock' } }\n");
    LevelInfo::Instance().LoadGoals("summary_goals.lua");
    LevelInfo::Instance().LoadLevels("summary_levels.lua");
    // With 100 points per percent, 45% left gives a bonus of 45 × 100 = 4500.
    KivScore::Instance().SetValue(KivScore::kTimeBonusPerPercent, 100);
  }
  void TearDown() override {
    KivSummary::Shutdown();
    LevelInfo::Shutdown();
    BoardTest::TearDown();
  }
  // The level's board with 1000 points, 7 gold and 45% of its time left.
  void PlayLevel(const std::string& name = "third") {
    testenv::WriteFile("level.lua", WellFile(2));
    // A new KivWell replaces board_, so a second PlayLevel in the same test starts again from zero
    // score and gold.
    board_ = std::make_unique<KivWell>(nullptr, *timer_);
    board_->Load("level.lua", LevelInfo::Instance().FindLevel(name));
    board_->AdjustCounter(1000);
    board_->AddGold(7);
    ASSERT_NE(board_->GetFailGoal(), nullptr);
    // Progress 55 of the TIME goal's Count 100 leaves 100 − 55 = 45 percent of the time.
    board_->GetFailGoal()->progress = 55.0f;
    // The summary needs a board and must be enabled before Start.
    // StartDoesNothingWithoutABoardOrWhileDisabled checks that Start does nothing otherwise.
    summary().SetBoard(board_.get());
    summary().Enable(true);
  }
  KivSummary& summary() { return KivSummary::Instance(); }
  std::string Text(const std::string& widget) { return panel_->GetWidgetByName(widget)->GetText(); }
  // Drives the summary directly with a fixed step, 0.02 s by default, so 50 ticks are one second
  // of summary time.
  void Ticks(int count, float dt = 0.02f) {
    for (int i = 0; i < count; ++i) summary().Tick(dt);
  }
  ui::UIWidget* Button() { return panel_->GetWidgetByName("summary_btn"); }

  ui::UIWidget* panel_ = nullptr;
};

TEST_F(SummaryTest, TheResultsCountUpOneAfterTheOtherWithTheirPausesAndSound) {
  PlayLevel();
  // Start(false) ends a lost level. Every value is computed at once and the board's score is
  // raised to the final score, while the panel still shows zeros for the count to come.
  summary().Start(false);
  EXPECT_EQ(summary().GetValue(KivSummary::kRawScore), 1000);
  EXPECT_EQ(summary().GetValue(KivSummary::kTimeLeft), 45);
  EXPECT_EQ(summary().GetValue(KivSummary::kTimeBonus), 4500);
  // Worked: raw 1000 plus bonus 4500 gives a final score of 5500.
  EXPECT_EQ(summary().GetValue(KivSummary::kFinalScore), 5500) << "the bonus is added first";
  EXPECT_EQ(board_->GetScore(), 5500);
  EXPECT_EQ(summary().GetValue(KivSummary::kCoins), 7);
  EXPECT_EQ(Text("time_left"), "0%");
  EXPECT_EQ(Text("raw_score_val"), "0");
  // The continue button stays greyed and inactive until the count is complete.
  EXPECT_EQ(Button()->color, KivSummary::kGreyedColour);
  EXPECT_FALSE(Button()->GetIsActive());
  EXPECT_EQ(Text("summary_player"), "Anna");

  // 74 ticks × 0.02 s = 1.48 s, still short of the first value.
  Ticks(74);  // the first second, then the pause before the first value
  EXPECT_EQ(summary().GetStep(), 0);
  EXPECT_EQ(Played("score_countup"), 0u);
  Ticks(100);  // tokens (none) and coins (7) counted
  EXPECT_EQ(Text("coins_collected_val"), "7");
  EXPECT_GE(summary().GetStep(), 2);
  // The raw score takes up to 200 more ticks, and its count-up plays the sound.
  Ticks(200);
  EXPECT_EQ(Text("raw_score_val"), "1,000");
  EXPECT_GE(Played("score_countup"), 1u);
  // 600 more ticks are enough for the remaining time, bonus, final and best rows.
  Ticks(600);
  EXPECT_TRUE(summary().IsComplete());
  EXPECT_EQ(Text("time_left"), "45%");
  EXPECT_EQ(Text("time_bonus_val"), "4,500");
  EXPECT_EQ(Text("final_score_val"), "5,500");
  EXPECT_EQ(Text("best_score_val"), "5,500");
  // Once the count is complete, the button loses its greyed colour and becomes active.
  EXPECT_EQ(Button()->color, 0xFFFFFFFFu);
  EXPECT_TRUE(Button()->GetIsActive());
}

TEST_F(SummaryTest, ForceCompleteShowsEveryRemainingValueAtOnce) {
  PlayLevel();
  summary().Start(true);
  Ticks(80);
  // One tick after ForceComplete the count is not yet done. Each later tick shows one of the
  // values still to come, so eight more ticks finish it.
  summary().ForceComplete();
  Ticks(1);
  EXPECT_FALSE(summary().IsComplete());
  Ticks(8);  // one value per tick, no pauses
  EXPECT_TRUE(summary().IsComplete());
  EXPECT_TRUE(Button()->GetIsActive());
  EXPECT_EQ(Text("final_score_val"), "5,500");
  EXPECT_EQ(Text("time_left"), "45%");
}

TEST_F(SummaryTest, AStoredBestAboveTheFinalScoreIsKeptAndAWinClearsTheLevel) {
  // A stored best of 9000 is above this play's 5500, so it is shown and kept, while the won level
  // is still marked cleared.
  rms_->SetScore(2, 9000);
  PlayLevel();
  summary().Start(true);
  summary().ForceComplete();
  Ticks(10);
  EXPECT_EQ(Text("best_score_val"), "9,000");
  EXPECT_EQ(rms_->GetScore(2), 9000);
  EXPECT_TRUE(rms_->IsCleared(2));

  // With a lower stored best, Start alone writes 5500 into slot 2 before any tick.
  rms_->SetScore(2, 100);
  PlayLevel();
  summary().Start(false);
  EXPECT_EQ(summary().GetValue(KivSummary::kBestScore), 5500);
  EXPECT_EQ(rms_->GetScore(2), 5500);
  // The profile was saved: a fresh store reads the best score back.
  GameRMS reread("board_test.rms");
  reread.Load();
  EXPECT_EQ(reread.GetScore(2), 5500);
}

TEST_F(SummaryTest, ASaveThatCannotBeWrittenLeavesTheOldProfileFileWhole) {
  // A first save creates the profile file whose bytes must survive the failed save.
  ASSERT_TRUE(rms_->Save());
  const std::string before = testenv::ReadFile("board_test.rms");
  ASSERT_FALSE(before.empty());
  // The temporary file cannot be made: a folder stands in its place.
  std::filesystem::create_directory("board_test.rms.tmp");
  // Start still raises the best score in memory. Only the write to disk fails.
  PlayLevel();
  summary().Start(true);
  EXPECT_EQ(testenv::ReadFile("board_test.rms"), before);
  EXPECT_EQ(rms_->GetScore(2), 5500) << "kept in memory for the next save";
  // The folder is removed so that later saves can use the temporary name again.
  std::filesystem::remove("board_test.rms.tmp");
}

TEST_F(SummaryTest, LevelsWithoutASlotReadAndStoreNothing) {
  // For both slotless levels the best shown is just this play's 5500, nothing is waited for, and
  // every slot from 0 to kLevelCount − 1 stays 0.
  for (const char* level : {"none", "beyond"}) {
    PlayLevel(level);
    summary().Start(true);
    EXPECT_EQ(summary().GetValue(KivSummary::kBestScore), 5500) << level;
    EXPECT_FALSE(summary().IsWaiting()) << level;
    for (int slot = 0; slot < GameRMS::kLevelCount; ++slot) ASSERT_EQ(rms_->GetScore(slot), 0) << level;
  }
}

TEST_F(SummaryTest, APanelRebuiltFromItsFileShowsWhatTheSummaryHadShown) {
  PlayLevel();
  summary().Start(true);
  // The coins counted, the raw score on its way.
  for (int i = 0; i < 400 && !(summary().GetStep() == 2 && Text("raw_score_val") != "0"); ++i) Ticks(1);
  ASSERT_EQ(summary().GetStep(), 2);
  std::vector<std::pair<std::string, std::string>> shown;
  // Records each child's name and text in panel order, so two snapshots match only if every widget
  // shows the same text.
  auto collect = [this](std::vector<std::pair<std::string, std::string>>& texts) {
    texts.clear();
    for (ui::UIWidget* widget : panel_->GetChildren()) texts.emplace_back(widget->GetName(), widget->GetText());
  };
  collect(shown);
  ASSERT_EQ(Text("coins_collected_val"), "7");
  ASSERT_EQ(Text("summary_player"), "Anna");

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // RefreshActive rebuilds the active panel from its file, so panel_ is fetched again by its
    // name.
    ui::GetUIMan().RefreshActive();
    panel_ = ui::GetUIMan().GetPanel(KivSummary::kPanel);
    ASSERT_NE(panel_, nullptr);
    EXPECT_EQ(Text("summary_player"), "") << "the file's";
    // A tick of zero time writes the summary's state into the fresh widgets without moving the
    // count on.
    Ticks(1, 0.0f);
    std::vector<std::pair<std::string, std::string>> again;
    collect(again);
    EXPECT_EQ(again, shown);
    EXPECT_EQ(Button()->color, summary().IsComplete() ? 0xFFFFFFFFu : KivSummary::kGreyedColour);
    EXPECT_EQ(Button()->GetIsActive(), summary().IsComplete());
    // Counted to the end, then rebuilt once more.
    Ticks(800);
    ASSERT_TRUE(summary().IsComplete());
    EXPECT_EQ(Text("final_score_val"), "5,500");
    // The next round compares its rebuild against this snapshot of the completed panel.
    collect(shown);
  }
}

// Start with the summary disabled, or with no board, leaves the step at kStepDone and stores no
// best score.
TEST_F(SummaryTest, StartDoesNothingWithoutABoardOrWhileDisabled) {
  PlayLevel();
  summary().Enable(false);
  summary().Start(true);
  EXPECT_EQ(summary().GetStep(), KivSummary::kStepDone);
  summary().Enable(true);
  summary().SetBoard(nullptr);
  summary().Start(true);
  EXPECT_EQ(summary().GetStep(), KivSummary::kStepDone);
  EXPECT_EQ(rms_->GetScore(2), 0);
}

// --- The heading and the rows as the game lays them out ---

// The summary's panel with the heading, and each value beside its caption, the rows 0.05
// apart from 0.2 down.
std::string LaidOutSummaryPanel() {
  // The result heading sits at the top and the title below it. Each value's caption is at x 0.05
  // and the value at x 0.3, both at y = 0.2 + 0.05·i, so row 3 is at y 0.35.
  std::string children;
  auto add = [&children](const std::string& name, float x, float y) {
    children += "  { Name = '" + name + "', Type = 'Widget', Pos = { " + std::to_string(x) + ", " +
                std::to_string(y) + " }, Size = { 0.1, 0.04 } },\n";
  };
  add(KivSummary::kResultWidget, 0.0f, 0.0f);
  add("summary_txt", 0.0f, 0.05f);
  for (int i = 0; i < KivSummary::kValueCount; ++i) {
    // A caption's name is its value widget's name followed by kLabelSuffix.
    add(std::string(KivSummary::kValueWidgets[i]) + KivSummary::kLabelSuffix, 0.05f, 0.2f + 0.05f * float(i));
    add(KivSummary::kValueWidgets[i], 0.3f, 0.2f + 0.05f * float(i));
  }
  return "Panel = { Name = 'summary', Type = 'Widget', Pos = { 0, 0 }, Size = { 1, 1 }, Children = {\n" + children +
         "} }\n";
}

class SummaryRowsTest : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    // Both panel files name their panel 'summary', so the plain panel is dropped before the
    // laid-out one is added.
    ASSERT_TRUE(ui::GetUIMan().DropPanel(panel_, true));
    testenv::WriteFile("ui/summary_rows.ui", LaidOutSummaryPanel());
    panel_ = ui::GetUIMan().AddPanel("ui/summary_rows.ui");
    ASSERT_NE(panel_, nullptr);
    // A level of another town, without a clock.
    testenv::WriteFile("untimed_levels.lua",
                       "Levels = { { Index = 4, LevelName = 'untimed', Layout = 'level.lua', Goal1 = 'tiles',\n"
                       "             country = 'NORWAY', city = 'BERGEN' } }\n");
    // These levels are added to the fixture's levels: PlayLevel("third") still works after
    // PlayUntimed in the same test.
    LevelInfo::Instance().LoadLevels("untimed_levels.lua");
  }
  void PlayUntimed() {
    testenv::WriteFile("level.lua", WellFile(2));
    board_ = std::make_unique<KivWell>(nullptr, *timer_);
    board_->Load("level.lua", LevelInfo::Instance().FindLevel("untimed"));
    board_->AdjustCounter(1000);
    // The untimed level names no Failure goal, so its board has no fail goal and therefore no
    // clock.
    ASSERT_EQ(board_->GetFailGoal(), nullptr);
    summary().SetBoard(board_.get());
    summary().Enable(true);
  }
  ui::UIWidget* Widget(const std::string& name) { return panel_->GetWidgetByName(name); }
  // The row a value stands in, by its place from the top.
  int RowOf(const std::string& value) {
    // Turns a position back into a row: y 0.35 gives (0.35 − 0.2) / 0.05 = 3. lround absorbs float
    // error in the stored position.
    return int(std::lround((Widget(value)->GetPosition().y - 0.2f) / 0.05f));
  }
  // A row counts as shown when the value and its caption are both visible and the caption has been
  // moved to the value's height.
  bool RowShown(const std::string& value) {
    return Widget(value)->GetIsVisible() && Widget(value + KivSummary::kLabelSuffix)->GetIsVisible() &&
           Widget(value + KivSummary::kLabelSuffix)->GetPosition().y == Widget(value)->GetPosition().y;
  }
};

TEST_F(SummaryRowsTest, TheHeadingSaysWhetherTheLevelWasWonOrLostAndTheTitleNamesItsTown) {
  PlayLevel();
  // A lost Start heads the panel with the lost text, and the title names the level's city.
  summary().Start(false);
  EXPECT_EQ(Text(KivSummary::kResultWidget), KivSummary::kLostText);
  const std::string oslo = Text("summary_txt");
  EXPECT_NE(oslo.find("OSLO"), std::string::npos) << oslo;
  summary().ForceComplete();
  Ticks(10);
  EXPECT_EQ(Text(KivSummary::kResultWidget), KivSummary::kLostText) << "to the end";
  // A later won Start replaces the heading, and a panel rebuilt from its file gets it back on the
  // next tick.
  summary().Start(true);
  EXPECT_EQ(Text(KivSummary::kResultWidget), KivSummary::kWonText);
  // The heading comes back in a panel rebuilt from its file.
  ui::GetUIMan().RefreshActive();
  panel_ = ui::GetUIMan().GetPanel(KivSummary::kPanel);
  ASSERT_NE(panel_, nullptr);
  Ticks(1, 0.0f);
  EXPECT_EQ(Text(KivSummary::kResultWidget), KivSummary::kWonText);

  // The untimed level's city appears in the title, so this title must differ from the timed one.
  PlayUntimed();
  summary().Start(true);
  const std::string bergen = Text("summary_txt");
  EXPECT_NE(bergen.find("BERGEN"), std::string::npos) << bergen;
  EXPECT_NE(bergen, oslo);
}

TEST_F(SummaryRowsTest, ALevelWithoutAClockHasNoTimeRowsAndTheRowsBelowCloseUp) {
  PlayUntimed();
  summary().Start(true);
  EXPECT_FALSE(summary().ShowsTime());
  for (const char* value : {"time_left", "time_bonus_val"}) {
    EXPECT_FALSE(Widget(value)->GetIsVisible()) << value;
    EXPECT_FALSE(Widget(std::string(value) + KivSummary::kLabelSuffix)->GetIsVisible()) << value;
  }
  const std::vector<std::string> rows = {"tokens_collected_val", "coins_collected_val", "raw_score_val",
                                         "final_score_val", "best_score_val"};
  // With the two time rows hidden, the five rows below move up to fill rows 0 to 4 without gaps.
  for (size_t row = 0; row < rows.size(); ++row) {
    EXPECT_TRUE(RowShown(rows[row])) << rows[row];
    EXPECT_EQ(RowOf(rows[row]), int(row)) << rows[row];
  }
  // No time to count: after the raw score the count goes on with the final score, which
  // is the raw score.
  for (int i = 0; i < 1000 && summary().GetStep() <= KivSummary::kRawScore; ++i) Ticks(1);
  EXPECT_EQ(summary().GetStep(), KivSummary::kFinalScore);
  Ticks(600);
  EXPECT_TRUE(summary().IsComplete());
  // With no clock the bonus is 0, so the final and best scores both equal the raw 1000.
  EXPECT_EQ(summary().GetValue(KivSummary::kTimeBonus), 0);
  EXPECT_EQ(Text("final_score_val"), "1,000");
  EXPECT_EQ(Text("best_score_val"), "1,000");

  // A level with a clock shows them again, each row in its own place.
  PlayLevel();
  summary().Start(true);
  EXPECT_TRUE(summary().ShowsTime());
  // After a timed Start all kValueCount rows are visible again, row i in place i.
  for (int i = 0; i < KivSummary::kValueCount; ++i) {
    EXPECT_TRUE(RowShown(KivSummary::kValueWidgets[i])) << KivSummary::kValueWidgets[i];
    EXPECT_EQ(RowOf(KivSummary::kValueWidgets[i]), i) << KivSummary::kValueWidgets[i];
  }
  summary().ForceComplete();
  Ticks(10);
  EXPECT_EQ(Text("time_left"), "45%");
}

// --- Against the loopback score server ---

LoopbackServer::Reply Ok(const std::string& body) {
  // A minimal HTTP/1.0 success reply with a plain-text body.
  return {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body};
}

// The test application runs onFrame at the start of each frame.
using SummaryApp = apptest::TestApp;

// Runs the summary inside a test application with a real window and the profile store, so Start
// can send its requests and keep running frames while it waits for the replies.
class SummaryServerTest : public SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    // The message queue is reset at both setup and teardown, so messages left by another test do
    // not reach this window.
    plat::MessageQueue::Instance().Reset();
    folder_ = testenv::MakeTempDir("summary");
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The window class name includes the test's name, so each test registers a class of its own.
    const std::string className = std::string("Pellavo ") + info->name();
    app_ = std::make_unique<SummaryApp>(className, folder_);
    ASSERT_TRUE(app_->CreateAppWindow(className, 800, 600));
    // The profile store passes from the fixture's rms_ to the application, and KivVars is pointed
    // at the same store.
    app_->rms = rms_.release();
    rms_.reset();
    KivVars::Instance().store = app_->rms;
    KivVars::Instance().SetUserID(0);
    SetApplication(app_.get());
  }
  void TearDown() override {
    // The config and the application are let go before the summary is shut down and the
    // application destroyed.
    config::ConfigFile::Instance().Shutdown();
    SetApplication(nullptr);
    KivSummary::Shutdown();
    KivVars::Instance().store = nullptr;
    app_.reset();
    SummaryTest::TearDown();
    plat::MessageQueue::Instance().Reset();
  }
  void UseServer(const LoopbackServer& server) {
    ASSERT_TRUE(server.Ok());
    const std::string settings = folder_ + "/kv.lua";
    ASSERT_TRUE(testenv::WriteFile(settings, "Config = { ScoreServer = \"http://127.0.0.1:" +
                                                 std::to_string(server.Port()) + "\" }\n"));
    config::ConfigFile::Instance().Load(settings);
  }
  GameRMS* profiles() { return app_->rms; }
  std::string Row(int row, const char* prefix) { return Text(prefix + std::to_string(row)); }

  std::string folder_;
  std::unique_ptr<SummaryApp> app_;
};

TEST_F(SummaryServerTest, TheRowsAreFilledFromTheReply) {
  LoopbackServer server(
      [](const std::string& head) {
        if (head.find("Action=create_user") != std::string::npos) return Ok("4711");
        // The reply holds name@town@score triples joined by '@'. The third entry's score of 0
        // leaves row 3 empty.
        return Ok("Anna@oslo@12000@Bo@rome@900@Cy@lima@0");
      },
      4);
  UseServer(server);
  PlayLevel();
  summary().Start(true);
  EXPECT_FALSE(summary().IsWaiting());
  EXPECT_EQ(Row(1, "highscore_"), "Anna");
  EXPECT_EQ(Text(KivSummary::kOnlineNote), "") << "online, nothing to say";
  EXPECT_EQ(Row(1, "hometown_"), "oslo");
  EXPECT_EQ(Row(1, "highscore_val_"), "12,000");
  EXPECT_EQ(Row(2, "highscore_"), "Bo");
  EXPECT_EQ(Row(3, "highscore_"), "") << "a row without a score stays empty";
  EXPECT_EQ(Row(5, "highscore_val_"), "");
  EXPECT_EQ(summary().GetEntries()[1].score, 900);
  // Two requests reach the server. The second adds this play's final score of 5500 under level id
  // 2.
  const auto heads = server.Heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_NE(heads[1].find("Action=add_score"), std::string::npos);
  EXPECT_NE(heads[1].find("LevelID=2&"), std::string::npos) << heads[1];
  EXPECT_NE(heads[1].find("Score=5500&"), std::string::npos) << heads[1];
}

TEST_F(SummaryServerTest, WithoutAScoreServerTheOnlineHalfSaysOffline) {
  // An error reply counts as offline: the note shows the offline text and the rows stay empty.
  LoopbackServer server([](const std::string&) { return Ok("@@Error@@"); }, 4);
  UseServer(server);
  PlayLevel();
  summary().Start(true);
  EXPECT_FALSE(summary().IsWaiting());
  EXPECT_EQ(Text(KivSummary::kOnlineNote), KivSummary::kOfflineText);
  EXPECT_EQ(Row(1, "highscore_"), "");
  // The next level's summary starts without the note, and fills its rows.
  LoopbackServer answering(
      [](const std::string& head) {
        if (head.find("Action=create_user") != std::string::npos) return Ok("4711");
        return Ok("Anna@oslo@12000");
      },
      4);
  UseServer(answering);
  // A second Start with no new PlayLevel talks to the new server, clears the note and fills row 1.
  summary().Start(true);
  EXPECT_EQ(Text(KivSummary::kOnlineNote), "");
  EXPECT_EQ(Row(1, "highscore_"), "Anna");
}

TEST_F(SummaryServerTest, ALevelWithoutASlotSendsNothing) {
  LoopbackServer server([](const std::string&) { return Ok("4711"); }, 4);
  UseServer(server);
  PlayLevel("beyond");
  summary().Start(true);
  // The slotless level sends no request at all, not even the user request.
  EXPECT_TRUE(server.Heads().empty());
}

TEST_F(SummaryServerTest, CleanupCutsASlowReplyWhileFramesKeepRunning) {
  ReplyGate never;  // the scores never come: the server keeps the request busy until it is cut
  LoopbackServer server(
      [never](const std::string& head) {
        if (head.find("Action=create_user") != std::string::npos) return Ok("4711");
        LoopbackServer::Reply scores = Ok("Anna@oslo@12000");
        scores.gate = never;
        return scores;
      },
      4);
  UseServer(server);
  PlayLevel();
  int frames = 0;
  // onFrame runs inside Start's wait. On frame 20 Cleanup cuts the request, which ends the wait
  // with the rows left empty and no request running.
  app_->onFrame = [&] {
    if (++frames == 20) summary().Cleanup();
  };
  summary().Start(true);
  app_->onFrame = nullptr;
  EXPECT_GE(frames, 20);
  EXPECT_FALSE(summary().IsWaiting());
  EXPECT_EQ(Row(1, "highscore_"), "");
  EXPECT_FALSE(web::WebRequest::Instance().IsRunning());
  // The level goes on: the summary counts up as before.
  summary().ForceComplete();
  Ticks(10);
  EXPECT_TRUE(summary().IsComplete());
}

TEST_F(SummaryServerTest, AReplyAfterTheLevelWasLeftFillsNothing) {
  ReplyGate left;  // the scores come once the level has been left
  LoopbackServer server(
      [left](const std::string& head) {
        if (head.find("Action=create_user") != std::string::npos) return Ok("4711");
        LoopbackServer::Reply scores = Ok("Anna@oslo@12000");
        scores.gate = left;
        return scores;
      },
      4);
  UseServer(server);
  PlayLevel();
  int frames = 0;
  app_->onFrame = [&] {
    // Leaving the level disables the summary.
    if (++frames == 3) {
      summary().Enable(false);
      left.Open();
    }
  };
  summary().Start(true);
  app_->onFrame = nullptr;
  EXPECT_GE(frames, 3);
  EXPECT_EQ(Row(1, "highscore_"), "");
  EXPECT_EQ(summary().GetEntries()[0].score, 0);
}

}  // namespace
}  // namespace boardtest
