// The game's own art from the packed content, drawn by the real renderer (OpenGL, headless)
// as the game draws it, and read back through screenshots: the board's frame beside its
// blocks, the chain counter beside the score, the goal icons, the credits' band of light,
// the fashion popup's offers, the spell bars' icons, a won level's button on the map, the
// highscore screen's tabs, the backdrop of a card that holds its screen, and a lost level's
// summary against a won one's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/GameScreen.h"
#include "engine/app/Script.h"
#include "engine/background/BGElement.h"
#include "engine/background/BGScene.h"
#include "engine/core/Timer.h"
#include "engine/core/VFS.h"
#include "engine/graphics/FontManager.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINumber.h"
#include "engine/ui/UIWidget.h"
#include "game/board/KivBlock.h"
#include "game/board/KivGameHud.h"
#include "game/board/KivGoal.h"
#include "game/board/KivSpellNames.h"
#include "game/board/KivSummary.h"
#include "game/board/KivWell.h"
#include "game/board/LevelInfo.h"
#include "game/shell/KivApp.h"
#include "game/shell/KivDresses.h"
#include "game/shell/KivFashionPopup.h"
#include "game/shell/Shell.h"
#include "platform/d3d8/ImageDecoder.h"
#include "tests/app/GameFlowTestSupport.h"
#include "tests/app/ScreenFrameTest.h"
#include "tests/support/TestEnv.h"

namespace gfxtest {
namespace {

const std::string kArchive = std::string(PELLAVO_BINARY_DIR) + "/bin/kx.arc";

// A colour that none of the art uses, behind what a test draws.
constexpr uint32_t kKey = 0xFF00FF00;

int Channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

int Difference(uint32_t a, uint32_t b) {
  return std::max({std::abs(Channel(a, 16) - Channel(b, 16)), std::abs(Channel(a, 8) - Channel(b, 8)),
                   std::abs(Channel(a, 0) - Channel(b, 0))});
}

// The runs of columns of a rectangle whose pixels differ from another picture's: the ink
// of a text drawn on one and not the other, glyph by glyph.
std::vector<std::pair<int, int>> InkRuns(const Bitmap& with, const Bitmap& without, int x0, int y0, int x1,
                                         int y1) {
  std::vector<std::pair<int, int>> runs;
  for (int x = x0; x < x1; ++x) {
    bool ink = false;
    for (int y = y0; y < y1 && !ink; ++y) ink = Difference(with.At(x, y), without.At(x, y)) > 48;
    if (!ink) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.emplace_back(x, x);
    }
  }
  return runs;
}

// A screen that draws over its panels what a test gives it, as the level draws the
// display's chain value over the display.
class HostScreen : public GameScreen {
 public:
  explicit HostScreen(camera::Camera* camera) : GameScreen(camera, "", "", "") {}
  void RenderForeground() override {
    if (draw) draw();
  }
  std::function<void()> draw;
};

class ContentRenderTest : public ScreenFrameTest {
 protected:
  void SetUp() override {
    ScreenFrameTest::SetUp();
    ASSERT_TRUE(testenv::FileExists(kArchive)) << "the build packs the content into " << kArchive;
    vfs::VFS::Instance().AddArchive(kArchive);
    ASSERT_TRUE(StartScreens("Pellavo content"));
    // The game draws with bilinear filtering.
    graphics_->SetFiltering(true);
  }
  void TearDown() override {
    KivFashionPopup::Destroy();
    KivDresses::Destroy();
    board_.reset();
    ui::GetSpriteSet().Clear();
    // The fonts hold textures of this test's device: the next test makes its own.
    FontManager::Get().Shutdown();
    ScreenFrameTest::TearDown();
    vfs::VFS::Instance().RemoveArchives();
  }

  // One frame over the key colour, drawn by `draw`, read back.
  template <typename Draw>
  Bitmap Drawn(Draw draw) {
    EXPECT_TRUE(graphics_->BeginFrame());
    graphics_->Clear(kKey, 0, 0, true, false, false);
    graphics_->ResetRenderStates();
    draw();
    return EndFrameWithScreenshot();
  }

  // The game's bitmap fonts and a host screen entered: panels added now are drawn.
  HostScreen& EnterHost() {
    for (const char* name : KivApp::kBitmapFonts) {
      EXPECT_NE(FontManager::Get().InitBitmapFont(name, std::string("fonts/") + name + ".lua"), nullptr) << name;
    }
    auto* host = new HostScreen(camera_.get());
    flow_.AddTransitionState("content_host", host);
    flow_.EnterState(host);
    return *host;
  }

  // The fashion popup's panel shown over the host screen, with the game's script classes
  // and the heroine's sprites, after its first frame.
  void ShowFashionPopup(ui::UIWidget** panel) {
    EnterHost();
    ASSERT_TRUE(ui::RegisterUIClasses(console::GetConsole().GetState()));
    ASSERT_TRUE(RegisterShellScripts(console::GetConsole().GetState()));
    ASSERT_TRUE(ui::GetSpriteSet().Load("hana/sprites.lua"));
    *panel = ui::GetUIMan().AddPanel("ui/buy_popup.ui");
    ASSERT_NE(*panel, nullptr);
    Frames(1);
  }

  // The popup, enabled, offers the head, upper and lower pieces of those numbers.
  static void OfferPieces(int head, int upper, int lower) {
    flowtest::RunScript("local popup = GetFashionPopup()\n"
                        "popup:Enable(true)\n"
                        "popup:SetItem(1, 'head', " + std::to_string(head) + ")\n"
                        "popup:SetItem(2, 'upper', " + std::to_string(upper) + ")\n"
                        "popup:SetItem(3, 'lower', " + std::to_string(lower) + ")\n");
  }

  // The game's console script over the host screen, with the engine's and the shell's
  // script functions, as the game starts its console.
  static void StartGameScripts() {
    console::Console& console = console::GetConsole();
    console.Shutdown();
    console.Init("scripts/console.lua");
    ASSERT_TRUE(RegisterScriptFunctions(console.GetState()));
    ASSERT_TRUE(RegisterShellScripts(console.GetState()));
  }

  // The mean of each channel (red, green, blue) over a rectangle of a shot.
  static std::vector<int> MeanColour(const Bitmap& shot, int x0, int y0, int x1, int y1) {
    long sums[3] = {0, 0, 0};
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        for (int c = 0; c < 3; ++c) sums[c] += Channel(shot.At(x, y), 16 - 8 * c);
      }
    }
    const long count = long(x1 - x0) * long(y1 - y0);
    return {int(sums[0] / count), int(sums[1] / count), int(sums[2] / count)};
  }

  static void PixelRect(const ui::UIWidget* widget, int& x0, int& y0, int& x1, int& y1) {
    const math::Vec2 at = widget->GetPosition(), size = widget->GetSize();
    x0 = static_cast<int>(at.x * 800.0f);
    y0 = static_cast<int>(at.y * 600.0f);
    x1 = static_cast<int>((at.x + size.x) * 800.0f);
    y1 = static_cast<int>((at.y + size.y) * 600.0f);
  }

  std::unique_ptr<KivWell> board_;
};

// The board of "garden" (its tiled cells, the wall round them) with a flower in every cell.
// The wall lies in the outer margin of the edge cells: no pixel of it lies under a flower,
// and the board shows no seam between its columns.
TEST_F(ContentRenderTest, TheBoardsFrameLiesBesideItsFlowersAndTheBoardHasNoSeam) {
  ASSERT_TRUE(ui::GetSpriteSet().Load("img/sprites.lua"));
  FrameTimer clock;
  board_ = std::make_unique<KivWell>(nullptr, clock);
  board_->Load("levels/garden.lua", nullptr);
  ASSERT_NE(board_->GetWall(), nullptr);
  int left = board_->GetWidth(), right = -1, top = board_->GetHeight(), bottom = -1;
  for (int y = 0; y < board_->GetHeight(); ++y) {
    for (int x = 0; x < board_->GetWidth(); ++x) {
      if (board_->GetTileValue(x, y) <= 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      // Every flower colour, and every other one chosen, as a chain shows it.
      const int colour = (x + 2 * y) % 5;
      auto* block = static_cast<KivBlock*>(board_->CreateBlock("flower", FlowerColorName(colour), x, y, 1, 1));
      ASSERT_NE(block, nullptr);
      board_->AddBlock(block, x, y, 0.0f);
      if ((x + y) % 2) block->Select();
    }
  }
  ASSERT_LT(left, right);
  board_->RebuildCells();
  // The flowers have grown in.
  for (int i = 0; i < 60; ++i) board_->Tick(0.02f);

  const Bitmap wall = Drawn([&] { board_->GetWall()->Render(); });
  const Bitmap flowers = Drawn([&] {
    for (well::WellBlock* block : board_->GetBlocks()) block->Draw();
  });
  const Bitmap whole = Drawn([&] { board_->Render(); });
  ASSERT_EQ(wall.width, 800);

  // The board's rectangle in pixels.
  const math::Vec2 from = board_->CellToScreen(left, top);
  const math::Vec2 to = board_->CellToScreen(right + 1, bottom + 1);
  const int x0 = static_cast<int>(from.x * 800.0f), x1 = static_cast<int>(to.x * 800.0f);
  const int y0 = static_cast<int>(from.y * 600.0f), y1 = static_cast<int>(to.y * 600.0f);
  int wallPixels = 0, under = 0;
  for (int y = y0 - 2; y < y1 + 2; ++y) {
    for (int x = x0 - 2; x < x1 + 2; ++x) {
      const bool isWall = wall.At(x, y) != kKey;
      wallPixels += isWall;
      under += isWall && flowers.At(x, y) != kKey;
    }
  }
  // The frame runs round the whole board, a few pixels wide.
  EXPECT_GT(wallPixels, 2 * ((x1 - x0) + (y1 - y0)) * 3);
  for (const int y : {y0 + 60, (y0 + y1) / 2}) {
    EXPECT_NE(wall.At(x0 + 1, y), kKey) << "the left side at row " << y;
    EXPECT_NE(wall.At(x1 - 2, y), kKey) << "the right side at row " << y;
  }
  EXPECT_EQ(under, 0) << "wall pixels under a flower";

  // A seam: a column of the board that differs from both its neighbours, which agree, in
  // most of the board's rows.
  for (int x = x0 + 1; x < x1 - 1; ++x) {
    int rows = 0;
    for (int y = y0; y < y1; ++y) {
      const uint32_t here = whole.At(x, y), before = whole.At(x - 1, y), after = whole.At(x + 1, y);
      rows += Difference(before, after) <= 4 && Difference(here, before) > 8 && Difference(here, after) > 8;
    }
    EXPECT_LT(rows, (y1 - y0) / 2) << "a seam at x = " << x;
  }
}

// A board of turned tiles, all floor: the floor's picture runs on from cell to cell, each
// cell showing its eighth of it, without a step between rows or columns.
TEST_F(ContentRenderTest, TheTurnedFloorRunsOnAcrossItsCells) {
  ASSERT_TRUE(ui::GetSpriteSet().Load("img/sprites.lua"));
  std::string tiles = "Tiles = {\n";
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 15; ++x) tiles += (x >= 2 && x <= 12 && y >= 1 && y <= 10) ? "1, " : "0, ";
  }
  testenv::WriteFile("floor.lua", tiles + "}\n");
  FrameTimer clock;
  board_ = std::make_unique<KivWell>(nullptr, clock);
  board_->Load("floor.lua", nullptr);
  const Bitmap shot = Drawn([&] { board_->Render(); });
  ASSERT_EQ(shot.width, 800);

  // Inside the frame: the mean change from one pixel row (or column) to the next is as
  // small at a cell's edge as inside the cells, and small everywhere: the picture's slow
  // waves span several cells (the whole picture in every cell would ripple).
  const math::Vec2 from = board_->CellToScreen(2, 1), to = board_->CellToScreen(13, 11);
  const int x0 = static_cast<int>(from.x * 800.0f) + 6, x1 = static_cast<int>(to.x * 800.0f) - 6;
  const int y0 = static_cast<int>(from.y * 600.0f) + 6, y1 = static_cast<int>(to.y * 600.0f) - 6;
  for (int y = y0 + 1; y < y1; ++y) {
    float change = 0.0f;
    for (int x = x0; x < x1; ++x) change += float(Difference(shot.At(x, y), shot.At(x, y - 1)));
    EXPECT_LT(change / float(x1 - x0), 2.0f) << "a step between rows " << y - 1 << " and " << y;
  }
  for (int x = x0 + 1; x < x1; ++x) {
    float change = 0.0f;
    for (int y = y0; y < y1; ++y) change += float(Difference(shot.At(x, y), shot.At(x - 1, y)));
    EXPECT_LT(change / float(y1 - y0), 2.0f) << "a step between columns " << x - 1 << " and " << x;
  }
}

// The in-level display: the chain counter's digits are spaced as the score's above it.
// "111" leaves a gap between its digits in both.
TEST_F(ContentRenderTest, TheChainCountersDigitsAreSpacedAsTheScoresAbove) {
  HostScreen& host = EnterHost();
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/in_game.ui"), nullptr);
  KivGameHud hud;
  hud.Init();
  ui::UIWidget* panel = ui::GetUIMan().GetPanel("in_game");
  ASSERT_NE(panel, nullptr);
  ui::UIWidget* scoreBox = panel->GetWidgetByName("score_box");
  ui::UIWidget* setBox = panel->GetWidgetByName("set_box");
  ASSERT_NE(scoreBox, nullptr);
  ASSERT_NE(setBox, nullptr);
  hud.Update(0.0f);
  Frames(1);
  const Bitmap bare = FrameWithScreenshot("hud_bare");

  hud.SetScore(111);
  hud.chainValue = 111;
  hud.chainLength = 3;  // drawn at its own size
  hud.Update(1.0f);
  host.draw = [&hud] { hud.Render(); };
  Frames(1);
  const Bitmap shown = FrameWithScreenshot("hud_111");

  int x0, y0, x1, y1;
  PixelRect(scoreBox, x0, y0, x1, y1);
  const auto score = InkRuns(shown, bare, x0, y0, x1, y1);
  PixelRect(setBox, x0, y0, x1, y1);
  const auto chain = InkRuns(shown, bare, x0, y0, x1, y1);
  ASSERT_EQ(score.size(), 3u);
  ASSERT_EQ(chain.size(), 3u);
  for (size_t i = 0; i + 1 < 3; ++i) {
    const int scoreGap = score[i + 1].first - score[i].second;
    const int chainGap = chain[i + 1].first - chain[i].second;
    EXPECT_NEAR(chainGap, scoreGap, 1) << "gap " << i;
  }
  EXPECT_NEAR(chain.back().second - chain.front().first, score.back().second - score.front().first, 2);
}

// The goal icon of "clear the board", where the level draws its goals: a picture of
// several colours that leaves the background showing round it, not a flat square.
TEST_F(ContentRenderTest, TheClearTheBoardGoalShowsAPictureNotAFlatSquare) {
  LevelInfo::Instance().LoadGoals(LevelInfo::kGoalsFile);
  const GoalData* data = LevelInfo::Instance().FindGoal("clear_board");
  ASSERT_NE(data, nullptr);
  std::unique_ptr<KivGoal> goal(KivGoal::FromName(data, nullptr));
  ASSERT_NE(goal, nullptr);
  goal->PlaceIcon(math::Vec2(0.1f, 0.1f));
  const Bitmap shot = Drawn([&] { goal->Render(); });
  const int width = static_cast<int>(std::lround(goal->icon.GetImageSize().x * 800.0f));
  const int height = static_cast<int>(std::lround(goal->icon.GetImageSize().y * 600.0f));
  LevelInfo::Shutdown();
  ASSERT_GE(width, 16);
  ASSERT_GE(height, 16);

  // The icon's pixels: those not of the background, in the rectangle it is drawn in.
  std::set<uint32_t> colours;
  int icon = 0, mostOfOne = 0;
  std::vector<uint32_t> pixels;
  for (int y = 60; y < 60 + height; ++y) {
    for (int x = 80; x < 80 + width; ++x) {
      if (shot.At(x, y) == kKey) continue;
      ++icon;
      colours.insert(shot.At(x, y));
      pixels.push_back(shot.At(x, y));
    }
  }
  for (const uint32_t colour : colours) {
    mostOfOne = std::max(mostOfOne, static_cast<int>(std::count(pixels.begin(), pixels.end(), colour)));
  }
  EXPECT_GT(icon, width * height / 3) << "the icon is drawn";
  EXPECT_LT(icon, width * height * 9 / 10) << "the background shows round the picture";
  EXPECT_GE(colours.size(), 6u);
  EXPECT_LT(mostOfOne, icon / 2) << "no one colour fills the icon";
}

// The credits' scene: its band of light along the top runs across the whole screen and
// fades in and out smoothly along it, with no end cut off on the screen.
TEST_F(ContentRenderTest, TheCreditsBandOfLightRunsSmoothlyAcrossTheTop) {
  background::BGScene scene;
  ASSERT_TRUE(scene.Load("backgrounds/credits.lua"));
  for (int i = 0; i < 30; ++i) scene.Update(kFrameTime);
  const Bitmap with = Drawn([&] { scene.Render(); });
  // The same frame without the band: the difference is the band's light alone.
  background::BGElement* band = nullptr;
  for (const auto& element : scene.back) {
    if (element->Matches("ui_img/light_")) band = element.get();
  }
  ASSERT_NE(band, nullptr);
  const float top = band->Pos.y;
  ASSERT_TRUE(scene.RemoveElement(band));
  const std::unique_ptr<background::BGElement> removed(band);  // the scene hands it back
  const Bitmap without = Drawn([&] { scene.Render(); });

  // Along the band's middle row.
  const int y = static_cast<int>(top * 600.0f) + 16;
  auto light = [&](int x) {
    const uint32_t a = with.At(x, y), b = without.At(x, y);
    return (Channel(a, 16) + Channel(a, 8) + Channel(a, 0)) - (Channel(b, 16) + Channel(b, 8) + Channel(b, 0));
  };
  for (int x = 0; x < 800; ++x) {
    EXPECT_GT(light(x), 10) << "no light at x = " << x;
    if (x > 0) {
      EXPECT_LE(std::abs(light(x) - light(x - 1)), 24) << "a cut at x = " << x;
    }
  }
}

// The pixels of a rectangle that differ from another picture's, as a mask of its size.
struct ChangedMask {
  int x0, y0, width, height;
  std::vector<bool> changed;
  bool At(int x, int y) const { return changed[size_t(y) * size_t(width) + size_t(x)]; }
};
ChangedMask Changed(const Bitmap& with, const Bitmap& without, int x0, int y0, int x1, int y1) {
  ChangedMask mask{x0, y0, x1 - x0, y1 - y0, {}};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) mask.changed.push_back(Difference(with.At(x, y), without.At(x, y)) > 24);
  }
  return mask;
}

// The sizes of the mask's connected parts (neighbours across sides and corners), largest
// first.
std::vector<int> Parts(const ChangedMask& mask) {
  std::vector<bool> seen(mask.changed.size(), false);
  std::vector<int> sizes;
  for (int start = 0; start < mask.width * mask.height; ++start) {
    if (!mask.changed[size_t(start)] || seen[size_t(start)]) continue;
    int size = 0;
    std::vector<int> open{start};
    seen[size_t(start)] = true;
    while (!open.empty()) {
      const int at = open.back();
      open.pop_back();
      ++size;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = at % mask.width + dx, y = at / mask.width + dy;
          if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
          const int next = y * mask.width + x;
          if (mask.changed[size_t(next)] && !seen[size_t(next)]) {
            seen[size_t(next)] = true;
            open.push_back(next);
          }
        }
      }
    }
    sizes.push_back(size);
  }
  std::sort(sizes.rbegin(), sizes.rend());
  return sizes;
}

// The fashion popup with three offers: each piece fills most of its box, and the offer
// under the mouse, grown, reads as one piece with its shadow rather than two.
TEST_F(ContentRenderTest, ThePopupsPiecesFillTheirBoxesAndAHoveredOneReadsAsOne) {
  ui::UIWidget* panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowFashionPopup(&panel));
  const Bitmap empty = FrameWithScreenshot("popup_empty");
  // A short piece of each slot: the bob, a top, the short skirt.
  OfferPieces(1, 2, 5);
  Frames(1);
  const Bitmap resting = FrameWithScreenshot("popup_resting");
  // Each offer in turn under the mouse for half a second: grown to its full size.
  std::vector<Bitmap> hovered;
  for (int box = 1; box <= 3; ++box) {
    flowtest::RunScript("GetFashionPopup():OnMouseOver(" + std::to_string(box) + ")");
    Frames(30);
    hovered.push_back(FrameWithScreenshot("popup_hovered" + std::to_string(box)));
    flowtest::RunScript("GetFashionPopup():OnMouseLeave(" + std::to_string(box) + ")");
    Frames(30);
  }

  for (int box = 1; box <= 3; ++box) {
    SCOPED_TRACE("item_box" + std::to_string(box));
    ui::UIWidget* frame = panel->GetWidgetByName("item_box" + std::to_string(box));
    ASSERT_NE(frame, nullptr);
    int x0, y0, x1, y1;
    PixelRect(frame, x0, y0, x1, y1);
    const ChangedMask piece = Changed(resting, empty, x0, y0, x1, y1);
    int left = piece.width, right = -1, top = piece.height, bottom = -1;
    for (int y = 0; y < piece.height; ++y) {
      for (int x = 0; x < piece.width; ++x) {
        if (!piece.At(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    ASSERT_LE(left, right);
    // The piece fills its box one way at least, and lies about its middle.
    EXPECT_GT(std::max(float(right - left + 1) / float(piece.width), float(bottom - top + 1) / float(piece.height)),
              0.75f);
    EXPECT_NEAR((left + right) * 0.5f, piece.width * 0.5f, piece.width * 0.1f);
    EXPECT_NEAR((top + bottom) * 0.5f, piece.height * 0.5f, piece.height * 0.1f);
    // Hovered, the piece and its shadow form one shape: nothing of either stands apart.
    const std::vector<int> parts = Parts(Changed(hovered[size_t(box - 1)], empty, x0, y0, x1, y1));
    ASSERT_FALSE(parts.empty());
    for (size_t i = 1; i < parts.size(); ++i) EXPECT_LT(parts[i], 12) << "a second shape of " << parts[i] << " pixels";
  }
}

// The level's six spell bars: each shows its spell's icon beside it (left of the bar, clear
// of the bar itself, which takes the clicks), each icon a picture of its own, and a bar that
// is hidden takes its icon with it.
TEST_F(ContentRenderTest, EachSpellBarShowsItsSpellsIconBesideItAndHidesItWithTheBar) {
  EnterHost();
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/in_game.ui");
  ASSERT_NE(panel, nullptr);
  std::vector<ui::UIWidget*> bars, icons;
  for (int n = 1; n <= 6; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "specials_%03d", n);
    SCOPED_TRACE(name);
    ui::UIWidget* bar = panel->GetWidgetByName(name);
    ui::UIWidget* icon = panel->GetWidgetByName(std::string(name) + "_icon");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetParent(), bar) << "the icon shows and hides with its bar";
    EXPECT_EQ(icon->images[ui::UIWidget::IS_Off].fileName, "ui_img/spell_" + SpellName(n - 1) + ".png");
    bar->SetIsVisible(true);
    bars.push_back(bar);
    icons.push_back(icon);
  }
  Frames(1);
  const Bitmap shown = FrameWithScreenshot("spells_shown");
  for (ui::UIWidget* icon : icons) icon->SetIsVisible(false);
  Frames(1);
  const Bitmap bare = FrameWithScreenshot("spells_bare");
  for (ui::UIWidget* icon : icons) icon->SetIsVisible(true);
  bars[2]->SetIsVisible(false);
  Frames(1);
  const Bitmap thirdHidden = FrameWithScreenshot("spells_third_hidden");

  // Each icon's picture, cut at one size from its corner.
  int width, height;
  {
    int x0, y0, x1, y1;
    PixelRect(icons[0], x0, y0, x1, y1);
    width = x1 - x0;
    height = y1 - y0;
  }
  std::vector<std::vector<uint32_t>> pictures;
  for (size_t i = 0; i < icons.size(); ++i) {
    SCOPED_TRACE("spell " + std::to_string(i + 1));
    int x0, y0, x1, y1;
    PixelRect(icons[i], x0, y0, x1, y1);
    const ChangedMask icon = Changed(shown, bare, x0, y0, x1, y1);
    const int ink = static_cast<int>(std::count(icon.changed.begin(), icon.changed.end(), true));
    EXPECT_GT(ink, icon.width * icon.height / 2) << "the icon's badge is drawn";
    int bx0, by0, bx1, by1;
    PixelRect(bars[i], bx0, by0, bx1, by1);
    EXPECT_LE(x1, bx0 + 1) << "the icon stands left of its bar";
    const ChangedMask onBar = Changed(shown, bare, bx0 + 1, by0, bx1, by1);
    EXPECT_EQ(std::count(onBar.changed.begin(), onBar.changed.end(), true), 0) << "icon pixels over the bar";
    std::vector<uint32_t> picture;
    for (int y = y0; y < y0 + height; ++y) {
      for (int x = x0; x < x0 + width; ++x) picture.push_back(shown.At(x, y));
    }
    pictures.push_back(picture);
    // Hidden with its bar; the others stay.
    const ChangedMask afterHiding = Changed(thirdHidden, bare, x0, y0, x1, y1);
    const int left = static_cast<int>(std::count(afterHiding.changed.begin(), afterHiding.changed.end(), true));
    if (i == 2) {
      EXPECT_EQ(left, 0) << "the hidden bar's icon is gone";
    } else {
      EXPECT_EQ(left, ink) << "another bar's icon stays";
    }
  }
  // Each spell its own picture: any two differ in many pixels.
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      ASSERT_EQ(pictures[a].size(), pictures[b].size());
      int differing = 0;
      for (size_t k = 0; k < pictures[a].size(); ++k) differing += Difference(pictures[a][k], pictures[b][k]) > 48;
      EXPECT_GT(differing, static_cast<int>(pictures[a].size()) / 4) << "spells " << a + 1 << " and " << b + 1;
    }
  }
}

// The tick of a won level's button: golden pixels in the right end of the button, inside
// its rim.
int TickPixels(const Bitmap& shot, int x0, int y0, int x1, int y1) {
  int gold = 0;
  for (int y = y0 + (y1 - y0) / 4; y < y1 - (y1 - y0) / 4; ++y) {
    for (int x = x0 + (x1 - x0) * 5 / 6; x < x1 - 3; ++x) {
      const uint32_t p = shot.At(x, y);
      gold += Channel(p, 16) > 200 && Channel(p, 8) > 150 && Channel(p, 16) - Channel(p, 0) > 90;
    }
  }
  return gold;
}

// A won level's button on the map, in the looks the map's script gives it (at rest and
// under the pointer): under the pointer it lights up, as every button does, and keeps its
// tick, where the open level's look under the pointer has none.
TEST_F(ContentRenderTest, AWonLevelsButtonKeepsItsTickUnderThePointer) {
  EnterHost();
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/map_asia.ui");
  ASSERT_NE(panel, nullptr);
  ui::UIWidget* button = panel->GetWidgetByName("Level_garden");
  ASSERT_NE(button, nullptr);
  int x0, y0, x1, y1;
  PixelRect(button, x0, y0, x1, y1);
  const math::Vec2 outside(0.99f, 0.99f);
  const math::Vec2 over = button->GetPosition() + button->GetSize() * 0.5f;
  const auto look = [&](const std::string& name, bool hovered) {
    const math::Vec2& from = hovered ? outside : over;
    const math::Vec2& to = hovered ? over : outside;
    ui::GetUIMan().MouseMoved(&from, &to);
    Frames(1);
    return FrameWithScreenshot(name);
  };

  const Bitmap open = look("map_open_over", true);
  button->SetOffImage("ui_img/button_won.png");
  button->SetOverImage("ui_img/button_won_over.png");
  const Bitmap won = look("map_won", false);
  const Bitmap wonOver = look("map_won_over", true);

  EXPECT_EQ(TickPixels(open, x0, y0, x1, y1), 0) << "an open level's button has no tick";
  EXPECT_GT(TickPixels(won, x0, y0, x1, y1), 12) << "the won level's tick at rest";
  EXPECT_GT(TickPixels(wonOver, x0, y0, x1, y1), 12) << "the won level's tick under the pointer";
  // Under the pointer the button is lighter over its body (left of the tick).
  long rest = 0, lit = 0;
  for (int y = y0 + 4; y < y1 - 4; ++y) {
    for (int x = x0 + 12; x < x0 + (x1 - x0) * 2 / 3; ++x) {
      rest += Channel(won.At(x, y), 16) + Channel(won.At(x, y), 8) + Channel(won.At(x, y), 0);
      lit += Channel(wonOver.At(x, y), 16) + Channel(wonOver.At(x, y), 8) + Channel(wonOver.At(x, y), 0);
    }
  }
  EXPECT_GT(lit, rest + rest / 10) << "the look under the pointer is lighter";
}

// The highscore screen's time-frame tabs, one chosen and two dim as the screen shows them,
// are drawn whole inside the screen: each is rounded and rimmed at its top as at its foot
// (its first rows leave its corners empty as its last rows do, and the rim across its top
// is the colour of the rim across its foot), not cut off at an edge.
TEST_F(ContentRenderTest, TheHighscoreTimeTabsAreDrawnWhole) {
  EnterHost();
  ASSERT_TRUE(ui::GetSpriteSet().Load("ui_img/sprites.lua"));
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/highscore.ui");
  ASSERT_NE(panel, nullptr);
  const char* const names[] = {"tab_today", "tab_week", "tab_forever"};
  std::vector<ui::UIWidget*> tabs;
  for (const char* name : names) {
    ui::UIWidget* tab = panel->GetWidgetByName(name);
    ASSERT_NE(tab, nullptr) << name;
    tab->SetOffImage(tabs.empty() ? "top_tag_highlight" : "top_tag_dim");
    tab->SetText("");
    tabs.push_back(tab);
  }
  // The tabs alone over the key colour: every pixel they touch shows.
  const Bitmap shot = Drawn([&] {
    for (ui::UIWidget* tab : tabs) tab->Render(false);
  });

  for (size_t i = 0; i < tabs.size(); ++i) {
    SCOPED_TRACE(names[i]);
    int x0, y0, x1, y1;
    PixelRect(tabs[i], x0, y0, x1, y1);
    ASSERT_GE(y0, 0);
    ASSERT_LE(y1, 600);
    const auto drawn = [&](int x, int y) { return shot.At(x0 + x, y0 + y) != kKey; };
    const int width = x1 - x0, height = y1 - y0;
    const auto row = [&](int y) {
      int count = 0;
      for (int x = 0; x < width; ++x) count += drawn(x, y);
      return count;
    };
    EXPECT_GT(row(height / 2), width * 9 / 10) << "the tab spans its box";
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(row(k), row(height - 1 - k), 3) << "row " << k << " from the top and from the foot";
    }
    for (const int x : {1, width - 2}) {
      EXPECT_FALSE(drawn(x, 1)) << "a top corner at column " << x;
      EXPECT_FALSE(drawn(x, height - 2)) << "a bottom corner at column " << x;
    }
    // Down the middle column: the first and the last pixels of the tab are its rim.
    const int middle = width / 2;
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y) {
      if (!drawn(middle, y)) continue;
      if (first < 0) first = y;
      last = y;
    }
    ASSERT_GE(first, 0);
    EXPECT_LE(first, 2) << "the tab begins at the top of its box";
    EXPECT_LE(Difference(shot.At(x0 + middle, y0 + first), shot.At(x0 + middle, y0 + last)), 24)
        << "the rim across the top against the rim across the foot";
  }
}

// The fashion popup's offers, each grown to its full size under the mouse in turn: the
// grown piece and its shadow keep inside the frame's inner area, off its rim and its
// rounded corners, and fill that area one way.
TEST_F(ContentRenderTest, AGrownPieceOfThePopupKeepsInsideItsFramesInnerArea) {
  ui::UIWidget* panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowFashionPopup(&panel));
  const Bitmap empty = FrameWithScreenshot("popup_frames");
  // A piece of each slot, others than the first popup test's.
  OfferPieces(3, 4, 6);
  // The frame's picture: its rim is the outer 4 of its 128 pixels, inside its rounded outline.
  vfs::File bytes;
  ASSERT_TRUE(vfs::VFS::Instance().LoadFile("hana/item_box.png", bytes));
  d3d8::DecodedImage frameImage;
  ASSERT_EQ(d3d8::DecodeImage(bytes.Chars(), bytes.size, &frameImage), D3D_OK);
  ASSERT_EQ(frameImage.width, 128u);
  constexpr int kRim = 4;
  const std::vector<uint8_t>& framePixels = frameImage.Surface(0, 0);
  const auto covered = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= int(frameImage.width) || y >= int(frameImage.height)) return false;
    return framePixels[(size_t(y) * frameImage.width + size_t(x)) * 4 + 3] >= 200;
  };
  // A point of the picture inside the rim: every pixel within the rim's width of it is
  // covered by the frame.
  const auto inner = [&](int x, int y) {
    for (int dy = -kRim - 1; dy <= kRim + 1; ++dy) {
      for (int dx = -kRim - 1; dx <= kRim + 1; ++dx) {
        if (dx * dx + dy * dy <= (kRim + 1) * (kRim + 1) && !covered(x + dx, y + dy)) return false;
      }
    }
    return true;
  };

  for (int box = 1; box <= 3; ++box) {
    SCOPED_TRACE("item_frame" + std::to_string(box));
    flowtest::RunScript("GetFashionPopup():OnMouseOver(" + std::to_string(box) + ")");
    Frames(30);
    ASSERT_FLOAT_EQ(KivFashionPopup::Instance().Box(box).zoom, KivFashionPopup::kMaxZoom);
    const Bitmap grown = FrameWithScreenshot("popup_grown" + std::to_string(box));
    flowtest::RunScript("GetFashionPopup():OnMouseLeave(" + std::to_string(box) + ")");
    Frames(30);

    ui::UIWidget* frame = panel->GetWidgetByName("item_frame" + std::to_string(box));
    ui::UIWidget* inside = panel->GetWidgetByName("item_box" + std::to_string(box));
    ASSERT_TRUE(frame && inside);
    int x0, y0, x1, y1;
    PixelRect(frame, x0, y0, x1, y1);
    // A pixel of the screen at the point of the frame's picture under its centre.
    const math::Vec2 corner(frame->GetPosition().x * 800.0f, frame->GetPosition().y * 600.0f);
    const math::Vec2 size(frame->GetSize().x * 800.0f, frame->GetSize().y * 600.0f);
    const auto innerAt = [&](int x, int y) {
      const float u = (float(x0 + x) + 0.5f - corner.x) / size.x * float(frameImage.width);
      const float v = (float(y0 + y) + 0.5f - corner.y) / size.y * float(frameImage.height);
      return inner(int(std::floor(u)), int(std::floor(v)));
    };
    const ChangedMask piece = Changed(grown, empty, x0, y0, x1 + 1, y1 + 1);
    int left = piece.width, right = -1, top = piece.height, bottom = -1, outside = 0;
    for (int y = 0; y < piece.height; ++y) {
      for (int x = 0; x < piece.width; ++x) {
        if (!piece.At(x, y)) continue;
        outside += !innerAt(x, y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    ASSERT_LE(left, right);
    EXPECT_EQ(outside, 0) << "pixels of the grown piece on the frame's rim or corners";
    int ix0, iy0, ix1, iy1;
    PixelRect(inside, ix0, iy0, ix1, iy1);
    EXPECT_GE(std::max(float(right - left + 1) / float(ix1 - ix0), float(bottom - top + 1) / float(iy1 - iy0)), 0.9f)
        << "the grown piece fills the inner area one way";
  }
}

// A card that holds its screen dims what is under it: with the question over the main menu,
// the menu's light pixels outside the question's box still show (the menu waits), but at
// about half their brightness.
TEST_F(ContentRenderTest, ACardThatHoldsItsScreenDimsWhatIsUnderIt) {
  EnterHost();
  ASSERT_TRUE(ui::GetSpriteSet().Load("ui_img/sprites.lua"));
  ASSERT_NE(ui::GetUIMan().AddPanel("ui/menu.ui"), nullptr);
  ui::UIWidget* question = ui::GetUIMan().AddPanel("ui/question.ui");
  ASSERT_NE(question, nullptr);
  question->SetIsVisible(false);
  Frames(1);
  const Bitmap alone = FrameWithScreenshot("menu_alone");
  question->SetIsVisible(true);
  Frames(1);
  const Bitmap asked = FrameWithScreenshot("menu_asked");

  int x0, y0, x1, y1;
  PixelRect(question->GetWidgetByName("question_box"), x0, y0, x1, y1);
  const auto brightness = [](uint32_t pixel) { return Channel(pixel, 16) + Channel(pixel, 8) + Channel(pixel, 0); };
  // The menu's light pixels below the question's box.
  long under = 0, dimmed = 0, count = 0;
  for (int y = y1 + 10; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (brightness(alone.At(x, y)) < 300) continue;
      under += brightness(alone.At(x, y));
      dimmed += brightness(asked.At(x, y));
      ++count;
    }
  }
  ASSERT_GT(count, 500) << "the menu shows light pixels to dim";
  EXPECT_LT(dimmed, under * 6 / 10) << "the menu under the question is dimmed";
  EXPECT_GT(dimmed, under * 3 / 10) << "the menu still shows under the question";
}

// A lost level's summary looks apart at a glance from a won level's, as the summary's
// script gives it its look when it starts: the band across the card's top is warm gold for
// a win and cool slate blue for a loss, over a plum body for a win and a slate one for a
// loss.
TEST_F(ContentRenderTest, ALostLevelsSummaryLooksApartFromAWonOnes) {
  EnterHost();
  ASSERT_NO_FATAL_FAILURE(StartGameScripts());
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/summary.ui");
  ASSERT_NE(panel, nullptr);
  const ui::UIWidget* card = panel->GetWidgetByName("summary_card");
  ASSERT_NE(card, nullptr);
  const auto look = [&](bool won) {
    flowtest::RunScript(won ? "ShowSummary(true)" : "ShowSummary(false)");
    Frames(1);
    return FrameWithScreenshot(won ? "summary_won" : "summary_lost");
  };
  const Bitmap won = look(true);
  const Bitmap lost = look(false);
  KivSummary::Shutdown();

  int x0, y0, x1, y1;
  PixelRect(card, x0, y0, x1, y1);
  // The band lies in the card's top tenth, inside its rim; the body below the middle.
  const int bandTop = y0 + (y1 - y0) * 4 / 100, bandBottom = y0 + (y1 - y0) * 11 / 100;
  const int bodyTop = y0 + (y1 - y0) * 80 / 100, bodyBottom = y0 + (y1 - y0) * 90 / 100;
  const std::vector<int> wonBand = MeanColour(won, x0 + 40, bandTop, x0 + 120, bandBottom);
  const std::vector<int> lostBand = MeanColour(lost, x0 + 40, bandTop, x0 + 120, bandBottom);
  const std::vector<int> wonBody = MeanColour(won, x0 + 40, bodyTop, x0 + 120, bodyBottom);
  const std::vector<int> lostBody = MeanColour(lost, x0 + 40, bodyTop, x0 + 120, bodyBottom);
  EXPECT_GT(wonBand[0], wonBand[2] + 60) << "a won level's band is warm";
  EXPECT_GT(lostBand[2], lostBand[0] + 40) << "a lost level's band is cool";
  EXPECT_GT(wonBody[0], wonBody[1] + 20) << "a won level's body is plum";
  EXPECT_GT(lostBody[2], lostBody[0] + 20) << "a lost level's body is slate";
  EXPECT_GT(lostBody[1], wonBody[1]) << "slate against plum";
}

}  // namespace
}  // namespace gfxtest
