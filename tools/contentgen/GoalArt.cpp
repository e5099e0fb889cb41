#include "tools/contentgen/GoalArt.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/contentgen/BoardArt.h"
#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/TextRaster.h"

namespace contentgen {

namespace {

// The board places its goals' icons 0.05 of the screen (30 pixels) apart, one under the
// other, from 6 pixels down: icons 28 pixels high keep apart. A level of the pack shows at
// most three (two goals and a failure), which end at 94 pixels, above the display's panel.
constexpr int kHeight = 28;
constexpr float kMiddle = kHeight * 0.5f;
// The board places them at the screen's left edge: each keeps this much clear of it.
constexpr int kMargin = 6;
// The number's left edge, right of the picture, and the room right of it to the rim.
constexpr int kTextLeft = 28;
constexpr int kTextRight = 9;
constexpr int kTextPixels = 17;

const Color kPlumDark = Rgb(0x2A0F3A);
const Color kPlum = Rgb(0x5E2466);
const Color kCream = Rgb(0xFFF4E0);
const Color kGold = Rgb(0xF6C85F);
const Color kRed = Rgb(0xE8483A);

enum class Kind { kTime, kLongChains, kBlocks, kChains, kMoves, kClearAll, kTiles };

struct GoalIcon {
  Kind kind;
  const char* colour;  // a flower colour's name; "" when any colour counts
  int count;           // the number to reach (seconds for a clock); 0 for the kinds without
  bool limit;          // a level's failure: the moves or the time it allows
};

// The pack's goals (scripts/goals.lua), each one's icon.
const GoalIcon kIcons[] = {
    {Kind::kTiles, "", 0, false},        {Kind::kClearAll, "", 0, false},     {Kind::kLongChains, "", 6, false},
    {Kind::kLongChains, "", 2, false},   {Kind::kLongChains, "blue", 5, false}, {Kind::kBlocks, "blue", 45, false},
    {Kind::kBlocks, "", 200, false},     {Kind::kBlocks, "", 120, false},     {Kind::kChains, "", 12, false},
    {Kind::kChains, "green", 14, false}, {Kind::kChains, "purple", 12, false}, {Kind::kMoves, "", 20, false},
    {Kind::kTime, "", 45, false},        {Kind::kTime, "", 120, true},        {Kind::kTime, "", 150, true},
    {Kind::kTime, "", 180, true},        {Kind::kTime, "", 200, true},        {Kind::kTime, "", 240, true},
    {Kind::kTime, "", 300, true},        {Kind::kMoves, "", 35, true},        {Kind::kMoves, "", 45, true},
    {Kind::kMoves, "", 60, true},
};

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kTime: return "time";
    case Kind::kLongChains: return "long_chains";
    case Kind::kBlocks: return "blocks";
    case Kind::kChains: return "chains";
    case Kind::kMoves: return "moves";
    case Kind::kClearAll: return "clear";
    case Kind::kTiles: return "tiles";
  }
  return "";
}

bool HasCount(Kind kind) { return kind != Kind::kClearAll && kind != Kind::kTiles; }

std::string IconFile(const GoalIcon& icon) {
  std::string name = std::string(icon.limit ? "img/limit_" : "img/goal_") + KindName(icon.kind);
  if (*icon.colour) name += std::string("_") + icon.colour;
  if (HasCount(icon.kind)) name += "_" + std::to_string(icon.count);
  return name + ".png";
}

// What the icon writes: the count, a clock's as minutes and seconds ("3:00").
std::string Number(const GoalIcon& icon) {
  if (!HasCount(icon.kind)) return "";
  if (icon.kind != Kind::kTime) return std::to_string(icon.count);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", icon.count / 60, icon.count % 60);
  return text;
}

// The colours a picture is drawn in: the one counted, or the five the levels deal when
// any colour counts. Empty for a name that is no flower colour.
std::vector<Color> Colours(const std::string& name) {
  if (name.empty()) {
    std::vector<Color> all;
    for (const int i : {0, 2, 3, 1, 4}) all.push_back(Rgb(FlowerColourNamed(i).rgb));
    return all;
  }
  for (int i = 0; i < kFlowerColourCount; ++i) {
    if (name == FlowerColourNamed(i).name) return {Rgb(FlowerColourNamed(i).rgb)};
  }
  return {};
}

const Color& Pick(const std::vector<Color>& colours, size_t n) { return colours[n % colours.size()]; }

// The pictures, each inside a circle of radius 11 about (kMiddle, kMiddle).

// A clock face with its hands at three o'clock, its bezel the icon's rim colour.
void DrawClock(Canvas& c, const Color& bezel) {
  c.FillCircle(kMiddle, kMiddle, 11.0f, Solid(bezel));
  c.FillCircle(kMiddle, kMiddle, 9.2f, Solid(kCream));
  for (const auto& [dx, dy] : {std::pair{0.0f, -1.0f}, std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{-1.0f, 0.0f}}) {
    c.FillCircle(kMiddle + dx * 7.2f, kMiddle + dy * 7.2f, 1.0f, Solid(kPlum));
  }
  Line(c, kMiddle, kMiddle, kMiddle, kMiddle - 6.5f, 1.8f, kPlumDark);
  Line(c, kMiddle, kMiddle, kMiddle + 4.5f, kMiddle, 1.8f, kPlumDark);
  c.FillCircle(kMiddle, kMiddle, 1.6f, Solid(kRed));
}

// The pointer that draws a chain, with the strokes of its move behind it.
void DrawMove(Canvas& c) {
  const float x = 11.0f, y = 4.0f;
  const std::vector<std::pair<float, float>> arrow = {
      {x, y},          {x, y + 16.0f},  {x + 3.8f, y + 12.3f}, {x + 6.6f, y + 18.4f},
      {x + 9.2f, y + 17.2f}, {x + 6.5f, y + 11.3f}, {x + 11.6f, y + 11.3f}};
  const Mask mask = PolygonMask(kHeight, kHeight, arrow);
  c.FillMask(mask.Dilated(1), 0, 0, Solid(kPlumDark));
  c.FillMask(mask, 0, 0, Solid(kCream));
  Line(c, 5.5f, 9.5f, 8.5f, 9.5f, 1.7f, kGold);
  Line(c, 4.0f, 14.0f, 8.5f, 14.0f, 1.7f, kGold);
  Line(c, 5.5f, 18.5f, 8.5f, 18.5f, 1.7f, kGold);
}

// Beads linked in a line: a chain of `count` blocks along the points.
void DrawBeads(Canvas& c, const std::vector<std::pair<float, float>>& at, float radius,
               const std::vector<Color>& colours) {
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    Line(c, at[i].first, at[i].second, at[i + 1].first, at[i + 1].second, radius * 0.55f, kCream);
  }
  for (size_t i = 0; i < at.size(); ++i) {
    const Color& colour = Pick(colours, i);
    c.FillCircle(at[i].first, at[i].second, radius, Solid(Mix(colour, Rgb(0x000000), 0.35f)));
    c.FillCircle(at[i].first, at[i].second, radius - 1.0f, Solid(colour));
    c.FillCircle(at[i].first - radius * 0.3f, at[i].second - radius * 0.3f, radius * 0.3f,
                 Solid(WithAlpha(Rgb(0xFFFFFF), 0.6f)));
  }
}

// A chain: three linked blocks.
void DrawChain(Canvas& c, const std::vector<Color>& colours) {
  DrawBeads(c, {{6.5f, 20.0f}, {14.0f, 14.0f}, {21.5f, 8.0f}}, 4.6f, colours);
}

// A long chain: five linked blocks.
void DrawLongChain(Canvas& c, const std::vector<Color>& colours) {
  DrawBeads(c, {{5.5f, 17.5f}, {9.75f, 10.0f}, {14.0f, 17.5f}, {18.25f, 10.0f}, {22.5f, 17.5f}}, 3.4f, colours);
}

// Blocks: the board's flower of the colour, or three of several colours.
void DrawBlocks(Canvas& c, const std::vector<Color>& colours) {
  if (colours.size() == 1) {
    DrawFlower(c, kMiddle, kMiddle, 11.0f, colours[0]);
    return;
  }
  DrawFlower(c, 9.0f, 17.5f, 6.0f, Pick(colours, 0));
  DrawFlower(c, 19.0f, 17.5f, 6.0f, Pick(colours, 1));
  DrawFlower(c, 14.0f, 9.0f, 6.0f, Pick(colours, 2));
}

// Tiles to turn: four floor cells, two of them turned.
void DrawTiles(Canvas& c) {
  const Color unturned = Rgb(0x8A3F8F), turned = Rgb(0xF3C4E0);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const float x = 4.0f + 10.5f * float(column), y = 4.0f + 10.5f * float(row);
      c.FillRoundedRect(x, y, x + 9.5f, y + 9.5f, 2.0f, Solid(row == column ? turned : unturned));
    }
  }
}

// An emptied board: a frame round empty cells, its last flower flying off a corner.
void DrawClearBoard(Canvas& c) {
  c.FillRoundedRect(4.0f, 8.0f, 21.0f, 25.0f, 2.5f, Solid(kCream));
  c.FillRoundedRect(5.5f, 9.5f, 19.5f, 23.5f, 1.5f, Solid(Rgb(0xF6EFE4)));
  for (const int line : {10, 14}) {
    c.FillRect(line, 10, line + 1, 23, Solid(Rgb(0xC89BE0)));
    c.FillRect(6, line + 4, 19, line + 5, Solid(Rgb(0xC89BE0)));
  }
  Line(c, 12.5f, 13.5f, 16.0f, 10.0f, 1.6f, WithAlpha(kGold, 0.85f));
  Line(c, 15.5f, 16.5f, 19.0f, 13.0f, 1.6f, WithAlpha(kGold, 0.85f));
  DrawFlower(c, 20.0f, 8.0f, 5.5f, Rgb(FlowerColourNamed(8).rgb));
}

bool MakeIcon(const TextRaster& raster, const GoalIcon& icon, const std::string& outDir) {
  const std::vector<Color> colours = Colours(icon.colour);
  if (colours.empty()) {
    std::fprintf(stderr, "contentgen: no flower colour \"%s\"\n", icon.colour);
    return false;
  }
  const std::string number = Number(icon);
  const Mask text = number.empty() ? Mask() : raster.RenderText(number);
  // The ink of the number: its columns and rows.
  int left = text.width, right = -1, top = text.height, bottom = -1;
  for (int y = 0; y < text.height; ++y) {
    for (int x = 0; x < text.width; ++x) {
      if (text.At(x, y) <= 0.0f) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const bool written = right >= left;
  const int width = written ? kTextLeft + (right - left + 1) + kTextRight : kHeight;

  Canvas c(width, kHeight);
  const Color rim = icon.limit ? kRed : kGold;
  c.FillRoundedRect(0.0f, 0.0f, float(width), float(kHeight), kMiddle, Solid(rim));
  c.FillRoundedRect(1.5f, 1.5f, float(width) - 1.5f, float(kHeight) - 1.5f, kMiddle - 1.5f,
                    Solid(WithAlpha(kPlumDark, 0.9f)));
  switch (icon.kind) {
    case Kind::kTime: DrawClock(c, rim); break;
    case Kind::kLongChains: DrawLongChain(c, colours); break;
    case Kind::kBlocks: DrawBlocks(c, colours); break;
    case Kind::kChains: DrawChain(c, colours); break;
    case Kind::kMoves: DrawMove(c); break;
    case Kind::kClearAll: DrawClearBoard(c); break;
    case Kind::kTiles: DrawTiles(c); break;
  }
  if (written) {
    const int y = (kHeight - (bottom - top + 1) + 1) / 2 - top;
    c.FillMask(text, kTextLeft - left, y, Solid(icon.limit ? Rgb(0xFFC8B8) : kCream));
  }
  Canvas placed(kMargin + width, kHeight);
  placed.Paste(c, kMargin, 0);
  return placed.SavePng(outDir + "/" + IconFile(icon));
}

}  // namespace

bool MakeGoalArt(const FontFiles& fonts, const std::string& outDir) {
  TextRaster raster;
  if (!raster.Open(fonts.bold, kTextPixels)) return false;
  for (const GoalIcon& icon : kIcons) {
    if (!MakeIcon(raster, icon, outDir)) return false;
  }
  return true;
}

}  // namespace contentgen
