// The game's board: construction, loading a level and its well file, the floor tiles and
// their saved text, the wall, the per-frame tick, the slide in and out, and the end of
// the level.

#include "game/board/KivWell.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/Mouse.h"
#include "engine/app/Input.h"
#include "engine/background/BGScene.h"
#include "engine/core/Console.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Script.h"
#include "engine/core/WriteLua.h"
#include "engine/part2d/Part2D.h"
#include "engine/ui/UIProgress.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivBlock.h"
#include "game/board/KivEditor.h"
#include "game/board/KivEndPopup.h"
#include "game/board/KivGameHud.h"
#include "game/board/KivGoal.h"
#include "game/board/KivReshuffle.h"
#include "game/board/LevelInfo.h"
#include "game/board/KivSpell.h"
#include "game/board/KivWellSFX.h"
#include "game/board/LevelData.h"
#include "game/shell/KivDresses.h"
#include "game/shell/KivVars.h"
#include "platform/luaplus/LuaObject.h"
#include "platform/luaplus/LuaState.h"

namespace {

// Board geometry in screen fractions, given to Create in SetupBlockInfo: the extent is the cell
// size times the grid, 15 × 0.05625 = 0.84375 across and 12 × 0.075 = 0.9 down.
const math::Vec2 kOrigin(0.210625f, 0.05f);
const math::Vec2 kCellSize(0.05625f, 0.075f);
const math::Vec2 kExtent(0.84375f, 0.9f);

}  // namespace

// --- Wall ---

KivWellGridQuery::KivWellGridQuery(KivWell* board, const std::string& prefix)
    : WellBorder(board, prefix, 0), board_(board) {}

// Any tile counts, turned (1) or not (2 to 4); cells off the grid read as 0 from GetTileValue and
// so are never inside.
bool KivWellGridQuery::IsInside(int32_t x, int32_t y) { return board_->GetTileValue(x, y) > 0; }

// A cell is wall when it has no tile and at least one of its eight neighbours has one. Because
// off-grid cells read as empty, a cell just outside the grid is wall when a tiled edge cell
// touches it, e.g. (-1, 0) beside a tiled (0, 0).
bool KivWellGridQuery::IsWall(int32_t x, int32_t y) {
  if (IsInside(x, y)) return false;
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if ((dx || dy) && IsInside(x + dx, y + dy)) return true;
    }
  }
  return false;
}

// --- Construction ---

KivWell::KivWell(void* context, FrameTimer& clock)
    : GameWell(context, clock), frameClock_(clock) {
  MEMORY_OWNER("KivWell::KivWell");
  colourWeights_.Init(kFlowerColors);
  // Every flower colour starts with the same weight, and only the flower kind gets a kind weight;
  // Load later overwrites both from the level and adds the outfit bonuses.
  for (int32_t i = 0; i < kFlowerColors; ++i) colourWeights_.SetWeight(static_cast<uint32_t>(i), 1.0f);
  kindWeights_.Init(kKindCount);
  kindWeights_.SetWeight(kKindFlower, 1.0f);
  trophyDelay_.duration = kTrophyDelay;
  // A negative remaining time means no trophy countdown is running; SetPendingTrophy arms it with
  // the full duration.
  trophyDelay_.remaining = -1.0f;
  // The idle-hint countdown starts full, with the length read from the game constant
  // "hint_interval".
  hintTimer_.duration = static_cast<float>(Constant("hint_interval"));
  hintTimer_.remaining = hintTimer_.duration;
  moveCheckTimer_.duration = kMoveCheckDelay;
  moveCheckTimer_.remaining = kMoveCheckDelay;
  scene_ = std::make_unique<background::BGScene>();
  trail_ = std::make_unique<part2d::Part2D>();
  trail_->Load("effects/tileblast_trail.p2d");
  shrapnel_.Init("tileblast_shrapnel", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  star_.Init("starparts", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), true);
  // The eight arrows in 45-degree steps, then the chain's start mark and its head; the loop runs
  // over marks_.size(), so this table must keep as many names as marks_ has entries.
  static const char* const kMarks[10] = {"arrow_0",   "arrow_45",  "arrow_90",    "arrow_135",
                                         "arrow_180", "arrow_225", "arrow_270",   "arrow_315",
                                         "arrow_start", "arrowhead"};
  for (size_t i = 0; i < marks_.size(); ++i) {
    marks_[i].Init(kMarks[i], math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  }
}

// The owned helpers go first while the raw chain and hover pointers are still only cleared, never
// followed.
KivWell::~KivWell() {
  editor_.reset();
  spellBrush_.reset();
  reshuffle_.reset();
  lastHint_.clear();
  chain_.clear();
  hovered_ = nullptr;
  pressed_ = nullptr;
  // The effects call back into the board while they are torn down.
  SetOverlay(nullptr);
  SetSFX(nullptr);
}

int32_t KivWell::Constant(const char* name) const { return KivVars::Instance().GetConstant(name); }

bool KivWell::IsFreeplay() const { return KivVars::Instance().GetFreeplay(); }

KivWellSFX* KivWell::GetKivSFX() const { return static_cast<KivWellSFX*>(GetSFX()); }

// The chain, hint, hover and press pointers refer to blocks that the base clearing deletes, so
// they are dropped before it runs; a pending move check is dropped too.
void KivWell::ClearWell() {
  // An armed match spell holds blocks that the clearing deletes.
  spellBrush_.reset();
  reshuffle_.reset();
  lastHint_.clear();
  hovered_ = nullptr;
  pressed_ = nullptr;
  chain_.clear();
  moveCheckDue_ = false;
  GameWell::ClearWell(well::kClearAll);
}

void KivWell::SetupBlockInfo() {
  // Create comes first so that GetWidth and GetHeight match the record size that GetBlockInfo
  // checks for.
  Create(kGridWidth, kGridHeight, kOrigin, kExtent, kCellSize);
  MEMORY_OWNER("KivWell::SetupBlockInfo");
  tiles_.clear();
  tiles_.resize(static_cast<size_t>(kGridWidth * kGridHeight));
  for (int32_t y = 0; y < kGridHeight; ++y) {
    for (int32_t x = 0; x < kGridWidth; ++x) {
      // Records are stored row by row: cell (3, 2) is entry 2 × 15 + 3 = 33. Each starts with no
      // tile, so RefreshTileImage clears its sprite.
      KivBlockInfo& info = tiles_[static_cast<size_t>(y * kGridWidth + x)];
      info.value = 0;
      info.kind = kKindNone;
      info.colour = kSpecialColor;
      RefreshTileImage(x, y);
    }
  }
}

KivBlockInfo* KivWell::GetBlockInfo(int32_t x, int32_t y) {
  // Null for a cell off the grid, and also while the records do not match the grid size (before
  // SetupBlockInfo), so callers skip the cell instead of indexing past the vector.
  if (!IsInGrid(x, y) || tiles_.size() != static_cast<size_t>(GetWidth() * GetHeight())) {
    return nullptr;
  }
  return &tiles_[static_cast<size_t>(y * GetWidth() + x)];
}

int32_t KivWell::GetTileValue(int32_t x, int32_t y) const {
  if (!IsInGrid(x, y) || tiles_.size() != static_cast<size_t>(GetWidth() * GetHeight())) return 0;
  return tiles_[static_cast<size_t>(y * GetWidth() + x)].value;
}

void KivWell::SetTileValue(int32_t x, int32_t y, int32_t value) {
  if (KivBlockInfo* info = GetBlockInfo(x, y)) {
    // Out-of-range values are pulled into 0 to kMaxTileValue: 7 becomes 4 and -2 becomes 0. The
    // image follows at once.
    info->value = std::clamp(value, 0, kMaxTileValue);
    RefreshTileImage(x, y);
  }
}

void KivWell::RefreshTileImage(int32_t x, int32_t y) {
  KivBlockInfo* info = GetBlockInfo(x, y);
  if (!info) return;
  const math::Vec2 at = CellToScreenNoView(x, y);
  char name[32];
  if (info->value <= 0) {
    info->sprite.Invalidate();
  } else if (info->value == 1) {
    // Turned tiles show one eighth of a picture that repeats every eight cells: an eighth
    // of the picture's own texture rectangle. A picture of a sprite sheet takes its
    // rectangle in the sheet's image from its strip as it loads, in place of the one
    // given to Init; eighths of the whole texture would show a neighbour's part of it.
    info->sprite.Init("bg_tile_001", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    // Worked example: cell (10, 3) takes column 10 % 8 = 2 and row 3 % 8 = 3, so uv1 moves two
    // eighths across and three down, and uv2 lies one eighth further.
    const math::Vec2 eighth = (info->sprite.uv2 - info->sprite.uv1) * 0.125f;
    info->sprite.uv1 += math::Vec2(eighth.x * static_cast<float>(x % 8), eighth.y * static_cast<float>(y % 8));
    info->sprite.uv2 = info->sprite.uv1 + eighth;
  } else {
    // Tiles that still need clears (2 to 4) show "bg_tile_002" to "bg_tile_004".
    std::snprintf(name, sizeof name, "bg_tile_%03d", std::min(info->value, kMaxTileValue));
    info->sprite.Init(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  }
  info->sprite.SetTransform(at, GetCellSize(), 0.0f, 1.0f, 0xFFFFFFFF);
}

KivBlock* KivWell::GetKivBlock(int32_t x, int32_t y) {
  // The cell lookup is rebuilt first so that it reflects blocks that have moved since the last
  // lookup.
  RebuildCells();
  return static_cast<KivBlock*>(GetBlock(x, y));
}

int32_t KivWell::GetClearedCells(int32_t colour) const {
  // An unknown colour index reads as 0 cleared cells instead of indexing past the 35 counters.
  if (colour < 0 || colour >= static_cast<int32_t>(clearedCells_.size())) return 0;
  return clearedCells_[static_cast<size_t>(colour)];
}

void KivWell::SetSpellCost(int32_t i, int32_t cost) {
  if (i < 0 || i >= kSpellCount) return;
  // A negative cost counts as 0, and the charge is cut to the new cost: a charge of 15 with a cost
  // of 10 keeps 10, and a cost of 0 drops it to 0. Zen blocks stay enabled while any spell costs
  // something.
  spellCost_[static_cast<size_t>(i)] = std::max(cost, 0);
  spellCharge_[static_cast<size_t>(i)] = std::min(spellCharge_[static_cast<size_t>(i)], spellCost_[static_cast<size_t>(i)]);
  zenBlocksEnabled_ = std::any_of(spellCost_.begin(), spellCost_.end(), [](int32_t c) { return c > 0; });
}

bool KivWell::HasBlocks() {
  // The lookup is rebuilt before the scan; the scan stops at the first block it finds.
  RebuildCells();
  for (int32_t x = 0; x < GetWidth(); ++x) {
    for (int32_t y = 0; y < GetHeight(); ++y) {
      if (GetBlock(x, y)) return true;
    }
  }
  return false;
}

// --- Loading ---

void KivWell::Load(const std::string& wellFile, const LevelData* level) {
  wellFileName_ = wellFile;
  level_ = level;
  // The old blocks go before the grid is made again, and all goals are dropped before LoadGoals
  // builds the level's own.
  ClearWell();
  SetupBlockInfo();
  failGoal_.reset();
  for (auto& goal : goals_) goal.reset();

  MEMORY_OWNER("KivWell::Load");
  // The old effect manager is released before the new one is installed and initialised against
  // this board.
  SetSFX(nullptr);
  auto* sfx = new KivWellSFX(GetContext(), this);
  SetSFX(sfx);
  sfx->Init();
  // A "preview" board stops here with an empty grid and fresh effects, but no goals, level
  // weights, new scene or well file.
  if (wellFile == "preview") return;

  LoadGoals();
  if (level) {
    for (int32_t i = 0; i < LevelData::kColourWeights; ++i) {
      colourWeights_.SetWeight(static_cast<uint32_t>(i), static_cast<float>(level->colourWeights[static_cast<size_t>(i)]));
    }
    for (int32_t i = 0; i < LevelData::kKindWeights; ++i) {
      kindWeights_.SetWeight(static_cast<uint32_t>(i), static_cast<float>(level->kindWeights[static_cast<size_t>(i)]));
    }
  }
  scene_ = std::make_unique<background::BGScene>();
  // Applied after the level's weights so that the outfit bonuses add to them.
  ApplyOutfitStats();

  // goalsActive_ is false while the well file loads, and TickGoals does nothing while it is false.
  goalsActive_ = false;
  LoadWell(wellFile);
  goalsActive_ = true;
  // The tile list and the flower recolouring need the loaded tiles and blocks; CountTiles then
  // sets the unturned counts and may offer the few-tiles tip.
  RebuildTileList();
  CountTiles();
  ShowPuzzleReset();
}

void KivWell::ApplyOutfitStats() {
  outfitStats_.clear();
  KivDresses::Instance().CollectStats(KivDresses::Instance().GetHana(), outfitStats_);
  // Each stat name is compared without regard to case with every colour name and kind name; each
  // point of a match adds 0.01 to that weight, so a stat of 25 adds 0.25.
  for (const auto& [name, value] : outfitStats_) {
    for (int32_t c = 0; c < kFlowerColors; ++c) {
      if (strcasecmp(name.c_str(), well::GetColorName(c)) == 0) {
        colourWeights_.SetWeight(static_cast<uint32_t>(c), colourWeights_.GetWeight(static_cast<uint32_t>(c)) + value * 0.01f);
      }
    }
    for (int32_t k = 0; k < kKindCount; ++k) {
      if (strcasecmp(name.c_str(), KivBlock::TypeName(k).c_str()) == 0) {
        kindWeights_.SetWeight(static_cast<uint32_t>(k), kindWeights_.GetWeight(static_cast<uint32_t>(k)) + value * 0.01f);
        break;
      }
    }
  }
}

bool KivWell::LoadWell(const std::string& path, void* arg) {
  wellFileName_ = path;
  // The old wall is dropped first, so a failed load leaves the board without one.
  wall_.reset();
  if (!GameWell::Load(path, arg, well::kWellAll)) return false;
  MEMORY_OWNER("KivWell::LoadWell");
  // The wall uses the level's border prefix, or "wall" when the board has no level.
  wall_ = std::make_unique<KivWellGridQuery>(this, level_ ? level_->border : std::string("wall"));
  wall_->UpdateAll();
  if (hud_) hud_->Reset();
  return true;
}

void KivWell::LoadGoals() {
  // The generator is dropped even when there is no level, which leaves such a board without
  // generation.
  generator_.reset();
  if (!level_) return;
  LevelInfo& info = LevelInfo::Instance();
  for (size_t i = 0; i < goals_.size(); ++i) {
    goals_[i].reset(KivGoal::FromName(info.FindGoal(level_->goals[i]), this));
  }
  failGoal_.reset(KivGoal::FromName(info.FindGoal(level_->failure), this));
  generator_.reset(LevelInfo::GetGenMode(level_->genMode, this, level_->genSpeed));
  int32_t placed = 0;
  for (const auto& goal : goals_) {
    // Only goals that are present take an icon place, 0.05 apart from 0.01: two goals sit at 0.01
    // and 0.06, and the fail goal follows at 0.11.
    if (goal) goal->PlaceIcon(math::Vec2(0.0f, 0.01f + 0.05f * static_cast<float>(placed++)));
  }
  if (failGoal_) failGoal_->PlaceIcon(math::Vec2(0.0f, 0.01f + 0.05f * static_cast<float>(placed)));
  ShowTimerBars();
}

KivGoal* KivWell::GetGoal(int32_t slot) const {
  // Slots outside 0 to kGoalSlots - 1 give null.
  return slot >= 0 && slot < kGoalSlots ? goals_[static_cast<size_t>(slot)].get() : nullptr;
}

void KivWell::ReportChain(int32_t blocks, int32_t colour) {
  for (const auto& goal : goals_) {
    if (goal) goal->OnChain(blocks, colour);
  }
  if (failGoal_) failGoal_->OnChain(blocks, colour);
}

int32_t KivWell::RemainingFailValue() const {
  if (!failGoal_) return 0;
  // Progress is truncated before it is taken off: a count of 60 with progress 12.7 leaves 60 − 12
  // = 48.
  return math::ToClampedInt(
      static_cast<double>(failGoal_->GetCount()) - std::trunc(static_cast<double>(failGoal_->progress)), 0);
}

int32_t KivWell::RemainingTimePercent() const {
  if (!HasClock()) return 0;
  // HasClock has already confirmed that the fail goal is a TIME goal, so the cast matches its
  // kind.
  return static_cast<const KivTimeGoal*>(failGoal_.get())->RemainingPercent();
}

bool KivWell::HasClock() const { return failGoal_ && failGoal_->kind == KivGoal::kTime; }

bool KivWell::HasTimeGoal() const {
  if (HasClock()) return true;
  return std::any_of(goals_.begin(), goals_.end(),
                     [](const std::unique_ptr<KivGoal>& goal) { return goal && goal->kind == KivGoal::kTime; });
}

void KivWell::ShowTimerBars() {
  if (!hud_ || !hud_->panel) return;
  const bool shown = HasTimeGoal();
  for (const char* name : {"timer_bar", "timer_bar_overlay"}) {
    if (ui::UIWidget* bar = hud_->panel->GetWidgetByName(name)) bar->SetIsVisible(shown);
  }
}

void KivWell::InitUI() {
  // On a later call the display already exists: it catches up with a rebuilt panel and shows its
  // panel again, keeping its values.
  if (hud_) {
    FollowDisplay();
    if (hud_->panel) hud_->panel->SetIsVisible(true);
    return;
  }
  MEMORY_OWNER("KivWell::InitUI");
  hud_ = std::make_unique<KivGameHud>();
  hud_->Init();
  // A new display starts from the board's current score, gold and zen.
  hud_->score = score_;
  hud_->gold = gold_;
  hud_->zenShown = zen_;
  ShowPuzzleReset();
  ShowTimerBars();
  TakeDisplayPlaces();
}

void KivWell::TakeDisplayPlaces() {
  if (!hud_) return;
  if (hud_->ZenBar()) zenBarPosition = hud_->ZenCentre();
  for (int32_t i = 0; i < kSpellCount; ++i) {
    if (hud_->SpellBar(i)) spellBarPositions[static_cast<size_t>(i)] = hud_->SpellCentre(i);
  }
}

void KivWell::FollowDisplay() {
  // FollowPanel reports true when the display's panel was rebuilt.
  const bool rebuilt = hud_ && hud_->FollowPanel();
  if (rebuilt) {
    // The rebuilt panel shows what its file says: every spell bar empty, "Start again",
    // each bar in its own place (the script stands the level's bars together again).
    ShowPuzzleReset();
    ShowSpellBars();
    console::GetConsole().Do("UpdateSpellUI()");
    TakeDisplayPlaces();
  }
  for (const auto& goal : goals_) {
    if (goal) goal->FollowDisplay();
  }
  if (failGoal_) failGoal_->FollowDisplay();
  // After the goals: a TIME goal may have just made the bar's overlay in the new panel.
  if (rebuilt) ShowTimerBars();
}

void KivWell::ShowPuzzleReset() {
  if (!hud_ || !hud_->puzzleReset) return;
  // Without a generator the button stays hidden.
  hud_->puzzleReset->SetIsVisible(generator_ && generator_->IsPuzzle());
}

void KivWell::ShowSpellBars() {
  if (!hud_) return;
  for (int32_t i = 0; i < kSpellCount; ++i) {
    ui::UIProgress* bar = hud_->SpellBar(i);
    if (!bar) continue;
    const auto s = static_cast<size_t>(i);
    bar->SetIsVisible(spellCost_[s] > 0);
    if (spellCost_[s] > 0) {
      // The bar fills with charge over cost, capped at 1: a charge of 3 against a cost of 4 shows
      // 0.75.
      bar->SetProgress(std::min(1.0f, static_cast<float>(spellCharge_[s]) / static_cast<float>(spellCost_[s])));
    }
  }
}

void KivWell::ReloadWell() {
  ClearWell();
  // LoadWell stores each path it loads, so this reloads the last file loaded, including one loaded
  // by StepEditorWell.
  LoadWell(wellFileName_);
}

void KivWell::StepEditorWell(const std::string& path) {
  // A file that cannot be opened leaves the current board untouched.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    ClearWell();
    LoadWell(path);
  }
}

void KivWell::RefreshWallAround(int32_t x, int32_t y) {
  if (!wall_) return;
  // A tile change can change whether any of its eight neighbours is wall, so the whole 3 × 3 block
  // is updated.
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) wall_->UpdateCell(x + dx, y + dy);
  }
}

void KivWell::RebuildTileList() {
  // The list is left as it is while an editor is open.
  if (IsBusy()) return;
  if (tiles_.empty()) SetupBlockInfo();
  tileList_.clear();
  for (int32_t x = 0; x < GetWidth(); ++x) {
    for (int32_t y = 0; y < GetHeight(); ++y) {
      if (GetTileValue(x, y) > 0) tileList_.emplace_back(x, y);
    }
  }
  // Flowers take their colours from the level's weights, whatever the file says.
  RecolourFlowers();
}

void KivWell::CountTiles() {
  unturnedTiles_ = 0;
  tileStepsLeft_ = 0;
  math::Vec2 low(1e9f, 1e9f);
  math::Vec2 high(-1e9f, -1e9f);
  for (int32_t y = 0; y < GetHeight(); ++y) {
    for (int32_t x = 0; x < GetWidth(); ++x) {
      const int32_t value = GetTileValue(x, y);
      // Tiles still needing clears count: tiles of values 2 and 4 give 2 unturned tiles and 1 + 3
      // = 4 steps, which is at most 5, so the tip may be offered.
      if (value <= 1) continue;
      ++unturnedTiles_;
      tileStepsLeft_ += value - 1;
      const math::Vec2 at = CellToScreen(x, y);
      low = math::Vec2(std::min(low.x, at.x), std::min(low.y, at.y));
      high = math::Vec2(std::max(high.x, at.x), std::max(high.y, at.y));
    }
  }
  constexpr int32_t kFewTilesTip = 2;
  constexpr float kFewTilesTipDelay = 1.0f;
  if (unturnedTiles_ > 0 && tileStepsLeft_ <= 5 && AllowsTip(kFewTilesTip)) {
    // The corner of the last cell is widened by one cell size so that the rectangle covers that
    // whole cell.
    OfferTip(kFewTilesTip, low, high + GetCellSize(), kFewTilesTipDelay);
  }
}

// --- Saved-well text ---

void KivWell::SaveHeader(WriteLua& writer) {
  writer.BeginTable("GameMode");
  writer.EndTable(false);
  if (tiles_.empty()) return;
  writer.BeginTable("Tiles");
  for (int32_t y = 0; y < GetHeight(); ++y) {
    // Values are written row by row, the order LoadHeader reads them back in.
    for (int32_t x = 0; x < GetWidth(); ++x) writer.Printf("%i, ", GetTileValue(x, y));
    writer.Printf("\n");
  }
  writer.EndTable(false);
}

bool KivWell::LoadHeader(LuaState* state) {
  script::GetGlobal(state, "GameMode");
  const LuaObject tiles = script::GetGlobal(state, "Tiles");
  // A file without a Tiles table keeps the tiles as they are and still loads.
  if (!tiles.IsTable()) return true;
  const math::Vec2 cell = GetCellSize();
  for (int32_t y = 0; y < GetHeight(); ++y) {
    for (int32_t x = 0; x < GetWidth(); ++x) {
      KivBlockInfo* info = GetBlockInfo(x, y);
      // Lua indexes start at 1, so cell (x, y) is element y × width + x + 1.
      const LuaObject element = tiles.GetByIndex(y * GetWidth() + x + 1);
      if (!info || !element.IsNumber()) continue;
      const double number = element.GetNumber();
      // Elements that are not numbers, or that have a fractional part, leave their cell untouched.
      if (number != std::floor(number)) continue;
      const math::Vec2 at = CellToScreen(x, y);
      // Cells that lie wholly off the screen get no tile.
      const bool onScreen = at.x > -cell.x && at.x < 1.0f && at.y > -cell.y && at.y < 1.0f;
      // Values beyond the tile images would show nothing and break the tile counts.
      info->value = onScreen ? std::clamp(element.GetInteger(), 0, kMaxTileValue) : 0;
      RefreshTileImage(x, y);
    }
  }
  return true;
}

// --- State ---

bool KivWell::IsOverlayDone() const { return GetOverlay() && GetOverlay()->IsDone(); }

bool KivWell::IsBusy() const { return HasEditor() || (scene_ && scene_->editor); }

void KivWell::AdjustCounter(int32_t points) {
  // The sum is taken in 64 bits so that large gains cannot overflow, then clamped to 0 to
  // INT32_MAX: a score of 10 less 25 points becomes 0.
  const int64_t total = int64_t{score_} + points;
  score_ = static_cast<int32_t>(std::clamp<int64_t>(total, 0, INT32_MAX));
  if (hud_) hud_->score = score_;
}

void KivWell::HidePopups() {
  if (well::WellEffect* popup = GetOverlay()) {
    if (ui::UIWidget* panel = popup->GetPanel()) panel->SetIsVisible(false);
  }
}

void KivWell::SetPendingTrophy(int32_t trophy) {
  // A trophy of 0 is ignored; a later trophy replaces one still waiting and restarts the delay.
  if (trophy == 0) return;
  pendingTrophy_ = trophy;
  trophyDelay_.remaining = trophyDelay_.duration;
}

void KivWell::WinGame() { EndGame(true); }

void KivWell::LooseGame() { EndGame(false); }

void KivWell::EndGame(bool victory) {
  // Once an end popup is up, any further win or loss in the level is ignored.
  if (GetOverlay()) return;
  RemoveAllTips();
  spellBrush_.reset();
  ForgetChain();
  if (victory) {
    GameWell::WinGame();
  } else {
    GameWell::LooseGame();
  }
  MEMORY_OWNER("KivWell::EndGame");
  if (victory) {
    SetOverlay(new KivVictoryPopup(this));
  } else {
    SetOverlay(new KivDefeatPopup(this));
  }
  ClearDecorations();
  // Coins reach the saved total only for a win outside free play.
  if (victory && !IsFreeplay()) KivVars::Instance().AddCoins(gold_);
  // A trophy still waiting is brought forward to 0.5 seconds after the end; one whose countdown
  // has already run out is left alone.
  if (pendingTrophy_ != 0 && trophyDelay_.remaining > kTrophyDelayAfterWin) {
    trophyDelay_.remaining = kTrophyDelayAfterWin;
  }
}

// --- Transitions ---

void KivWell::StartEnterFade(const std::string& script) {
  transitionScript_ = script;
  transitionRunning_ = true;
  entering_ = true;
  transitionTime_ = 0.0f;
  // A vertical offset of 1 places the board fully away, so the slide in starts there.
  SetViewOffset(math::Vec2(GetViewOffset().x, 1.0f));
  PlaySoundNow("well_enter");
}

void KivWell::StartLeaveFade(const std::string& script) {
  transitionScript_ = script;
  transitionRunning_ = true;
  entering_ = false;
  // The slide starts where the board stands. The end of a level slides the board away
  // before its summary, and leaving the level after it slides it away once more: a board
  // that is away already stays away (rather than showing again for the length of a slide),
  // and its script runs on the next step.
  transitionTime_ = std::clamp(GetViewOffset().y, 0.0f, 1.0f);
  if (transitionTime_ < 1.0f) PlaySoundNow("well_leave");
}

bool KivWell::IntroShown() const { return hud_ && hud_->IntroShown(); }

bool KivWell::TransitionStep(float dt) {
  // The level's introduction is read before anything moves.
  if (IntroShown()) return true;
  if (!transitionRunning_) return false;
  // Time advances at twice the frame time, so a slide lasts 0.5 seconds: five ticks of 0.1
  // seconds.
  transitionTime_ += 2.0f * dt;
  const float x = GetViewOffset().x;
  if (transitionTime_ < 1.0f) {
    SetViewOffset(math::Vec2(x, entering_ ? 1.0f - transitionTime_ : transitionTime_));
    if (GetSFX()) GetSFX()->SetViewOffset(GetViewOffset());
    return true;
  }
  // The board ends exactly in place or away, and the effects follow the same offset.
  SetViewOffset(math::Vec2(x, entering_ ? 0.0f : 1.0f));
  if (GetSFX()) GetSFX()->SetViewOffset(GetViewOffset());
  transitionRunning_ = false;
  if (entering_) {
    // Only once the board has arrived: the levels-open trophy check (outside free play) and the
    // intro tips.
    if (!IsFreeplay()) SetPendingTrophy(CheckLevelsOpenTrophy());
    RunLevelIntroTips();
  }
  // The slide's script runs once, when the slide ends.
  if (!transitionScript_.empty()) console::GetConsole().Do(transitionScript_);
  return true;
}

// --- Tick ---

void KivWell::Tick(float dt) {
  FollowDisplay();
  if (scene_) scene_->Update(dt);
  if (spellBrush_) {
    spellBrush_->SetPos(pointer_);
    if (spellBrush_->IsFinished()) spellBrush_.reset();
  }
  // While the editor is open, nothing past the scene and the brush ticks.
  if (HasEditor()) return;

  const bool busy = TransitionStep(dt);
  if (!busy && !GetOverlay() && !reshuffle_) {
    GrowChain(DevicePointer());
    // When no hint step runs and no chain is possible, the no-moves prompt runs and the rest of
    // the frame is skipped.
    if (!HintStep(dt) && NoMovesLeft()) {
      console::GetConsole().Do(kNoMovesScript);
      return;
    }
    // Level time grows only while there is no slide, popup or reshuffle.
    levelTime_ += dt;
  }
  if (hud_) hud_->Update(dt);
  GameWell::Tick(dt);
  if (GetOverlay()) {
    // Once an end popup is up, the generator is dropped, so no new blocks come.
    generator_.reset();
  } else if (reshuffle_) {
    if (reshuffle_->IsFinished()) {
      reshuffle_.reset();
    } else {
      reshuffle_->TickAll(dt);
    }
  } else if (!busy) {
    if (generator_) generator_->Tick(dt);
    TickGoals(dt);
    TickTimedEffects(dt);
  }
  if (hud_) {
    // The display never shows a negative preview.
    hud_->chainValue = std::max(previewScore_, 0);
    hud_->chainLength = std::max(previewLength_, 0);
  }
  if (!busy && !reshuffle_) {
    TickStars(dt);
    TickTrophy(dt);
  }
}

void KivWell::TickGoals(float dt) {
  if (!goalsActive_ || GetOverlay()) return;
  if (failGoal_) {
    // The fail goal is checked before the goals, so a loss in the same tick wins over a win.
    failGoal_->AddProgress(dt);
    // In free play the clock never runs out: a TIME goal's progress is its clock.
    if (IsFreeplay() && failGoal_->kind == KivGoal::kTime) failGoal_->progress = 0.0f;
    if (failGoal_->IsMet()) {
      LooseGame();
      return;
    }
  }
  int32_t present = 0;
  int32_t met = 0;
  for (const auto& goal : goals_) {
    if (!goal) continue;
    ++present;
    goal->AddProgress(dt);
    if (goal->IsMet()) ++met;
  }
  // A level wins only when every goal present is met; with no goals, it never wins here.
  if (present > 0 && met == present) WinGame();
}

void KivWell::TickTrophy(float dt) {
  if (pendingTrophy_ == 0) return;
  // While the countdown runs, nothing else happens; the trophy shows on the first tick after it
  // has run out.
  if (trophyDelay_.remaining >= 0.0f) {
    trophyDelay_.Update(dt);
    return;
  }
  const int32_t trophy = pendingTrophy_;
  pendingTrophy_ = 0;
  // The trophy is cleared either way; the popup shows only when AddTrophy reports true.
  if (KivVars::Instance().AddTrophy(trophy)) ShowTrophyPopup(trophy);
}

math::Vec2 KivWell::DevicePointer() {
  const input::Mouse* mouse = input::GetDevices().mouse;
  // Without a mouse the pointer lies at (-1, -1), off the board.
  return mouse ? mouse->position : math::Vec2(-1.0f, -1.0f);
}

bool KivWell::DeviceLeftHeld() {
  const input::Mouse* mouse = input::GetDevices().mouse;
  return mouse && mouse->buttons[0].down;
}
