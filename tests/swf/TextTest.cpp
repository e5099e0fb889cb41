// Static text: glyph runs read from DefineText and DefineText2 and drawn through the
// recording render handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/swf/movie/character.h"
#include "engine/swf/movie/movie_def_impl.h"
#include "engine/swf/render/render_handler.h"
#include "engine/swf/text/font.h"
#include "engine/swf/text/text.h"
#include "tests/swf/support/SwfTestDoubles.h"
#include "tools/swfwriter/SwfWriter.h"

namespace {

using swftest::Bytes;

swfw::Font TwoGlyphFont() {
  swfw::Font font;
  font.glyphs = {swfw::GlyphBox(0, -700, 400, 0), swfw::GlyphBox(0, -500, 300, 0)};
  font.codes = {'A', 'B'};
  swfw::FontLayout layout;
  layout.advances = {450, 350};
  layout.bounds = {{0, 400, -700, 0}, {0, 300, -500, 0}};
  font.layout = layout;
  return font;
}

// A movie of font 1 (unless left out) and the text 2, loaded.
struct LoadedText {
  explicit LoadedText(const Bytes& textTag, bool withFont = true) {
    swfw::Movie movie;
    if (withFont) movie.Add(swfw::DefineFont2(1, TwoGlyphFont()));
    movie.Add(textTag).ShowFrame().End();
    m = swftest::LoadMovie(movie.Build());
    t = m ? dynamic_cast<swf::text_character*>(m->get_character_def(2)) : nullptr;
  }
  void Draw() {
    swf::smart_ptr<swf::character> instance(t->create_character_instance(nullptr, 2));
    instance->display();
  }
  swftest::RecordingRenderHandler render;
  swf::smart_ptr<swf::movie_def_impl> m;
  swf::text_character* t = nullptr;
};

swfw::TextRecord GlyphRun(std::vector<std::pair<uint32_t, int32_t>> glyphs) {
  swfw::TextRecord r;
  r.glyphs = std::move(glyphs);
  return r;
}

TEST(TextTest, RecordsCarryTheirStyleAndLongRunsReadWhole) {
  swfw::Text text;
  text.bounds = {0, 4000, -300, 100};
  text.matrix = swfw::Matrix::Translate(100, 200);
  swfw::TextRecord first = GlyphRun({{0, 450}, {1, -350}});
  first.fontId = 1;
  first.height = 480;
  first.color = swfw::Color{10, 20, 30, 40};
  first.x = 15;
  first.y = -25;
  std::vector<std::pair<uint32_t, int32_t>> many;
  for (uint32_t i = 0; i < 200; ++i) many.push_back({i % 2, static_cast<int32_t>(i)});
  swfw::TextRecord second = GlyphRun(many);  // font and colour carry over, offsets do not
  for (int type : {swfw::kDefineText, swfw::kDefineText2}) {
    SCOPED_TRACE(type);
    text.records = {first, second};
    LoadedText l(swfw::DefineText(type, 2, text));
    ASSERT_NE(l.t, nullptr);
    EXPECT_FLOAT_EQ(l.t->get_matrix().m_[0][2], 100.0f);
    EXPECT_FLOAT_EQ(l.t->get_bound().m_x_max, 4000.0f);
    swf::array<swf::glyph_record>& records = l.t->get_text_glyph_records();
    ASSERT_EQ(records.size(), 2);
    const swf::text_style& a = records[0].m_style;
    EXPECT_EQ(a.m_font_id, 1);
    EXPECT_FLOAT_EQ(a.m_text_height, 480.0f);
    EXPECT_EQ(a.m_color.m_r, 10);
    EXPECT_EQ(a.m_color.m_a, type == swfw::kDefineText ? 255 : 40);
    EXPECT_TRUE(a.m_has_x_offset && a.m_has_y_offset);
    EXPECT_FLOAT_EQ(a.m_x_offset, 15.0f);
    EXPECT_FLOAT_EQ(a.m_y_offset, -25.0f);
    ASSERT_EQ(records[0].m_glyphs.size(), 2);
    EXPECT_EQ(records[0].m_glyphs[1].m_glyph_index, 1);
    EXPECT_FLOAT_EQ(records[0].m_glyphs[1].m_glyph_advance, -350.0f);

    const swf::text_style& b = records[1].m_style;
    EXPECT_EQ(b.m_font_id, 1);
    EXPECT_EQ(b.m_color.m_g, 20);
    EXPECT_FALSE(b.m_has_x_offset || b.m_has_y_offset);
    ASSERT_EQ(records[1].m_glyphs.size(), 200);
    EXPECT_EQ(records[1].m_glyphs[199].m_glyph_index, 1);
    EXPECT_FLOAT_EQ(records[1].m_glyphs[199].m_glyph_advance, 199.0f);
  }
}

TEST(TextTest, BitCountsBeyond32EndTheText) {
  swfw::Text text;
  swfw::TextRecord run = GlyphRun({{1, 450}});
  run.fontId = 1;
  text.records = {run};
  Bytes tag = swfw::DefineText(swfw::kDefineText2, 2, text);
  swfw::BitWriter head;
  swfw::WriteRect(head, text.bounds);
  swfw::WriteMatrix(head, text.matrix);
  size_t bits_at = 2 + 2 + head.size();  // header, id, bounds, matrix
  for (int which : {0, 1}) {
    SCOPED_TRACE(which);
    Bytes bad = tag;
    bad[bits_at + which] = 40;
    swftest::SwfLogCapture log;
    LoadedText l(bad);
    ASSERT_NE(l.t, nullptr);
    EXPECT_EQ(l.t->get_text_glyph_records().size(), 0);
    EXPECT_EQ(log.Count("error: text_character::read -- glyph bits"), 1u) << log.All();
  }
}

TEST(TextTest, DrawsOutlinesAndMissingGlyphsAsEmptyBoxes) {
  swfw::Text text;
  swfw::TextRecord run = GlyphRun({{0, 450}, {1, 350}, {0, 0}});
  run.fontId = 1;
  run.height = 1024 * 20;  // large on screen: drawn from outlines
  run.color = swfw::Color{200, 100, 50, 255};
  run.x = 1000;
  text.records = {run};
  LoadedText l(swfw::DefineText(swfw::kDefineText2, 2, text));
  ASSERT_NE(l.t, nullptr);
  l.t->get_text_glyph_records()[0].m_glyphs[1].m_glyph_index = -1;
  l.Draw();
  // One empty box with the run's colour, at x = 1000 + 450 and a scale of 20.
  EXPECT_EQ(l.render.Count("draw_line_strip 5"), 1u);
  EXPECT_EQ(l.render.Count("set_line_color 200,100,50,255"), 1u);
  EXPECT_EQ(l.render.Count("set_matrix 20 0 1450 0 20 0"), 1u);
  std::vector<int16_t> box = {32, 32, 480, 32, 480, -656, 32, -656, 32, 32};
  EXPECT_NE(std::find(l.render.strips.begin(), l.render.strips.end(), box), l.render.strips.end());
  // The two outlined glyphs draw filled in the run's colour.
  EXPECT_GE(l.render.Count("draw_triangle_strip"), 2u);
  EXPECT_GE(l.render.Count("set_fill_color 0 200,100,50,255"), 1u);
}

// While a frame is drawn, only glyphs that meet what its viewport shows are drawn: the
// stage, and the part of the plane that the viewport's own offset brings into view (the
// view matrix moves the stage by it). Outside a frame every glyph is drawn.
TEST(TextTest, OnlyGlyphsThatCanShowAreDrawn) {
  swfw::Text text;
  // Ten glyphs of font unit = twip, each 400 wide and 700 high, 1000 apart from x = -5000.
  std::vector<std::pair<uint32_t, int32_t>> glyphs(10, {0u, 1000});
  swfw::TextRecord run = GlyphRun(glyphs);
  run.fontId = 1;
  run.height = 1024;
  run.x = -5000;
  run.y = 1000;
  text.records = {run};
  LoadedText l(swfw::DefineText(swfw::kDefineText2, 2, text));
  ASSERT_NE(l.t, nullptr);
  struct Case {
    const char* name;
    bool in_frame;
    int vx, vy;     // the viewport's offset; it is 200 x 150 pixels
    float y0, y1;   // the stage's rows (its columns are 0 to 4000)
    int64_t drawn;  // of the glyphs at x = -5000, -4000 ... 4000
  };
  const Case cases[] = {
      {"outside a frame", false, 0, 0, 0, 3000, 10},
      {"the stage: x = 0 to 4000 (a glyph touching its edge counts)", true, 0, 0, 0, 3000, 5},
      {"offset by half the viewport: x = -2000 shows too", true, 100, 0, 0, 3000, 7},
      {"rows that the glyphs do not reach", true, 0, 0, 2000, 3000, 0},
      {"rows moved up into view by the offset", true, 0, 150, 2000, 3000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t drawn = swf::get_glyphs_drawn_count();
    const int64_t left_out = swf::get_glyphs_left_out_count();
    if (c.in_frame) swf::render::begin_frame(swf::rgba(), c.vx, c.vy, 200, 150, 0.0f, 4000.0f, c.y0, c.y1);
    l.Draw();
    if (c.in_frame) swf::render::end_frame();
    EXPECT_EQ(swf::get_glyphs_drawn_count() - drawn, c.drawn);
    EXPECT_EQ(swf::get_glyphs_left_out_count() - left_out, 10 - c.drawn);
  }
}

// Drawing leaves out whole blocks and sections of glyphs at once, yet draws exactly the
// glyphs whose own boxes meet the stage, however the text is turned, mirrored or
// stretched: 30 lines of 100 glyphs (runs cross the blocks of 64), one line in a font
// that is missing. The glyphs have no textures, so each draws its outline's box.
TEST(TextTest, BlocksOfGlyphsAreLeftOutOnlyWhereNoneOfThemCanShow) {
  constexpr int kLines = 30;
  constexpr int kPerLine = 100;
  constexpr int kMissingLine = 10;
  swfw::Text text;
  for (int line = 0; line < kLines; ++line) {
    swfw::TextRecord run;
    run.fontId = line == kMissingLine ? 9 : 1;
    run.height = 1024;
    run.x = 0;
    run.y = static_cast<int16_t>(1000 + line * 1000);
    for (int k = 0; k < kPerLine; ++k) run.glyphs.push_back({static_cast<uint32_t>((k + line) % 3 == 0), 600});
    text.records.push_back(std::move(run));
  }
  swftest::SwfLogCapture log;
  LoadedText l(swfw::DefineText(swfw::kDefineText2, 2, text));
  ASSERT_NE(l.t, nullptr);
  swf::font* f = l.m->get_font(1);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < f->get_glyph_count(); ++i) f->set_cached_glyph(i, swf::cached_glyph());
  swf::smart_ptr<swf::character> instance(l.t->create_character_instance(nullptr, 2));

  // The glyphs' boxes under the matrix that meet the stage of 20000 x 15000 twips.
  const swf::rect stage{0.0f, 20000.0f, 0.0f, 15000.0f};
  auto shown_under = [&](const swf::matrix& m) {
    int64_t shown = 0;
    for (int line = 0; line < kLines; ++line) {
      if (line == kMissingLine) continue;
      for (int k = 0; k < kPerLine; ++k) {
        const bool second = (k + line) % 3 == 0;  // glyph 1: 300 x 500, else 400 x 700
        const float x = k * 600.0f;
        const float y = 1000.0f + line * 1000.0f;
        const swf::rect local{x, x + (second ? 300.0f : 400.0f), y - (second ? 500.0f : 700.0f), y};
        swf::rect on_stage;
        on_stage.enclose_transformed_rect(m, local);
        if (!(on_stage.m_x_max < stage.m_x_min || on_stage.m_x_min > stage.m_x_max ||
              on_stage.m_y_max < stage.m_y_min || on_stage.m_y_min > stage.m_y_max)) {
          ++shown;
        }
      }
    }
    return shown;
  };
  struct Case {
    const char* name;
    float x_scale, y_scale, angle, tx, ty;
  };
  const Case cases[] = {
      {"moved left and down", 1.0f, 1.0f, 0.0f, -3000.0f, 2000.0f},
      {"turned a quarter", 1.0f, 1.0f, 1.5707964f, 20000.0f, -5000.0f},
      {"mirrored", -1.0f, 1.0f, 0.0f, 25000.0f, 0.0f},
      {"turned, mirrored and stretched", -0.7f, 1.6f, 0.5f, 30000.0f, 0.0f},
      {"shrunk onto the stage whole", 0.2f, 0.2f, 0.0f, 100.0f, 100.0f},
      {"far off the stage", 1.0f, 1.0f, 0.0f, -1.0e6f, 0.0f},
  };
  constexpr int64_t kDrawable = (kLines - 1) * kPerLine;
  int partly_shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    swf::matrix m;
    m.set_scale_rotation(c.x_scale, c.y_scale, c.angle);
    m.m_[0][2] = c.tx;
    m.m_[1][2] = c.ty;
    instance->set_matrix(m);
    const int64_t drawn = swf::get_glyphs_drawn_count();
    const int64_t left_out = swf::get_glyphs_left_out_count();
    const int64_t tested = swf::get_glyph_boxes_tested_count();
    swf::render::begin_frame(swf::rgba(), 0, 0, 200, 150, stage.m_x_min, stage.m_x_max, stage.m_y_min, stage.m_y_max);
    instance->display();
    swf::render::end_frame();
    const int64_t want = shown_under(m);
    if (want > 0 && want < kDrawable) ++partly_shown;
    EXPECT_EQ(swf::get_glyphs_drawn_count() - drawn, want);
    EXPECT_EQ(swf::get_glyphs_left_out_count() - left_out, kDrawable - want);
    if (want == 0) {
      EXPECT_EQ(swf::get_glyph_boxes_tested_count() - tested, 1);  // the one section's box
    }
  }
  EXPECT_EQ(partly_shown, 4);  // the first four cases show some of the glyphs, not all
  EXPECT_EQ(log.Count("error: text style with undefined font; font_id = 9\n"), 1u) << log.All();
}

// A run keeps one glyph in place and more on the heap, grows as the player's arrays do,
// and a copy takes just the room it needs.
TEST(TextTest, GlyphArraysKeepOneGlyphInPlace) {
  swf::glyph_array glyphs;
  EXPECT_EQ(glyphs.capacity(), 1);
  glyphs.push_back({7, 1.5f});
  EXPECT_EQ(glyphs.heap_bytes(), 0u);
  glyphs.resize(5);
  ASSERT_EQ(glyphs.size(), 5);
  EXPECT_EQ(glyphs.capacity(), 5 + 5 / 4);
  EXPECT_EQ(glyphs.heap_bytes(), 6 * sizeof(swf::glyph_entry));
  EXPECT_EQ(glyphs[0].m_glyph_index, 7);
  for (int i = 1; i < 5; ++i) glyphs[i] = {7 + i, 1.5f * (i + 1)};
  glyphs.push_back({12, 9.0f});  // within its room
  EXPECT_EQ(glyphs.capacity(), 6);
  glyphs.resize(5);
  swf::glyph_array copy = glyphs;
  EXPECT_EQ(copy.capacity(), 5);
  EXPECT_EQ(copy[4].m_glyph_advance, 7.5f);
  glyphs.resize(1);  // back in place, with its first glyph
  EXPECT_EQ(glyphs.heap_bytes(), 0u);
  EXPECT_EQ(glyphs[0].m_glyph_index, 7);
  glyphs.resize(3);  // grown: the new glyphs are missing ones
  EXPECT_EQ(glyphs[2].m_glyph_index, -1);
  swf::glyph_array moved = std::move(copy);
  EXPECT_EQ(moved.size(), 5);
  EXPECT_EQ(copy.size(), 0);
  EXPECT_EQ(copy.heap_bytes(), 0u);
}

TEST(TextTest, UnknownFontLogsOnceAndIsSkipped) {
  swfw::Text text;
  swfw::TextRecord run = GlyphRun({{0, 450}});
  run.fontId = 7;
  text.records = {run};
  swftest::SwfLogCapture log;
  LoadedText l(swfw::DefineText(swfw::kDefineText2, 2, text), false);
  ASSERT_NE(l.t, nullptr);
  l.Draw();
  l.Draw();
  EXPECT_EQ(log.Count("error: text style with undefined font; font_id = 7\n"), 1u) << log.All();
  EXPECT_EQ(l.render.Count("draw_"), 0u);
  EXPECT_EQ(l.render.Count("set_matrix"), 0u);
}

}  // namespace
