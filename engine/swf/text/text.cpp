// Static text: the glyph runs of DefineText and DefineText2 and the drawing of glyph runs
// shared with edit text fields.

#include "engine/swf/text/text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/swf/base/log.h"
#include "engine/swf/base/stream.h"
#include "engine/swf/movie/character.h"
#include "engine/swf/render/render_handler.h"
#include "engine/swf/shape/styles.h"
#include "engine/swf/text/fontlib.h"

namespace swf {

// ---- glyph arrays ------------------------------------------------------------------------

glyph_array::glyph_array(glyph_array&& other) noexcept : m_heap(nullptr) { *this = std::move(other); }

glyph_array& glyph_array::operator=(const glyph_array& other) {
  if (this != &other) assign(other.begin(), other.size());
  return *this;
}

glyph_array& glyph_array::operator=(glyph_array&& other) noexcept {
  if (this == &other) return *this;
  free_heap();
  if (other.on_heap()) {
    m_heap = other.m_heap;
  } else {
    m_one = other.m_one;
  }
  m_size = other.m_size;
  m_capacity = other.m_capacity;
  other.m_heap = nullptr;
  other.m_size = 0;
  other.m_capacity = 0;
  return *this;
}

void glyph_array::free_heap() {
  if (on_heap()) delete[] m_heap;
  m_heap = nullptr;
  m_capacity = 0;
}

void glyph_array::move_to(int capacity, int count) {
  if (capacity <= 1) {
    const glyph_entry first = count > 0 ? data()[0] : glyph_entry();
    free_heap();
    m_one = first;
    return;
  }
  glyph_entry* block = new glyph_entry[static_cast<size_t>(capacity)];
  std::copy(data(), data() + count, block);
  free_heap();
  m_heap = block;
  m_capacity = capacity;
}

void glyph_array::resize(int n) {
  if (n < 0) n = 0;
  const int kept = std::min(n, m_size);
  if (n <= 1) {
    if (on_heap()) move_to(0, kept);
  } else if (!on_heap() || n > m_capacity || n <= m_capacity / 2) {
    move_to(n + n / 4, kept);
  }
  for (int i = kept; i < n; ++i) data()[i] = glyph_entry();
  m_size = n;
}

void glyph_array::push_back(const glyph_entry& entry) {
  const glyph_entry copy = entry;  // the entry may lie in this array
  resize(m_size + 1);
  data()[m_size - 1] = copy;
}

void glyph_array::assign(const glyph_entry* entries, int count) {
  if (count < 0) count = 0;
  if (count <= 1) {
    const glyph_entry first = count > 0 ? entries[0] : glyph_entry();
    free_heap();
    m_one = first;
  } else {
    glyph_entry* block = new glyph_entry[static_cast<size_t>(count)];
    std::copy(entries, entries + count, block);
    free_heap();
    m_heap = block;
    m_capacity = count;
  }
  m_size = count;
}

// ---- static text ---------------------------------------------------------------------------

void text_character::read(stream* in, int tag_type, movie_definition_sub* m) {
  m_rect.read(in);
  m_matrix.read(in);
  int glyph_bits = in->read_u8();
  int advance_bits = in->read_u8();
  // The stream refuses fields wider than 32 bits: such a text ends here, without runs.
  if (glyph_bits > 32 || advance_bits > 32) {
    log_error("error: text_character::read -- glyph bits %d, advance bits %d\n", glyph_bits, advance_bits);
    return;
  }

  text_style style;
  bool last_was_style = false;
  for (;;) {
    int first_byte = in->read_u8();
    if (first_byte == 0 || in->has_error()) break;
    if (!last_was_style) {
      // A style record.
      last_was_style = true;
      bool has_font = (first_byte & 0x08) != 0;
      bool has_color = (first_byte & 0x04) != 0;
      bool has_y_offset = (first_byte & 0x02) != 0;
      bool has_x_offset = (first_byte & 0x01) != 0;
      if (has_font) {
        style.m_font_id = in->read_u16();
        style.m_font = nullptr;
        style.m_font_missing = false;
      }
      if (has_color) {
        if (tag_type == 11) {
          style.m_color.read_rgb(in);
        } else {
          style.m_color.read_rgba(in);
        }
      }
      style.m_has_x_offset = has_x_offset;
      style.m_x_offset = has_x_offset ? in->read_s16() : 0.0f;
      style.m_has_y_offset = has_y_offset;
      style.m_y_offset = has_y_offset ? in->read_s16() : 0.0f;
      if (has_font) style.m_text_height = in->read_u16();
    } else {
      // A glyph record: the first byte is its glyph count (1 to 255).
      last_was_style = false;
      int count = first_byte;
      // The runs count against the movie's decoded bytes: a file of a few megabytes
      // can hold tens of millions of glyphs of a bit or two each.
      const int more = m_text_glyph_records.size() + 1;
      const size_t grown =
          static_cast<size_t>(std::max(0, m_text_glyph_records.capacity_for(more) - m_text_glyph_records.capacity()));
      if (m && !m->charge_decoded_bytes(grown * sizeof(glyph_record) + glyph_array::heap_bytes_of(count))) {
        log_error("error: text_character::read -- the text's runs end at run %d\n", m_text_glyph_records.size());
        break;
      }
      m_text_glyph_records.resize(more);
      glyph_record& record = m_text_glyph_records[m_text_glyph_records.size() - 1];
      record.m_style = style;
      record.m_glyphs.resize(count);
      for (int i = 0; i < count; ++i) {
        record.m_glyphs[i].m_glyph_index = static_cast<int>(in->read_uint(glyph_bits));
        record.m_glyphs[i].m_glyph_advance = static_cast<float>(in->read_sint(advance_bits));
      }
    }
  }
}

void text_character::display(character* instance) {
  draw_glyph_records(m_matrix, instance, m_text_glyph_records, m_root_def, &m_cull_index);
}

namespace {

int64_t g_glyphs_drawn = 0;
int64_t g_glyphs_left_out = 0;
int64_t g_glyph_boxes_tested = 0;

// True when the boxes certainly do not meet (a box that is not a number meets everything:
// what a matrix that is not finite draws is drawn as before).
bool boxes_miss(const rect& a, const rect& b) {
  return a.m_x_max < b.m_x_min || a.m_x_min > b.m_x_max || a.m_y_max < b.m_y_min || a.m_y_min > b.m_y_max;
}

// The empty box of a missing glyph, as drawn, in font units.
const rect kEmptyBoxBound{32.0f, 480.0f, -656.0f, 32.0f};

// A box in font units, scaled and put at the pen, with its corners in order.
rect place_box(const rect& b, float scale, float x, float y) {
  rect local;
  local.m_x_min = x + std::min(b.m_x_min * scale, b.m_x_max * scale);
  local.m_x_max = x + std::max(b.m_x_min * scale, b.m_x_max * scale);
  local.m_y_min = y + std::min(b.m_y_min * scale, b.m_y_max * scale);
  local.m_y_max = y + std::max(b.m_y_min * scale, b.m_y_max * scale);
  return local;
}

// Grows a box to hold another; a box that is not a number makes the sum hold everything,
// so that what may show is never left out.
void add_box(rect* sum, bool* started, const rect& b) {
  const bool finite = std::isfinite(b.m_x_min) && std::isfinite(b.m_x_max) && std::isfinite(b.m_y_min) &&
                      std::isfinite(b.m_y_max);
  const float inf = std::numeric_limits<float>::infinity();
  const rect& add = finite ? b : rect{-inf, inf, -inf, inf};
  if (!*started) {
    *sum = add;
    *started = true;
    return;
  }
  sum->m_x_min = std::min(sum->m_x_min, add.m_x_min);
  sum->m_x_max = std::max(sum->m_x_max, add.m_x_max);
  sum->m_y_min = std::min(sum->m_y_min, add.m_y_min);
  sum->m_y_max = std::max(sum->m_y_max, add.m_y_max);
}

// Resolves the run's font the first time it is drawn; false when the font is missing
// (logged once for the run; later frames skip it quietly).
bool resolve_font(text_style& style, movie_definition_sub* root_def) {
  if (style.m_font != nullptr) return true;
  if (style.m_font_missing) return false;
  style.m_font = root_def ? root_def->get_font(style.m_font_id) : nullptr;
  if (style.m_font != nullptr) return true;
  style.m_font_missing = true;
  log_error("error: text style with undefined font; font_id = %d\n", style.m_font_id);
  return false;
}

// Where a glyph may draw, whichever way it is drawn (from its texture or its outline),
// in font units; false when it draws nothing.
bool glyph_reach(const font& fnt, int index, rect* reach) {
  if (index == -1) {
    *reach = kEmptyBoxBound;
    return true;
  }
  const cached_glyph& cached = fnt.cached_glyph_of(index);
  bool started = false;
  if (cached.has_texture()) add_box(reach, &started, fontlib::cached_glyph_quad(cached, fnt.get_cached_glyph_nominal_size()));
  if (fnt.glyph_shape(index)) add_box(reach, &started, fnt.outline_box(index));
  return started;
}

}  // namespace

int64_t get_glyphs_drawn_count() { return g_glyphs_drawn; }
int64_t get_glyphs_left_out_count() { return g_glyphs_left_out; }
int64_t get_glyph_boxes_tested_count() { return g_glyph_boxes_tested; }

// ---- the index of glyph blocks ---------------------------------------------------------

void glyph_cull_index::clear() {
  m_blocks = std::vector<block>();
  m_sections = std::vector<section>();
  m_built = false;
  m_records = 0;
}

void glyph_cull_index::update(array<glyph_record>& records, movie_definition_sub* root_def) {
  const int64_t changes = font::get_glyph_texture_changes();
  if (m_built && m_records == records.size() && m_texture_changes == changes) return;
  clear();
  m_built = true;
  m_records = records.size();
  m_texture_changes = changes;

  // The pen moves as drawing moves it: a run's offsets are taken where it starts, a run
  // whose font is missing is passed over whole.
  float x = 0.0f;
  float y = 0.0f;
  bool box_started = false;
  for (int i = 0; i < records.size(); ++i) {
    glyph_record& record = records[i];
    text_style& style = record.m_style;
    if (!resolve_font(style, root_def)) continue;
    const font& fnt = *style.m_font;
    const float scale = style.m_text_height / 1024.0f;
    if (style.m_has_x_offset) x = style.m_x_offset;
    if (style.m_has_y_offset) y = style.m_y_offset;
    // Runs mostly repeat a few glyphs: the last glyph's reach serves the next one alike.
    int last_index = -2;
    bool last_draws = false;
    rect reach;
    for (int j = 0; j < record.m_glyphs.size(); ++j) {
      if (m_blocks.empty() || m_blocks.back().m_glyphs == kGlyphsPerBlock) {
        m_blocks.push_back(block{i, j, x, y, 0, 0, rect()});
        box_started = false;
      }
      block& b = m_blocks.back();
      ++b.m_glyphs;
      const int glyph_index = record.m_glyphs[j].m_glyph_index;
      if (glyph_index != last_index) {
        last_index = glyph_index;
        last_draws = glyph_reach(fnt, glyph_index, &reach);
      }
      if (last_draws) {
        ++b.m_drawable;
        add_box(&b.m_box, &box_started, place_box(reach, scale, x, y));
      }
      x += record.m_glyphs[j].m_glyph_advance;
    }
  }

  for (int first = 0; first < static_cast<int>(m_blocks.size()); first += kBlocksPerSection) {
    section s;
    s.m_first_block = first;
    s.m_blocks = std::min(kBlocksPerSection, static_cast<int>(m_blocks.size()) - first);
    bool started = false;
    for (int k = first; k < first + s.m_blocks; ++k) {
      if (m_blocks[k].m_drawable == 0) continue;
      s.m_drawable += m_blocks[k].m_drawable;
      add_box(&s.m_box, &started, m_blocks[k].m_box);
    }
    m_sections.push_back(s);
  }
}

// ---- drawing -------------------------------------------------------------------------------

void draw_glyph_records(const matrix& m, character* inst, array<glyph_record>& records,
                        movie_definition_sub* root_def, glyph_cull_index* index, const rect* box) {
  static std::vector<fill_style>* s_fill_styles = new std::vector<fill_style>(1);
  static const std::vector<line_style>* s_line_styles = new std::vector<line_style>;
  static const int16_t kEmptyBox[10] = {32, 32, 480, 32, 480, -656, 32, -656, 32, 32};

  matrix mat = inst->get_world_matrix();
  mat.concatenate(m);
  cxform cx = inst->get_world_cxform();
  float pixel_scale = inst->get_pixel_scale();
  float max_scale = mat.get_max_scale();
  rect shown;
  const bool on_stage_only = render::get_frame_shown_rect(&shown);

  // True when a box in the coordinates of the runs cannot show.
  auto cannot_show = [&](const rect& local) {
    ++g_glyph_boxes_tested;
    if (box && boxes_miss(local, *box)) return true;
    if (!on_stage_only) return false;
    rect on_stage;
    on_stage.enclose_transformed_rect(mat, local);
    return boxes_miss(on_stage, shown);
  };

  // What drawing a run takes, worked out where the pen enters it.
  const font* fnt = nullptr;
  float scale = 1.0f;
  int nominal = 0;
  bool use_textures = false;
  rgba color;
  auto enter = [&](const text_style& style) {
    fnt = style.m_font.get_ptr();
    scale = style.m_text_height / 1024.0f;
    nominal = fnt->get_cached_glyph_nominal_size();
    const float screen_height = scale * max_scale * pixel_scale * 51.2f;
    use_textures = fontlib::max_textured_height(fnt) >= screen_height;
    (*s_fill_styles)[0].m_color = style.m_color;
    color = cx.transform(style.m_color);
  };

  // Draws count glyphs from glyph j of run i on, the pen at x, y, crossing into the runs
  // that follow as drawing does.
  auto draw_glyphs = [&](int i, int j, float x, float y, int count) {
    enter(records[i].m_style);
    while (count > 0 && i < records.size()) {
      glyph_record& record = records[i];
      if (j == record.m_glyphs.size()) {
        // The next run that has a font; its offsets move the pen.
        do {
          ++i;
        } while (i < records.size() && records[i].m_style.m_font == nullptr);
        if (i == records.size()) return;
        const text_style& style = records[i].m_style;
        if (style.m_has_x_offset) x = style.m_x_offset;
        if (style.m_has_y_offset) y = style.m_y_offset;
        enter(style);
        j = 0;
        continue;
      }
      const int glyph_index = record.m_glyphs[j].m_glyph_index;
      const float advance = record.m_glyphs[j].m_glyph_advance;
      ++j;
      --count;
      const cached_glyph& cached = fnt->cached_glyph_of(glyph_index);
      shape_character* outline = glyph_index == -1 ? nullptr : fnt->glyph_shape(glyph_index);
      const bool from_texture = glyph_index != -1 && cached.has_texture() && (use_textures || outline == nullptr);
      if (glyph_index != -1 && !from_texture && !outline) {  // nothing to draw
        x += advance;
        continue;
      }

      // What the glyph draws, in the coordinates of the runs.
      rect glyph_box = kEmptyBoxBound;
      if (glyph_index != -1) {
        glyph_box = from_texture ? fontlib::cached_glyph_quad(cached, nominal) : fnt->outline_box(glyph_index);
      }
      if (cannot_show(place_box(glyph_box, scale, x, y))) {
        ++g_glyphs_left_out;
        x += advance;
        continue;
      }

      matrix glyph_matrix = mat;
      glyph_matrix.concatenate_translation(x, y);
      glyph_matrix.concatenate_scale(scale);
      if (glyph_index == -1) {
        render::set_matrix(glyph_matrix);
        render::set_line_color(color);
        render::draw_line_strip(kEmptyBox, 5);
      } else if (from_texture) {
        fontlib::draw_cached_glyph(glyph_matrix, cached, color, nominal);
      } else {
        outline->display_with_mesh_cache(glyph_matrix, cx, pixel_scale, *s_fill_styles, *s_line_styles);
      }
      ++g_glyphs_drawn;
      x += advance;
    }
  };

  glyph_cull_index own_index;
  if (!index) index = &own_index;
  index->update(records, root_def);
  const std::vector<glyph_cull_index::block>& blocks = index->blocks();
  for (const glyph_cull_index::section& s : index->sections()) {
    if (s.m_drawable == 0) continue;
    if (cannot_show(s.m_box)) {
      g_glyphs_left_out += s.m_drawable;
      continue;
    }
    for (int k = s.m_first_block; k < s.m_first_block + s.m_blocks; ++k) {
      const glyph_cull_index::block& b = blocks[static_cast<size_t>(k)];
      if (b.m_drawable == 0) continue;
      if (cannot_show(b.m_box)) {
        g_glyphs_left_out += b.m_drawable;
        continue;
      }
      draw_glyphs(b.m_record, b.m_glyph, b.m_x, b.m_y, b.m_glyphs);
    }
  }
}

void define_text_loader(stream* in, int tag_type, movie_definition_sub* m) {
  int character_id = in->read_u16();
  smart_ptr<text_character> ch(new text_character(m));
  ch->read(in, tag_type, m);
  m->add_character(character_id, ch.get_ptr());
}

}  // namespace swf
