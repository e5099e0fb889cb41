// Fonts: the DefineFont, DefineFont2 and DefineFontInfo readers and the metric queries.

#include "engine/swf/text/font.h"

#include "engine/swf/base/log.h"
#include "engine/swf/base/stream.h"
#include "engine/swf/movie/tag_loaders.h"
#include "engine/swf/shape/shape.h"
#include "engine/swf/text/edit_text.h"
#include "engine/swf/text/text.h"

namespace swf {

font::~font() { delete[] m_name; }

// Dispatches on the tag type alone; any other type reads nothing and leaves the font with no glyph
// slots.
void font::read(stream* in, int tag_type, movie_definition_sub* m) {
  if (tag_type == 10) {
    read_define_font(in, m);
  } else if (tag_type == 48) {
    read_define_font2(in, m);
  }
}

// A position already read reuses its outline and moves the stream to where that first reading
// ended. So after a run of glyphs the stream stands where it would have stood had each outline
// been read again, and read_define_font2 relies on that when it checks that the glyph data ends at
// the code table.
bool font::read_glyph(stream* in, int glyph_index, int position, int tag_type, outlines_by_position* outlines) {
  // An offset that points outside the tag leaves the glyph without an outline.
  if (position < 0 || position >= in->get_tag_end_position()) return true;
  // Offsets that point at one outline share it: a small tag whose thousands of offsets
  // name one long outline costs that outline once.
  auto read_before = outlines->find(position);
  if (read_before != outlines->end()) {
    m_glyphs[glyph_index] = read_before->second.m_outline;
    in->set_position(read_before->second.m_end);
    return true;
  }
  in->set_position(position);
  // A position the stream cannot reach leaves this glyph empty; the callers' loops then stop on
  // the stream error.
  if (in->has_error()) return true;
  smart_ptr<shape_character> outline(new shape_character);
  outline->read(in, tag_type, false, m_owning_movie);
  // The outline is charged only once it is read. When the charge is refused, it is dropped before
  // it is stored or given to the glyph, so the slot stays empty.
  if (m_owning_movie && !m_owning_movie->charge_decoded_bytes(outline->get_outline_bytes())) return false;
  (*outlines)[position] = outline_at{outline, in->get_position()};
  m_glyphs[glyph_index] = outline;
  return true;
}

// The offset table has no count of its own: its first offset is where it ends, so it holds
// first_offset / 2 entries. For example, a first offset of 20 gives 10 glyphs, and offsets[0] = 20
// points just past the table. Offsets count from table_base, and a first offset of 0 gives a font
// with no glyphs.
void font::read_define_font(stream* in, movie_definition_sub* m) {
  int table_base = in->get_position();
  int first_offset = in->read_u16();
  int count = first_offset / 2;
  array<int> offsets;
  offsets.resize(count);
  if (count > 0) offsets[0] = first_offset;
  for (int i = 1; i < count; ++i) offsets[i] = in->read_u16();
  m_glyphs.resize(count);
  // The cached glyph slots are sized with the outline slots, so the same glyph index works in
  // both.
  m_cached_glyphs.resize(count);
  // A definition made to skip font shapes (flag 1) keeps the glyph slots empty.
  if (m && m->get_create_font_shapes() != 0) return;
  outlines_by_position outlines;
  // The loop ends on a stream error or when the budget refuses an outline; the glyphs after that
  // point keep empty slots.
  for (int i = 0; i < count && !in->has_error(); ++i) {
    if (!read_glyph(in, i, table_base + offsets[i], 2, &outlines)) break;
  }
}

void font::read_define_font2(stream* in, movie_definition_sub* m) {
  // The eight flags are one-bit fields read in this order from the first byte of the body.
  bool has_layout = in->read_uint(1) != 0;
  m_shift_jis = in->read_uint(1) != 0;
  m_unicode = in->read_uint(1) != 0;
  m_ansi = in->read_uint(1) != 0;
  bool wide_offsets = in->read_uint(1) != 0;
  m_wide_codes = in->read_uint(1) != 0;
  m_italic = in->read_uint(1) != 0;
  m_bold = in->read_uint(1) != 0;
  in->read_u8();  // language code
  delete[] m_name;
  m_name = in->read_string_with_length();
  int count = in->read_u16();
  int table_base = in->get_position();
  // The offsets and the code table position are 64-bit, so table_base plus a 32-bit offset cannot
  // overflow an int.
  array<int64_t> offsets;
  offsets.resize(count);
  for (int i = 0; i < count; ++i) offsets[i] = wide_offsets ? in->read_u32() : in->read_u16();
  int64_t code_table_offset = wide_offsets ? in->read_u32() : in->read_u16();
  int64_t code_table_position = table_base + code_table_offset;
  m_glyphs.resize(count);
  m_cached_glyphs.resize(count);
  // On a read error the slots stay sized but empty, and no code table or layout is read.
  if (in->has_error()) return;

  if (m && m->get_create_font_shapes() != 0) {
    // With shapes skipped, the stream jumps straight to the code table; a table that starts at or
    // past the tag end leaves the font with no codes.
    if (code_table_position >= in->get_tag_end_position()) return;
    in->set_position(static_cast<int>(code_table_position));
  } else {
    outlines_by_position outlines;
    for (int i = 0; i < count && !in->has_error(); ++i) {
      int64_t position = table_base + offsets[i];
      // Outlines past the movie's budget leave the font without its tables.
      if (!read_glyph(in, i, position > in->get_tag_end_position() ? -1 : static_cast<int>(position), 22,
                      &outlines)) {
        return;
      }
    }
    // Glyph data that does not end where the code table starts leaves the font with
    // outlines only.
    if (in->has_error() || in->get_position() != code_table_position) return;
  }

  // Reads one code per glyph slot from the current position, which is the start of the code table.
  read_code_table(in);
  // Without the layout flag, ascent, descent and leading stay 0 and the advance table stays empty,
  // so advance_of logs once and gives 0 for every real glyph.
  if (!has_layout) return;
  m_ascent = in->read_s16();
  m_descent = in->read_s16();
  m_leading = in->read_s16();
  m_advance_table.resize(count);
  for (int i = 0; i < count; ++i) m_advance_table[i] = in->read_s16();
  for (int i = 0; i < count && !in->has_error(); ++i) {
    // Each glyph's bounds are read only to step past them; none are kept.
    rect bounds;
    bounds.read(in);
  }
  int kerning_count = in->read_u16();
  for (int i = 0; i < kerning_count && !in->has_error(); ++i) {
    kerning_pair pair;
    // Kerning codes are 16 bits wide with wide codes and 8 bits otherwise, matching the width of
    // the code table.
    if (m_wide_codes) {
      pair.m_left = in->read_u16();
      pair.m_right = in->read_u16();
    } else {
      pair.m_left = in->read_u8();
      pair.m_right = in->read_u8();
    }
    float adjustment = in->read_s16();
    // A pair is stored only when its whole record, adjustment included, was read.
    if (in->has_error()) break;
    m_kerning_pairs.add(pair, adjustment);
  }
}

// Clears the table, then reads one code per glyph slot. It stops at the first read error, keeping
// the codes read so far. For example, the codes 65, 66, 65 map 65 to glyph 0 and 66 to glyph 1,
// and glyph 2 is left with no code.
void font::read_code_table(stream* in) {
  m_code_table.clear();
  for (int i = 0; i < m_glyphs.size(); ++i) {
    uint16_t code = m_wide_codes ? in->read_u16() : in->read_u8();
    if (in->has_error()) break;
    // A code given twice keeps its first glyph.
    if (!m_code_table.find_value(code)) m_code_table.add(code, i);
  }
}

// Replaces the name, the flags and the code table. How many codes are read comes from the glyph
// count that an earlier font tag set, so a font with no glyphs reads none.
void font::read_font_info(stream* in) {
  delete[] m_name;
  m_name = in->read_string_with_length();
  uint8_t flags = in->read_u8();
  m_unicode = (flags & 0x20) != 0;
  m_shift_jis = (flags & 0x10) != 0;
  m_ansi = (flags & 0x08) != 0;
  m_italic = (flags & 0x04) != 0;
  m_bold = (flags & 0x02) != 0;
  m_wide_codes = (flags & 0x01) != 0;
  read_code_table(in);
}

int font::glyph_index_of(uint16_t code) const {
  // -1 is the result unless the table's get stores an index for the code.
  int index = -1;
  m_code_table.get(code, &index);
  return index;
}

float font::advance_of(int glyph_index) const {
  // The missing glyph is checked before the table, so it advances 512 units even in a font without
  // layout data.
  if (glyph_index == -1) return 512.0f;
  if (m_advance_table.size() == 0) {
    // The log budget is static, so the empty-table error is logged at most once for all fonts
    // together.
    static log_budget once(1);
    if (once.take()) {
      log_error("error: empty advance table in font %s\n", m_name ? m_name : "");
    }
    return 0.0f;
  }
  if (glyph_index >= 0 && glyph_index < m_advance_table.size()) return m_advance_table[glyph_index];
  return 0.0f;
}

float font::kerning_of(uint16_t left, uint16_t right) const {
  float adjustment = 0.0f;
  // The adjustment is 0 unless a pair is stored for exactly this left-then-right order of codes.
  m_kerning_pairs.get(kerning_pair{left, right}, &adjustment);
  return adjustment;
}

shape_character* font::glyph_shape(int glyph_index) const {
  // Gives null both for an index outside the slots and for a slot whose outline was never read.
  if (glyph_index < 0 || glyph_index >= m_glyphs.size()) return nullptr;
  return m_glyphs[glyph_index].get_ptr();
}

namespace {

// Every path start, control point and anchor counts, so the box encloses the curves but can be
// larger than their tight bounds. Paths flagged m_new_shape add no points.
rect box_of_points(const shape_character& outline) {
  rect box;
  bool found = false;
  auto include = [&](float x, float y) {
    if (!found) {
      box.m_x_min = box.m_x_max = x;
      box.m_y_min = box.m_y_max = y;
      found = true;
    } else {
      box.expand_to_point(x, y);
    }
  };
  for (const shape_path& path : outline.get_paths()) {
    if (path.m_new_shape) continue;
    include(path.m_ax, path.m_ay);
    for (const shape_edge& edge : path.m_edges) {
      include(edge.m_cx, edge.m_cy);
      include(edge.m_ax, edge.m_ay);
    }
  }
  return box;  // the origin when the outline has no points
}

}  // namespace

const rect& font::outline_box(int glyph_index) const {
  // The shared origin box is allocated once for the process and returned for every glyph without
  // an outline.
  static const rect* origin = new rect;
  const shape_character* outline = glyph_shape(glyph_index);
  if (!outline) return *origin;
  const size_t index = static_cast<size_t>(glyph_index);
  // The per-index caches are sized on first use. When the glyph count changes they are rebuilt
  // empty, while the boxes by outline pointer stay valid.
  if (m_outline_boxes.size() != static_cast<size_t>(m_glyphs.size())) {
    m_outline_boxes.assign(static_cast<size_t>(m_glyphs.size()), rect());
    m_outline_box_known.assign(static_cast<size_t>(m_glyphs.size()), false);
  }
  if (!m_outline_box_known[index]) {
    // Glyphs that share one outline (one offset for many glyphs) share its box.
    auto known = m_outline_boxes_by_shape.find(outline);
    if (known == m_outline_boxes_by_shape.end()) {
      known = m_outline_boxes_by_shape.emplace(outline, box_of_points(*outline)).first;
    }
    m_outline_boxes[index] = known->second;
    m_outline_box_known[index] = true;
  }
  return m_outline_boxes[index];
}

const cached_glyph& font::cached_glyph_of(int glyph_index) const {
  static const cached_glyph* empty = new cached_glyph;
  if (glyph_index < 0 || glyph_index >= m_cached_glyphs.size()) return *empty;
  return m_cached_glyphs[glyph_index];
}

namespace {
// One counter is shared by every font in the process, not kept per font.
int64_t g_glyph_texture_changes = 0;
}  // namespace

void font::set_cached_glyph(int glyph_index, const cached_glyph& glyph) {
  // An index outside the slots changes nothing and is not counted.
  if (glyph_index < 0 || glyph_index >= m_cached_glyphs.size()) return;
  m_cached_glyphs[glyph_index] = glyph;
  ++g_glyph_texture_changes;
}

void font::set_cached_glyph_nominal_size(int size) {
  // The counter moves even when the size stays the same, so anything worked out from the quads is
  // recomputed.
  m_cached_glyph_nominal_size = size;
  ++g_glyph_texture_changes;
}

int64_t font::get_glyph_texture_changes() { return g_glyph_texture_changes; }

// ---- loaders --------------------------------------------------------------------------

void define_font_loader(stream* in, int tag_type, movie_definition_sub* m) {
  // The id comes first in both DefineFont and DefineFont2; the body follows.
  int font_id = in->read_u16();
  smart_ptr<font> f(new font(m));
  f->read(in, tag_type, m);
  // The font is registered even when its reading stopped early, keeping whatever glyphs and tables
  // it got.
  m->add_font(font_id, f.get_ptr());
}

void define_font_info_loader(stream* in, int, movie_definition_sub* m) {
  int font_id = in->read_u16();
  // DefineFontInfo only adds to a font defined earlier; an unknown id is logged and the body is
  // not read.
  if (font* f = m->get_font(font_id)) {
    f->read_font_info(in);
  } else {
    log_error("define_font_info_loader: can't find font w/ id %d\n", font_id);
  }
}

void register_text_loaders() {
  register_tag_loader(10, define_font_loader);
  // Tags 11 and 33 both go to the static text loader.
  register_tag_loader(11, define_text_loader);
  register_tag_loader(13, define_font_info_loader);
  register_tag_loader(33, define_text_loader);
  register_tag_loader(37, define_edit_text_loader);
  register_tag_loader(48, define_font_loader);
}

}  // namespace swf
