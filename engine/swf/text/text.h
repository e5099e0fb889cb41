#pragma once

#include <cstdint>
#include <vector>

#include "engine/swf/base/array.h"
#include "engine/swf/base/records.h"
#include "engine/swf/movie/movie_definition.h"
#include "engine/swf/text/font.h"

namespace swf {

class character;

// How a run of glyphs is drawn: font, colour, position and height (twips).
struct text_style {
  smart_ptr<font> m_font;  // resolved on first use
  int m_font_id = -1;
  rgba m_color{255, 255, 255, 255};
  float m_x_offset = 0.0f;
  float m_y_offset = 0.0f;
  float m_text_height = 1.0f;
  bool m_has_x_offset = false;
  bool m_has_y_offset = false;
  // The font id named no font when last looked up: the run is skipped without a new line.
  bool m_font_missing = false;
};

struct glyph_entry {
  int m_glyph_index = -1;  // -1: the font has no glyph for the character
  float m_glyph_advance = 0.0f;  // twips
};

// The glyphs of a run. One glyph is kept in place and more on the heap, so that a run of
// one glyph takes no block of its own: a text field narrower than a glyph makes a run
// for every character of its text. Resized as the player's array is (to n + n/4 entries
// when it grows past its room or falls to half of it); a copy takes as many as it needs.
class glyph_array {
 public:
  glyph_array() : m_heap(nullptr) {}
  glyph_array(const glyph_array& other) : glyph_array() { assign(other.begin(), other.size()); }
  glyph_array(glyph_array&& other) noexcept;
  glyph_array& operator=(const glyph_array& other);
  glyph_array& operator=(glyph_array&& other) noexcept;
  ~glyph_array() { free_heap(); }

  int size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  // The entries it has room for (one while kept in place).
  int capacity() const { return on_heap() ? m_capacity : 1; }
  // The bytes it holds on the heap (none while kept in place).
  size_t heap_bytes() const { return on_heap() ? static_cast<size_t>(m_capacity) * sizeof(glyph_entry) : 0; }
  // The bytes a copy of count entries holds on the heap.
  static size_t heap_bytes_of(int count) { return count > 1 ? static_cast<size_t>(count) * sizeof(glyph_entry) : 0; }

  void resize(int n);
  void push_back(const glyph_entry& entry);
  void clear() { resize(0); }
  // Takes count entries, with room for just those.
  void assign(const glyph_entry* entries, int count);

  glyph_entry& operator[](int i) { return data()[i]; }
  const glyph_entry& operator[](int i) const { return data()[i]; }
  glyph_entry* begin() { return data(); }
  glyph_entry* end() { return data() + m_size; }
  const glyph_entry* begin() const { return data(); }
  const glyph_entry* end() const { return data() + m_size; }

 private:
  bool on_heap() const { return m_capacity > 0; }
  glyph_entry* data() { return on_heap() ? m_heap : &m_one; }
  const glyph_entry* data() const { return on_heap() ? m_heap : &m_one; }
  // Moves the first count entries to a block of capacity entries (0: back in place).
  void move_to(int capacity, int count);
  void free_heap();

  union {
    glyph_entry* m_heap;
    glyph_entry m_one;
  };
  int m_size = 0;
  int m_capacity = 0;  // entries of the heap block; 0 while kept in place
};

// A run of glyphs in one style.
struct glyph_record {
  text_style m_style;
  glyph_array m_glyphs;
};

// The glyphs of a list of runs cut into blocks of 64 (a block may span runs), and the
// blocks into sections of 64, each with a box that holds whatever its glyphs can draw,
// in the coordinates of the runs. Drawing tests a section's box first and looks inside
// only where it can show, so text far off the stage or outside its field costs a test a
// section rather than one a glyph. Built at the first draw; built again when the owner
// lays its runs out anew (clear) or when a font's glyph textures change.
class glyph_cull_index {
 public:
  static constexpr int kGlyphsPerBlock = 64;
  static constexpr int kBlocksPerSection = 64;

  // Where a block starts: its run, its first glyph in the run and the pen there (the
  // run's offsets taken).
  struct block {
    int m_record = 0;
    int m_glyph = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int m_glyphs = 0;    // glyphs of the block, drawn or not
    int m_drawable = 0;  // glyphs that draw something
    rect m_box;          // meaningful while m_drawable > 0
  };
  struct section {
    int m_first_block = 0;
    int m_blocks = 0;
    int m_drawable = 0;
    rect m_box;
  };

  void clear();
  // Builds the index when it does not match the runs; resolves the runs' fonts on the way
  // (a font that is missing is logged once, and its run skipped, as drawing does).
  void update(array<glyph_record>& records, movie_definition_sub* root_def);

  const std::vector<block>& blocks() const { return m_blocks; }
  const std::vector<section>& sections() const { return m_sections; }

 private:
  std::vector<block> m_blocks;
  std::vector<section> m_sections;
  bool m_built = false;
  int m_records = 0;
  int64_t m_texture_changes = 0;
};

// Static text (DefineText, DefineText2): glyph runs placed by the text's own matrix.
class text_character : public character_def {
 public:
  explicit text_character(movie_definition_sub* root_def) : m_root_def(root_def) {}

  void read(stream* in, int tag_type, movie_definition_sub* m);
  void display(character* instance) override;
  bool get_bound_local(rect* bound) override {
    *bound = m_rect;
    return m_rect.m_x_min <= m_rect.m_x_max && m_rect.m_y_min <= m_rect.m_y_max;
  }

  const rect& get_bound() const { return m_rect; }
  const matrix& get_matrix() const { return m_matrix; }
  array<glyph_record>& get_text_glyph_records() { return m_text_glyph_records; }

 private:
  movie_definition_sub* m_root_def;
  rect m_rect;
  matrix m_matrix;
  array<glyph_record> m_text_glyph_records;
  glyph_cull_index m_cull_index;
};

// Draws glyph runs for an instance under the given matrix: each glyph from its texture
// when the text is small enough on screen, else from its outline; a missing glyph as an
// empty box. Only glyphs that can show are drawn: a glyph whose box lies wholly outside
// the part of the stage the frame shows (render::get_frame_shown_rect), or outside the
// box given (a text field's own, in the coordinates of the runs), is left out. The index
// (the runs' own, kept by their owner) leaves out whole blocks and sections of them, so
// a frame's text drawing is bounded by what is on screen, not by the length of the text.
void draw_glyph_records(const matrix& m, character* inst, array<glyph_record>& records,
                        movie_definition_sub* root_def, glyph_cull_index* index, const rect* box = nullptr);

// Glyphs drawn by draw_glyph_records in this process so far, glyphs it left out as they
// could not show, and the boxes it tested (a section's, a block's or a glyph's): the work
// of drawing text, which tests and benchmarks count.
int64_t get_glyphs_drawn_count();
int64_t get_glyphs_left_out_count();
int64_t get_glyph_boxes_tested_count();

// The static text tag loader: DefineText (11) and DefineText2 (33).
void define_text_loader(stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swf
