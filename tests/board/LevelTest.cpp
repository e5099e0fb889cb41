// Levels: the goal, level and score tables, the goals and generators a level makes, the
// board's kind and colour choices, hints, the no-move test, the reshuffle and the refill.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/UIProgress.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivGameHud.h"
#include "game/board/KivGoal.h"
#include "game/board/KivReshuffle.h"
#include "game/board/KivScore.h"
#include "game/board/KivWellSFX.h"
#include "game/board/LevelInfo.h"
#include "game/shell/KivDresses.h"
#include "game/shell/KivHana.h"
#include "game/shell/KivVars.h"
#include "tests/board/BoardTestSupport.h"
#include "tests/core/LogCapture.h"
#include "tests/support/TestEnv.h"

namespace boardtest {
namespace {

// --- Tables ---

class LevelTableTest : public BoardTest {
 protected:
  // Shuts the level tables down after each test, so every test that loads them starts from its own
  // goal and level files only.
  void TearDown() override {
    LevelInfo::Shutdown();
    BoardTest::TearDown();
  }
};

// The goal rows cover a row with no GoalName, a good row, a second row whose name differs from it
// only in case, and a bare string. The level rows cover a nameless row, a named one and a
// case-only duplicate. The first level names a Failure goal that the goal table lacks, and it
// still loads.
TEST_F(LevelTableTest, NamelessRowsAreDroppedAndTheFirstOfTwoNamesIsKept) {
  testenv::WriteFile("goals.lua",
                     "Goals = {\n"
                     "  { Type = 'BIGSET', Count = 4 },\n"
                     "  { GoalName = 'big', Type = 'BIGSET', Count = 4, Quality = 6, Icon = 'i.png', Info = 'x' },\n"
                     "  { GoalName = 'BIG', Type = 'MOVES', Count = 9 },\n"
                     "  'not a row',\n"
                     "}\n");
  testenv::WriteFile("levels.lua",
                     "Levels = {\n"
                     "  { Index = 4, Layout = 'nameless.lua' },\n"
                     "  { Index = 1, LevelName = 'one', Layout = 'a.lua', Goal1 = 'big', Failure = 'clock',\n"
                     "    flower_1 = 5, flower_24 = 7, token_zen = 3, token_stone = 2, GenMode = 'auto', GenSpeed = 0.5 },\n"
                     "  { Index = 2, LevelName = 'ONE', Layout = 'b.lua' },\n"
                     "}\n");
  LevelInfo& info = LevelInfo::Instance();
  info.LoadGoals("goals.lua");
  info.LoadLevels("levels.lua");

  // One goal remains: the nameless row and the string are dropped, and 'BIG' collides with 'big'
  // because names are compared without regard to case.
  ASSERT_EQ(info.GoalCount(), 1u);
  // Looking the goal up as "Big" shows that lookup ignores case too.
  const GoalData* goal = info.FindGoal("Big");
  ASSERT_NE(goal, nullptr);
  // The kind is still BIGSET, not the second row's MOVES, so the first row with a name is the one
  // kept.
  EXPECT_EQ(goal->kindName, "BIGSET");
  EXPECT_EQ(goal->quality, 6);
  // A goal row with no Color field leaves the colour name empty.
  EXPECT_EQ(goal->colourName, "");

  ASSERT_EQ(info.LevelCount(), 1u);
  const LevelData* level = info.FindLevel("one");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->layout, "a.lua");
  // flower_N fills colour weight N−1: flower_1 goes to slot 0 and flower_24 to slot 23.
  EXPECT_EQ(level->colourWeights[0], 5);
  EXPECT_EQ(level->colourWeights[23], 7);
  EXPECT_EQ(level->kindWeights[kKindZen], 3);
  EXPECT_EQ(level->kindWeights[kKindStone], 2);
  // The row sets neither border nor music, so these are the loader's defaults.
  EXPECT_EQ(level->border, "wall");
  EXPECT_EQ(level->music, "main");
  EXPECT_FLOAT_EQ(level->genSpeed, 0.5f);
  EXPECT_EQ(info.FindLevel("nameless"), nullptr);
}

// bad.lua is cut off mid-table and missing.lua does not exist; both loads must leave their tables
// at zero rows rather than half-filled.
TEST_F(LevelTableTest, BrokenFilesLeaveTheTablesEmpty) {
  testenv::WriteFile("bad.lua", "Levels = {{ LevelName = 'x' ");
  LevelInfo& info = LevelInfo::Instance();
  LogCapture log;
  info.LoadGoals("missing.lua");
  info.LoadLevels("bad.lua");
  EXPECT_EQ(info.GoalCount(), 0u);
  EXPECT_EQ(info.LevelCount(), 0u);

  // Each error line names its reader as its source.
  KivScore::Instance().SetValue(0, 7);
  KivScore::Instance().LoadFrom("bad.lua");
  EXPECT_EQ(KivScore::Instance().GetValue(0), 7);
  struct Case {
    const char* source;
    const char* text;
  };
  // Each case pairs the source tag the log line must carry with the exact message text that Find
  // searches for.
  for (const Case& c : {Case{"kiv_leveldata(", "Unable to load goal data from file missing.lua!"},
                        Case{"kiv_leveldata(", "Unable to load Level data from file bad.lua!"},
                        Case{"kiv_score(", "Unable to score data from file bad.lua!"}}) {
    const std::string line = log.Find(c.text);
    EXPECT_NE(line.find(c.source), std::string::npos) << c.text << ": " << line;
    // Each of these lines must also be logged at the error level.
    EXPECT_NE(line.find("MSG_ERROR"), std::string::npos) << line;
  }
}

TEST_F(LevelTableTest, ScoreTablesOfFiveRowsAndOfOneRow) {
  KivScore& score = KivScore::Instance();
  testenv::WriteFile("five.lua",
                     "KIV_SCORE_DATA = { {Score=1}, {Score=2}, {Score=3}, {Score=4}, {Score=5} }");
  score.LoadFrom("five.lua");
  EXPECT_EQ(score.GetValue(0), 1);
  EXPECT_EQ(score.GetValue(1), 2);
  EXPECT_EQ(score.GetValue(2), 3);

  // Rows are zeroed before the one-row file loads, so rows 1 and 2 reading zero afterwards shows
  // they were left untouched, not carried over from the five-row table.
  for (int row = 0; row < KivScore::kRows; ++row) score.SetValue(row, 0);
  testenv::WriteFile("one.lua", "KIV_SCORE_DATA = { {Score=9} }");
  score.LoadFrom("one.lua");
  EXPECT_EQ(score.GetValue(0), 9);
  // A file with fewer rows than the table fills only the rows it has.
  EXPECT_EQ(score.GetValue(1), 0);
  EXPECT_EQ(score.GetValue(2), 0);
}

TEST_F(LevelTableTest, GoalKindsByNameAndGeneratorsByMode) {
  struct Case {
    const char* type;
    int32_t kind;
  };
  // Type names are matched without case ("time", "Clear_Set"), and an unknown or empty type falls
  // back to the time goal.
  for (const Case& c : std::vector<Case>{{"time", KivGoal::kTime},
                                         {"BIGSET", KivGoal::kBigSet},
                                         {"clear_block", KivGoal::kClearBlock},
                                         {"Clear_Set", KivGoal::kClearSet},
                                         {"MOVES", KivGoal::kMoves},
                                         {"CLEAR_ALL", KivGoal::kClearAll},
                                         {"CLEAR_TILE", KivGoal::kClearTile},
                                         {"SOMETHING", KivGoal::kTime},
                                         {"", KivGoal::kTime}}) {
    GoalData data;
    data.kindName = c.type;
    std::unique_ptr<KivGoal> goal(KivGoal::FromName(&data, nullptr));
    ASSERT_NE(goal, nullptr) << c.type;
    EXPECT_EQ(goal->kind, c.kind) << c.type;
    // No Color on the goal data means the goal accepts any colour.
    EXPECT_EQ(goal->colour, KivGoal::kAnyColour) << c.type;
  }
  // With no goal data there is no goal at all.
  EXPECT_EQ(KivGoal::FromName(nullptr, nullptr), nullptr);

  // The generator's mode name is also matched without case; the automatic one starts its timer at
  // the given speed, here 0.5.
  std::unique_ptr<BlockGenerator> automatic(LevelInfo::GetGenMode("auto", nullptr, 0.5f));
  ASSERT_NE(automatic, nullptr);
  EXPECT_FALSE(automatic->IsPuzzle());
  EXPECT_FLOAT_EQ(automatic->timer.remaining, 0.5f);
  std::unique_ptr<BlockGenerator> puzzle(LevelInfo::GetGenMode("Puzzle", nullptr, 0.0f));
  ASSERT_NE(puzzle, nullptr);
  EXPECT_TRUE(puzzle->IsPuzzle());
  // Only the two known modes make a generator: an empty or unknown name gives null.
  EXPECT_EQ(LevelInfo::GetGenMode("", nullptr, 1.0f), nullptr);
  EXPECT_EQ(LevelInfo::GetGenMode("random", nullptr, 1.0f), nullptr);
}

// --- Goals on a board ---

// A board loaded with a level record whose goals come from the test's goal table.
class GoalTest : public BoardTest {
 protected:
  void TearDown() override {
    LevelInfo::Shutdown();
    BoardTest::TearDown();
  }
  // The level row passed in must be named 'test', because that is the only row looked up. Both
  // tables are rewritten and reloaded on each call, and the board is built from the board file and
  // that record.
  void LoadLevel(const std::string& goals, const std::string& level, const std::string& well) {
    testenv::WriteFile("goals.lua", "Goals = {\n" + goals + "}\n");
    testenv::WriteFile("levels.lua", "Levels = {\n" + level + "}\n");
    LevelInfo::Instance().LoadGoals("goals.lua");
    LevelInfo::Instance().LoadLevels("levels.lua");
    const LevelData* data = LevelInfo::Instance().FindLevel("test");
    ASSERT_NE(data, nullptr);
    testenv::WriteFile("level.lua", well);
    board_ = std::make_unique<KivWell>(nullptr, *timer_);
    board_->Load("level.lua", data);
  }
};

// The 60-second clock is fed quarter seconds, 241 times, reaching 60.25 so it ends past its limit.
// Each warning is recorded as the whole seconds left, trunc(60 − progress); a warning at progress
// 50.25, for example, would record 9.
TEST_F(GoalTest, TimeWarningsAtThirtyTwentyTenAndEachSecondBelow) {
  LoadLevel("{ GoalName = 'clock', Type = 'TIME', Count = 60 },",
            "{ LevelName = 'test', Layout = 'level.lua', Failure = 'clock', flower_1 = 1 },",
            WellFile(1));
  KivGoal* clock = board_->GetFailGoal();
  ASSERT_NE(clock, nullptr);
  std::vector<int> warned;
  for (int step = 0; step <= 60 * 4; ++step) {
    ClearSounds();
    clock->AddProgress(0.25f);
    if (Played("time_warning") > 0) warned.push_back(static_cast<int>(std::trunc(60.0f - clock->progress)));
  }
  const std::vector<int> expected = {30, 20, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  EXPECT_EQ(warned, expected);
  // Progress at or beyond the count meets the time goal, which is how a failure clock loses the
  // level.
  EXPECT_TRUE(clock->IsMet());
}

// The countdown number flies from the board's middle to the timer bar's point, where the
// time used has brought the bar: the second point is its end, not a size added to the first.
TEST_F(GoalTest, TheCountdownEndsAtTheTimerBarsPoint) {
  // The countdown looks up the widget named timer_bar inside in_game. Here the bar sits at (0.1,
  // 0.4) with size (0.02, 0.2).
  ui::UIWidget* display = Make(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
  display->SetName("in_game");
  Make<ui::UIProgress>(math::Vec2(0.1f, 0.4f), math::Vec2(0.02f, 0.2f), display)->SetName("timer_bar");
  LoadLevel("{ GoalName = 'clock', Type = 'TIME', Count = 60 },",
            "{ LevelName = 'test', Layout = 'level.lua', Failure = 'clock', flower_1 = 1 },",
            WellFile(1));
  KivGoal* clock = board_->GetFailGoal();
  ASSERT_NE(clock, nullptr);
  KivWellSFX* effects = board_->GetKivSFX();
  ASSERT_NE(effects, nullptr);
  const math::Vec2 origin = board_->GetOrigin();
  for (const float used : {29.5f, 50.5f}) {  // 30 seconds left, then 9
    SCOPED_TRACE(used);
    ClearSounds();
    // Adding the difference sets the progress to exactly the used time, whatever earlier passes
    // left.
    clock->AddProgress(used - clock->progress);
    ASSERT_EQ(Played("time_warning"), 1u);
    // The start point is halfway between the board's origin and (1, 1).
    EXPECT_FLOAT_EQ(effects->GetWarningStart().x, (origin.x + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(effects->GetWarningStart().y, (origin.y + 1.0f) * 0.5f);
    // The end's x is 0.1 plus half of the 0.02 width.
    EXPECT_FLOAT_EQ(effects->GetWarningEnd().x, 0.11f) << "the bar's middle";
    // The end's y moves along the bar by the share used: 29.5 s used gives 0.4 + 0.2 × 29.5 / 60 ≈
    // 0.498, and 50.5 s gives ≈ 0.568.
    EXPECT_FLOAT_EQ(effects->GetWarningEnd().y, 0.4f + 0.2f * used / 60.0f) << "the bar's point";
  }
}

// A Count of 1e40 is far beyond int32; after more than a second of play nothing warns, the goal is
// unmet, and the remaining value stays a large positive number.
TEST_F(GoalTest, AClockBeyondTheIntegerRangeTicksWithoutWarningOrOverflow) {
  LoadLevel("{ GoalName = 'clock', Type = 'TIME', Count = 1e40 },",
            "{ LevelName = 'test', Layout = 'level.lua', Failure = 'clock', flower_1 = 1 },",
            WellFile(1));
  KivGoal* clock = board_->GetFailGoal();
  ASSERT_NE(clock, nullptr);
  ClearSounds();
  clock->AddProgress(0.25f);
  clock->AddProgress(1.0f);
  EXPECT_EQ(Played("time_warning"), 0u);
  EXPECT_FALSE(clock->IsMet());
  EXPECT_GT(board_->RemainingFailValue(), 2000000000);
}

// A time goal built without data reads as fully used with nothing left. The zen bar cases fit one
// minus the first value over the second, held at zero, with a full bar when the second is zero: 25
// of 100 gives 0.75, 300 of 100 gives 0.
TEST_F(GoalTest, ATimeGoalOfNoTimeShowsAFullBarAndNoTimeLeft) {
  KivTimeGoal goal(nullptr, nullptr);
  EXPECT_FLOAT_EQ(goal.UsedShare(), 1.0f);
  EXPECT_EQ(goal.RemainingPercent(), 0);
  EXPECT_FLOAT_EQ(KivGameHud::ZenBarValue(5, 0), 1.0f);
  EXPECT_FLOAT_EQ(KivGameHud::ZenBarValue(25, 100), 0.75f);
  EXPECT_FLOAT_EQ(KivGameHud::ZenBarValue(300, 100), 0.0f);
}

// The points fit 1 + (n − 3) / 20, capped at 2: a chain of 13 gives 1.5, 23 reaches the cap, and
// 40 stays there.
TEST_F(GoalTest, TheChainValueGrowsWithTheChainUpToDoubleSize) {
  EXPECT_FLOAT_EQ(KivGameHud::ChainScale(3), 1.0f);
  EXPECT_FLOAT_EQ(KivGameHud::ChainScale(13), 1.5f);
  EXPECT_FLOAT_EQ(KivGameHud::ChainScale(23), 2.0f);
  EXPECT_FLOAT_EQ(KivGameHud::ChainScale(40), 2.0f);
  EXPECT_LT(KivGameHud::ChainScale(2), 1.0f);
}

TEST_F(GoalTest, ChainsCountTowardsTheGoalsByLengthAndColour) {
  // BIGSET with Quality 3 counts only chains longer than three, CLEAR_BLOCK red counts red blocks
  // cleared, and CLEAR_SET counts chains of any kind.
  LoadLevel("{ GoalName = 'big', Type = 'BIGSET', Count = 2, Quality = 3, Color = '' },\n"
            "{ GoalName = 'red', Type = 'CLEAR_BLOCK', Count = 100, Color = 'red' },\n"
            "{ GoalName = 'sets', Type = 'CLEAR_SET', Count = 100 },\n",
            "{ LevelName = 'test', Layout = 'level.lua', Goal1 = 'big', Goal2 = 'red', Goal3 = 'sets',\n"
            "  flower_1 = 1, flower_2 = 1 },",
            WellFile(1));
  const int32_t red = well::FindColor("red");
  // Four blue flowers (longer than 3), then three red, then four red.
  for (int x = 0; x < 4; ++x) Put("flower", x, 0, 3);
  Drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  for (int x = 0; x < 3; ++x) Put("flower", x, 2, red);
  Drag({{0, 2}, {1, 2}, {2, 2}});
  // Only the four-chain was longer than three, so the big-set goal has 1.
  EXPECT_EQ(board_->GetGoal(0)->counter, 1);
  // The three red flowers are counted; the four blue ones are not.
  EXPECT_EQ(board_->GetGoal(1)->counter, 3);
  // Both drags were chains, so two sets.
  EXPECT_EQ(board_->GetGoal(2)->counter, 2);
  EXPECT_FALSE(board_->HasWon());

  // ReportChain feeds a chain of four red straight into the goals, as a drag would: big reaches
  // its count of 2, and red goes from 3 to 7.
  board_->ReportChain(4, red);
  EXPECT_EQ(board_->GetGoal(0)->counter, 2);
  EXPECT_EQ(board_->GetGoal(1)->counter, 7);
  EXPECT_TRUE(board_->GetGoal(0)->IsMet());
}

TEST_F(GoalTest, AllGoalsMetWinsAndTheFailGoalLoses) {
  LoadLevel("{ GoalName = 'tiles', Type = 'CLEAR_TILE' },\n"
            "{ GoalName = 'clock', Type = 'TIME', Count = 2 },\n",
            "{ LevelName = 'test', Layout = 'level.lua', Goal1 = 'tiles', Failure = 'clock', flower_1 = 1 },",
            WellFile(1));
  // The first frame already ends the level as won, so the two-second clock never gets the chance
  // to lose it.
  Frame();
  ASSERT_NE(board_->GetOverlay(), nullptr);
  EXPECT_TRUE(board_->HasWon());
}

TEST_F(GoalTest, TheClockRunsOutUnlessInFreePlay) {
  const std::string goals = "{ GoalName = 'tiles', Type = 'CLEAR_TILE' },\n"
                            "{ GoalName = 'clock', Type = 'TIME', Count = 1 },\n";
  const std::string level =
      "{ LevelName = 'test', Layout = 'level.lua', Goal1 = 'tiles', Failure = 'clock', flower_1 = 1 },";
  // Free play is set before the board is built from the level.
  KivVars::Instance().SetFreeplay(true);
  LoadLevel(goals, level, WellFile(2));
  Frames(100);
  EXPECT_EQ(board_->GetOverlay(), nullptr);
  // In free play the clock's progress stays at zero, so a one-second limit cannot end the level.
  EXPECT_FLOAT_EQ(board_->GetFailGoal()->progress, 0.0f);

  KivVars::Instance().SetFreeplay(false);
  // The tables filled by the first LoadLevel are cleared before the same rows are read again.
  LevelInfo::Shutdown();
  LoadLevel(goals, level, WellFile(2));
  Frames(100);
  ASSERT_NE(board_->GetOverlay(), nullptr);
  EXPECT_FALSE(board_->HasWon());
}

TEST_F(GoalTest, TheAutomaticGeneratorFillsTheTiledCellsWithFlowersOfTheLevel) {
  // flower_3 is the only weighted colour, so by the flower_N to N−1 rule every new flower has
  // colour 2. A GenSpeed of 0 lets the generator fill without waiting.
  LoadLevel("", "{ LevelName = 'test', Layout = 'level.lua', flower_3 = 5, GenMode = 'AUTO', GenSpeed = 0 },",
            WellFile(1));
  ASSERT_NE(board_->GetGenerator(), nullptr);
  Frames(3);
  // The cells are rebuilt after the frames of filling so the tile list and blocks read below are
  // current.
  board_->RebuildCells();
  for (const auto& [x, y] : board_->GetTileList()) {
    const KivBlock* block = board_->GetKivBlock(x, y);
    ASSERT_NE(block, nullptr) << x << "," << y;
    EXPECT_EQ(block->kind, kKindFlower);
    EXPECT_EQ(block->color, 2);
  }
}

TEST_F(GoalTest, APuzzleKeepsTheFlowersOfItsFileAndAnAutomaticLevelDropsThem) {
  // The board file places a flower at (1,1) and an hcut at (2,1).
  const std::string blocks = "{ Type = 'flower', Color = 'flower_1', X = 1, Y = 1, Width = 1, Height = 1 },\n"
                             "{ Type = 'hcut', Color = 'any', X = 2, Y = 1, Width = 1, Height = 1 },\n";
  LoadLevel("", "{ LevelName = 'test', Layout = 'level.lua', flower_1 = 1, GenMode = 'PUZZLE' },",
            WellFile(1, blocks));
  EXPECT_NE(board_->GetKivBlock(1, 1), nullptr);
  EXPECT_NE(board_->GetKivBlock(2, 1), nullptr);
  LevelInfo::Shutdown();
  LoadLevel("", "{ LevelName = 'test', Layout = 'level.lua', flower_1 = 1, GenMode = 'AUTO', GenSpeed = 9 },",
            WellFile(1, blocks));
  // The automatic level removes the file's flower but keeps the hcut.
  EXPECT_EQ(board_->GetKivBlock(1, 1), nullptr);
  EXPECT_NE(board_->GetKivBlock(2, 1), nullptr);
}

// --- The heroine's outfit ---

class OutfitTest : public BoardTest {
 protected:
  // The outfit is destroyed before each test, so it is read again from the items and character
  // files that test writes.
  void SetUp() override {
    BoardTest::SetUp();
    KivDresses::Destroy();
  }
};

// Bow (hair) adds Red +50 and gem +200, coat (dress) adds fireball +30 and blue +25, and the
// skirt's first part is 'plain', not the boots.
TEST_F(OutfitTest, TheWornPiecesRaiseTheWeightsOfTheColoursAndKindsTheyNameWhenALevelLoads) {
  testenv::WriteFile(KivDresses::kItemsFile,
                     "Clothes = {\n"
                     "  { SpriteName = 'bow', Stat1 = 'Red', Prob1 = 50, Stat2 = 'gem', Prob2 = 200 },\n"
                     "  { SpriteName = 'coat', Stat1 = 'fireball', Prob1 = 30, Stat2 = 'blue', Prob2 = 25 },\n"
                     "  { SpriteName = 'boots', Stat1 = 'stone', Prob1 = 40 },\n"
                     "}\n");
  testenv::WriteFile(KivHana::kSetupFile,
                     "Character = {\n"
                     "  { Name = 'hair', Parts = { 'bow' } },\n"
                     "  { Name = 'dress', Parts = { 'coat' } },\n"
                     "  { Name = 'skirt', Parts = { 'plain', 'boots' } },\n"
                     "}\n");
  // Every weight starts at 1, so each Prob reads as a percent on top of that: 50 gives 1.5 and 200
  // gives 3.
  LevelData level;
  level.colourWeights.fill(1);
  level.kindWeights.fill(1);
  testenv::WriteFile("level.lua", WellFile(1));
  board_ = std::make_unique<KivWell>(nullptr, *timer_);
  board_->Load("level.lua", &level);
  // 'Red' in the items file matches the colour named "red", so stat names are matched without
  // case.
  const float red = board_->GetColourWeights().GetWeight(static_cast<uint32_t>(well::FindColor("red")));
  const float blue = board_->GetColourWeights().GetWeight(static_cast<uint32_t>(well::FindColor("blue")));
  const float green = board_->GetColourWeights().GetWeight(static_cast<uint32_t>(well::FindColor("green")));
  EXPECT_FLOAT_EQ(red, 1.5f);
  EXPECT_FLOAT_EQ(blue, 1.25f);
  EXPECT_FLOAT_EQ(green, 1.0f);
  EXPECT_FLOAT_EQ(board_->GetKindWeights().GetWeight(static_cast<uint32_t>(KivBlock::TypeIndex("gem"))), 3.0f);
  // The skirt shows its first piece: the boots' stone is not worn.
  EXPECT_FLOAT_EQ(board_->GetKindWeights().GetWeight(static_cast<uint32_t>(KivBlock::TypeIndex("stone"))), 1.0f);
}

// --- Colours, hints, no moves, reshuffle ---

class GenerationTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    LoadBoard(WellFile(1));
  }
  // Zeroes every flower colour, then gives weight 1 to the listed ones, so only those can be
  // dealt.
  void OnlyColours(const std::vector<int>& colours) {
    for (int c = 0; c < kFlowerColors; ++c) board_->GetColourWeights().SetWeight(static_cast<uint32_t>(c), 0.0f);
    for (int c : colours) board_->GetColourWeights().SetWeight(static_cast<uint32_t>(c), 1.0f);
  }
};

// The diagonal neighbours of (5,5) are (4,4), (6,6), (6,4) and (4,6). Colours 11, 12 and 13 have
// weight but are not neighbours, and 9 is a neighbour without weight, so over 200 draws only 3 and
// 7 appear.
TEST_F(GenerationTest, ANewFlowerTakesTheColourOfOneOfItsDiagonalNeighbours) {
  Put("flower", 4, 4, 3);
  Put("flower", 6, 6, 7);
  Put("flower", 6, 4, 9);  // a colour the level does not deal: no weight, no say
  OnlyColours({3, 7, 11, 12, 13});
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) seen.insert(board_->ChooseColour(5, 5));
  EXPECT_EQ(seen, (std::set<int32_t>{3, 7}));
}

TEST_F(GenerationTest, OneColouredNeighbourGivesAPlainDrawAndOneWeightedColourEnds) {
  Put("flower", 4, 4, 3);
  OnlyColours({3, 5});
  std::set<int32_t> seen;
  // With a single coloured neighbour the draw is over all weighted colours, so both 3 and 5 turn
  // up.
  for (int i = 0; i < 200; ++i) seen.insert(board_->ChooseColour(5, 5));
  EXPECT_EQ(seen, (std::set<int32_t>{3, 5}));

  // The cell's own colour is the only one with weight: the redraws give up.
  OnlyColours({4});
  // This sets the cell's stored colour, which the redraws try to move away from.
  board_->GetBlockInfo(5, 5)->colour = 4;
  EXPECT_EQ(board_->ChooseColour(5, 5), 4);
}

TEST_F(GenerationTest, AHintShakesTheFirstThreeToAllBlocksOfOneGreedyPath) {
  // One row of six green flowers and nothing else that can chain.
  for (int x = 2; x < 8; ++x) Put("flower", x, 5, 1);
  std::set<size_t> lengths;
  // The hint is drawn 60 times to see both its shortest and its longer paths along the row.
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(board_->FindHint(false));
    const auto& hint = board_->GetLastHint();
    lengths.insert(hint.size());
    int32_t x0 = 0;
    int32_t y0 = 0;
    hint.front()->GetCell(x0, y0);
    for (size_t k = 1; k < hint.size(); ++k) {
      int32_t x = 0;
      int32_t y = 0;
      hint[k]->GetCell(x, y);
      // A path never steps back over itself: neighbours each, all different.
      EXPECT_EQ(y, 5);
      int32_t px = 0;
      int32_t py = 0;
      hint[k - 1]->GetCell(px, py);
      EXPECT_EQ(std::abs(x - px), 1);
    }
  }
  // A hint is never shorter than three, the shortest chain.
  EXPECT_EQ(*lengths.begin(), 3u);
  EXPECT_GT(*lengths.rbegin(), 3u);
  // A path can be no longer than the six flowers in the row.
  EXPECT_LE(*lengths.rbegin(), 6u);
  // Finding a hint also asks the board for the jingle sound.
  EXPECT_TRUE(board_->IsSoundRequested(KivWell::kSoundJingle));
}

TEST_F(GenerationTest, WithFewTilesLeftTheHintPrefersAPathOverATileAndShowsItWhole) {
  for (int x = 2; x < 8; ++x) Put("flower", x, 2, 1);
  for (int x = 2; x < 7; ++x) Put("flower", x, 8, 2);
  // A tile value of 2 at (6,8) marks the one unturned tile, under the last colour-2 flower.
  // CountTiles recounts so the unturned total reads 1.
  board_->SetTileValue(6, 8, 2);
  board_->CountTiles();
  ASSERT_EQ(board_->GetUnturnedTiles(), 1);
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(board_->FindHint(false));
    const auto& hint = board_->GetLastHint();
    bool coversTile = false;
    for (const KivBlock* block : hint) {
      // The longer green row is never chosen: every hint stays on the colour-2 row that covers the
      // tile.
      EXPECT_EQ(block->color, 2);
      int32_t x = 0;
      int32_t y = 0;
      block->GetCell(x, y);
      coversTile = coversTile || board_->GetTileValue(x, y) > 1;
    }
    EXPECT_TRUE(coversTile);
  }
}

TEST_F(GenerationTest, FrozenFlowersAloneMeanNoMoves) {
  for (int x = 2; x < 6; ++x) Put("frozenflower", x, 3, 1);
  // Frozen flowers cannot start a chain, so four of them in a row leave no move, and a forced hint
  // finds none.
  EXPECT_TRUE(board_->NoMovesLeft());
  EXPECT_FALSE(board_->FindHint(true));
  Put("flower", 2, 4, 1);
  Put("flower", 3, 4, 1);
  Put("flower", 4, 4, 1);
  // Three plain flowers in a row are enough to give a move again.
  EXPECT_FALSE(board_->NoMovesLeft());
}

TEST_F(GenerationTest, NoChainAndNoRefillWhileAReshuffleRuns) {
  for (int x = 0; x < 5; ++x) Put("flower", x, 0, 1);
  Put("hcut", 6, 0);
  // A two-block chain is held when the reshuffle starts.
  Hold({{0, 0}, {1, 0}});
  board_->Reshuffle();
  // The reshuffle drops the held chain and the hovered block, and it lifts the flowers off the
  // board.
  EXPECT_TRUE(board_->GetChain().empty());
  EXPECT_EQ(board_->GetHovered(), nullptr);
  EXPECT_TRUE(board_->IsReshuffling());
  EXPECT_EQ(board_->GetKivBlock(0, 0), nullptr);
  EXPECT_NE(board_->GetKivBlock(6, 0), nullptr);  // only flowers fall

  // The block count taken here must not grow while the reshuffle runs: no refill.
  const int32_t blocks = board_->GetBlockCount();
  SetPointer(Centre(2, 0), true);
  board_->MouseButtonPressed(0, Centre(2, 0));
  Frames(5);
  EXPECT_EQ(board_->GetBlockCount(), blocks);
  // Pressing during the reshuffle can select at most one block; no chain grows from it.
  EXPECT_LE(board_->GetChain().size(), 1u);
  SetPointer(Centre(2, 0), false);
  board_->MouseButtonReleased(0, Centre(2, 0));
  // The loop gives the reshuffle up to 500 frames to finish.
  for (int i = 0; i < 500 && board_->IsReshuffling(); ++i) Frame();
  EXPECT_FALSE(board_->IsReshuffling());
}

TEST_F(GenerationTest, ARefillAfterAReshuffleGivesUpAfterFiftyPasses) {
  // Two tiled cells only: no chain of three can ever be made.
  LoadBoard("GameMode = {}\nTiles = { 2, 2 }\nBlocks = {}\n");
  // The tile list is rebuilt from the new board file so the refill sees only its two tiled cells.
  board_->RebuildTileList();
  board_->Reshuffle();
  board_->Refill();
  // Recolouring cannot break every chain on two cells, so the refill stops at its pass limit
  // rather than looping, and the reshuffle does not count as done.
  EXPECT_EQ(board_->GetRefillPasses(), KivWell::kMaxRecolourPasses);
  EXPECT_FALSE(board_->WasReshuffled());
  // Even so, both cells get a block, either placed or still pending.
  EXPECT_EQ(board_->GetBlockCount() + board_->GetPendingCount(), 2);
}

}  // namespace
}  // namespace boardtest
