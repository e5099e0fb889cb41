// Static text: the glyph runs of DefineText and DefineText2 and the drawing of glyph runs
// shared with edit text fields.

#include "engine/swf/text/text.h"

#include <algorithm>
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
      m_text_glyph_records.resize(m_text_glyph_records.size() + 1);
      glyph_record& record = m_text_glyph_records[m_text_glyph_records.size() - 1];
      record.m_style = style;
      record.m_glyphs.resize(count);
      for (int i = 0; i < count; ++i) {
        record.m_glyphs[i].m_glyph_index = static_cast<int>(in->read_uint(glyph_bits));
        record.m_glyphs[i].m_glyph_advance = static_cast<float>(in->read_sint(advance_bits));
      }
    }
  }
  (void)m;
}

void text_character::display(character* instance) {
  draw_glyph_records(m_matrix, instance, m_text_glyph_records, m_root_def);
}

namespace {

int64_t g_glyphs_drawn = 0;
int64_t g_glyphs_left_out = 0;

// True when the boxes certainly do not meet (a box that is not a number meets everything:
// what a matrix that is not finite draws is drawn as before).
bool boxes_miss(const rect& a, const rect& b) {
  return a.m_x_max < b.m_x_min || a.m_x_min > b.m_x_max || a.m_y_max < b.m_y_min || a.m_y_min > b.m_y_max;
}

// The empty box of a missing glyph, as drawn, in font units.
const rect kEmptyBoxBound{32.0f, 480.0f, -656.0f, 32.0f};

}  // namespace

int64_t get_glyphs_drawn_count() { return g_glyphs_drawn; }
int64_t get_glyphs_left_out_count() { return g_glyphs_left_out; }

void draw_glyph_records(const matrix& m, character* inst, array<glyph_record>& records,
                        movie_definition_sub* root_def, const rect* box) {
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

  float x = 0.0f;
  float y = 0.0f;
  for (int i = 0; i < records.size(); ++i) {
    glyph_record& record = records[i];
    text_style& style = record.m_style;
    if (style.m_font == nullptr) {
      if (style.m_font_missing) continue;
      style.m_font = root_def ? root_def->get_font(style.m_font_id) : nullptr;
      if (style.m_font == nullptr) {
        // Logged once for the run; later frames skip it quietly.
        style.m_font_missing = true;
        log_error("error: text style with undefined font; font_id = %d\n", style.m_font_id);
        continue;
      }
    }
    const font* fnt = style.m_font.get_ptr();
    float scale = style.m_text_height / 1024.0f;
    int nominal = fnt->get_cached_glyph_nominal_size();
    float screen_height = scale * max_scale * pixel_scale * 51.2f;
    bool use_textures = fontlib::max_textured_height(fnt) >= screen_height;
    if (style.m_has_x_offset) x = style.m_x_offset;
    if (style.m_has_y_offset) y = style.m_y_offset;
    (*s_fill_styles)[0].m_color = style.m_color;
    rgba color = cx.transform(style.m_color);

    for (int j = 0; j < record.m_glyphs.size(); ++j) {
      const int index = record.m_glyphs[j].m_glyph_index;
      const float advance = record.m_glyphs[j].m_glyph_advance;
      const cached_glyph& cached = fnt->cached_glyph_of(index);
      shape_character* outline = index == -1 ? nullptr : fnt->glyph_shape(index);
      const bool from_texture = index != -1 && cached.has_texture() && (use_textures || outline == nullptr);
      if (index != -1 && !from_texture && !outline) {  // nothing to draw
        x += advance;
        continue;
      }

      // What the glyph draws, in the coordinates of the runs, then on the stage.
      rect glyph_box = kEmptyBoxBound;
      if (index != -1) glyph_box = from_texture ? fontlib::cached_glyph_quad(cached, nominal) : fnt->outline_box(index);
      rect local;
      local.m_x_min = x + std::min(glyph_box.m_x_min * scale, glyph_box.m_x_max * scale);
      local.m_x_max = x + std::max(glyph_box.m_x_min * scale, glyph_box.m_x_max * scale);
      local.m_y_min = y + std::min(glyph_box.m_y_min * scale, glyph_box.m_y_max * scale);
      local.m_y_max = y + std::max(glyph_box.m_y_min * scale, glyph_box.m_y_max * scale);
      bool left_out = box && boxes_miss(local, *box);
      if (!left_out && on_stage_only) {
        rect on_stage;
        on_stage.enclose_transformed_rect(mat, local);
        left_out = boxes_miss(on_stage, shown);
      }
      if (left_out) {
        ++g_glyphs_left_out;
        x += advance;
        continue;
      }

      matrix glyph_matrix = mat;
      glyph_matrix.concatenate_translation(x, y);
      glyph_matrix.concatenate_scale(scale);
      if (index == -1) {
        render::set_matrix(glyph_matrix);
        render::set_line_color(color);
        render::draw_line_strip(kEmptyBox, 5);
        ++g_glyphs_drawn;
      } else if (from_texture) {
        fontlib::draw_cached_glyph(glyph_matrix, cached, color, nominal);
        ++g_glyphs_drawn;
      } else if (outline) {
        outline->display_with_mesh_cache(glyph_matrix, cx, pixel_scale, *s_fill_styles, *s_line_styles);
        ++g_glyphs_drawn;
      }
      x += advance;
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
