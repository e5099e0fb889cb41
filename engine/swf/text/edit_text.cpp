// Edit text fields: the DefineEditText reader, the layout of a field's text into glyph
// runs (newlines, backspace, kerning, word wrap, margins, alignment) and the members
// scripts see.

#include "engine/swf/text/edit_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/swf/action/action_buffer.h"
#include "engine/swf/action/environment.h"
#include "engine/swf/base/log.h"
#include "engine/swf/base/stream.h"
#include "engine/swf/movie/movie_root.h"
#include "engine/swf/render/render_handler.h"
#include "engine/swf/text/fontlib.h"

namespace swf {

namespace {

// The gap kept free at a line's right end, in twips.
constexpr float kRightGutter = 80.0f;

// Missing-glyph lines the process writes in all.
constexpr int kMaxMissingGlyphLines = 10;

int16_t to_coordinate(float v) {
  if (!(v > -32768.0f)) return -32768;  // NaN too
  if (v > 32767.0f) return 32767;
  return static_cast<int16_t>(v);
}

float clamp01(double v) {
  if (!(v > 0.0)) return 0.0f;
  if (v > 1.0) return 1.0f;
  return static_cast<float>(v);
}

int channel_of(float multiplier) {
  // Rounded, so that a colour written through "textColor" reads back unchanged.
  long c = std::lround(static_cast<double>(multiplier) * 255.0);
  return static_cast<int>(std::clamp(c, 0L, 255L));
}

}  // namespace

// ---- definition ----------------------------------------------------------------------

void edit_text_definition::read(stream* in, int, movie_definition_sub*) {
  m_rect.read(in);
  in->align();
  bool has_text = in->read_uint(1) != 0;
  m_word_wrap = in->read_uint(1) != 0;
  m_multiline = in->read_uint(1) != 0;
  m_password = in->read_uint(1) != 0;
  m_readonly = in->read_uint(1) != 0;
  bool has_color = in->read_uint(1) != 0;
  bool has_max_length = in->read_uint(1) != 0;
  bool has_font = in->read_uint(1) != 0;
  in->read_uint(1);
  m_auto_size = in->read_uint(1) != 0;
  bool has_layout = in->read_uint(1) != 0;
  m_no_select = in->read_uint(1) != 0;
  m_border = in->read_uint(1) != 0;
  in->read_uint(1);
  m_html = in->read_uint(1) != 0;
  m_use_outlines = in->read_uint(1) != 0;

  if (has_font) {
    m_font_id = in->read_u16();
    m_text_height = in->read_u16();
  }
  if (has_color) m_color.read_rgba(in);
  if (has_max_length) m_max_length = in->read_u16();
  if (has_layout) {
    m_alignment = in->read_u8();
    m_left_margin = in->read_u16();
    m_right_margin = in->read_u16();
    m_indent = in->read_s16();
    m_leading = in->read_s16();
  }
  in->read_string(&m_variable_name);
  if (has_text) in->read_string(&m_default_text);
}

character* edit_text_definition::create_character_instance(character* parent, int id) {
  if (m_font == nullptr) {
    m_font = m_root_def ? m_root_def->get_font(m_font_id) : nullptr;
    if (m_font == nullptr) log_error("error: text style with undefined font; font_id = %d\n", m_font_id);
  }
  return new edit_text_character(parent, this, id);
}

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m) {
  int character_id = in->read_u16();
  smart_ptr<edit_text_definition> ch(new edit_text_definition(m));
  ch->read(in, tag_type, m);
  m->add_character(character_id, ch.get_ptr());
}

int utf8_cut_length(const char* text, int length, int max_bytes) {
  if (length <= max_bytes) return length;
  int cut = std::max(max_bytes, 0);
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// ---- instance ------------------------------------------------------------------------

edit_text_character::edit_text_character(character* parent, edit_text_definition* def, int id)
    : character(parent, id), m_def(def) {
  set_text_value(def->m_default_text.c_str());
  // The measured width stays 0 until the text next changes.
  m_text_bounding_box = rect();
  set_name(def->m_variable_name.c_str());
}

void edit_text_character::set_text_value(const char* new_text) {
  if (!new_text) new_text = "";
  int length = static_cast<int>(std::strlen(new_text));
  if (m_def->m_max_length > 0) length = utf8_cut_length(new_text, length, m_def->m_max_length);
  string text(new_text, length);
  if (text == m_text) return;
  m_text = text;
  lay_out_text();
}

template <class Take>
bool edit_text_character::walk_lines(font* f, bool log_missing, rect* text_box, int* laid_out, Take&& take) {
  const edit_text_definition& d = *m_def;
  const float scale = d.m_text_height / 1024.0f;
  const float line_gap = d.m_leading + f->get_leading() * scale;
  float x = std::max(0.0f, d.m_left_margin + d.m_indent);
  float y = d.m_text_height + (f->get_leading() - f->get_descent()) * scale;

  text_box->m_x_min = text_box->m_x_max = x;
  text_box->m_y_min = text_box->m_y_max = y - f->get_descent() * scale + d.m_text_height;

  // The line being laid out: where it starts and its glyphs so far.
  std::vector<glyph_entry> line;
  float line_x = x;
  float line_y = y;
  auto hand_over = [&](int count, float right_edge) {
    return take(laid_out_line{line_x, line_y, line.data(), count, right_edge});
  };

  int last_code = -1;
  int last_space = -1;
  const char* text = m_text.c_str();
  const char* cursor = text;
  *laid_out = 0;
  for (;;) {
    const char* character_start = cursor;
    uint32_t code = utf8_decode_next(&cursor);
    if (code == 0) break;
    if (last_code >= 0 && last_code <= 0xFFFF && code <= 0xFFFF) {
      x += f->kerning_of(static_cast<uint16_t>(last_code), static_cast<uint16_t>(code)) * scale;
    }
    last_code = static_cast<int>(std::min<uint32_t>(code, 0x7FFFFFFF));
    text_box->expand_to_point(x, y + f->get_descent() * scale);

    if (code == 13 || code == 10) {
      if (!hand_over(static_cast<int>(line.size()), x)) return false;
      *laid_out = static_cast<int>(cursor - text);
      x = std::max(0.0f, d.m_left_margin + d.m_indent);
      y += d.m_text_height + line_gap;
      line.clear();
      line_x = x;
      line_y = y;
      last_space = -1;
      continue;
    }
    if (code == 8) {
      // Backspace: the next glyph overprints the last one.
      if (!line.empty()) {
        x -= line.back().m_glyph_advance;
        line.back().m_glyph_advance = 0.0f;
      }
      continue;
    }
    if (code == 32) last_space = static_cast<int>(line.size());

    glyph_entry entry;
    entry.m_glyph_index = code <= 0xFFFF ? f->glyph_index_of(static_cast<uint16_t>(code)) : -1;
    if (entry.m_glyph_index == -1 && log_missing) {
      static log_budget s_missing_lines(kMaxMissingGlyphLines);
      if (s_missing_lines.take()) {
        log_error(
            "edit_text_character::display() -- missing glyph for char %d -- make sure character shapes for font %s "
            "are being exported into your SWF file!\n",
            static_cast<int>(code), f->get_name() ? f->get_name() : "");
      }
    }
    entry.m_glyph_advance = f->advance_of(entry.m_glyph_index) * scale;
    line.push_back(entry);
    x += entry.m_glyph_advance;

    if (x < d.m_rect.width() - d.m_right_margin - kRightGutter) continue;

    // Wrap: the line ends at the last space (which is dropped), or before its last glyph;
    // the glyphs after the break start the next line.
    float previous_x = x;
    y += d.m_text_height + line_gap;
    x = d.m_left_margin;
    const int count = static_cast<int>(line.size());
    int keep = count;
    int first_moved = count;
    if (last_space >= 0 && last_space < count) {
      previous_x -= line[static_cast<size_t>(last_space)].m_glyph_advance;
      keep = last_space;
      first_moved = last_space + 1;
    } else if (count > 0) {
      keep = first_moved = count - 1;
    }
    const float next_x = x;
    for (int i = first_moved; i < count; ++i) {
      previous_x -= line[static_cast<size_t>(i)].m_glyph_advance;
      x += line[static_cast<size_t>(i)].m_glyph_advance;
    }
    if (!hand_over(keep, previous_x)) return false;
    *laid_out = static_cast<int>(character_start - text);
    line.erase(line.begin(), line.begin() + first_moved);
    line_x = next_x;
    line_y = y;
    last_space = -1;
  }
  if (!hand_over(static_cast<int>(line.size()), x)) return false;
  *laid_out = static_cast<int>(cursor - text);
  return true;
}

// The layout is measured before it is made: the first walk counts its lines and what
// they would hold, and stops at the line that the movie's account could not hold; the
// second makes that many records at once, with room for just those, and charges them to
// the account.
// So a text of half a megabyte in a field one twip wide (a record for every character,
// tens of megabytes) neither grows its records step by step nor passes the bound: the
// layout stops there with one line, the field shows what was laid out and the movie
// plays on.
void edit_text_character::lay_out_text() {
  ++m_layout_count;
  // Each byte laid out counts against the frame's budget: a script that sets long texts
  // in a loop ends with it.
  charge_action_budget(m_text.length() / limits::kLaidOutTextBytesPerBudgetUnit);
  m_text_glyph_records.clear();
  m_cull_index.clear();
  m_layout_held.release();
  m_layout_cut = false;
  edit_text_definition& d = *m_def;
  if (d.m_font == nullptr) return;

  // The layout is charged to the field's movie; a field that outlived its movie (a script
  // of another movie kept it) is charged to the movie whose script sets its text, and
  // with neither it is not laid out: nothing would bound what it holds.
  movie_root* root = get_root();
  memory_account_id account = root ? root->get_memory_account() : 0;
  if (!is_memory_account_open(account)) account = get_current_memory_account();
  if (!is_memory_account_open(account)) return;

  if (d.m_font->get_glyph_count() == 0) {
    font* substitute = nullptr;
    for (int i = 0; i < fontlib::get_font_count() && !substitute; ++i) {
      font* candidate = fontlib::get_font(i);
      if (candidate && candidate->get_glyph_count() > 0) substitute = candidate;
    }
    // Without a substitute the field keeps its font (every character then shows as the
    // missing glyph); the line is written once per field, not at every change.
    if (substitute || !d.m_substitution_logged) {
      d.m_substitution_logged = true;
      const char* name = d.m_font->get_name();
      log_error("error: substituting font!  font '%s' has no glyphs, using font '%s'\n", name ? name : "<null>",
                substitute && substitute->get_name() ? substitute->get_name() : "<null>");
    }
    if (substitute) d.m_font = substitute;
  }
  font* f = d.m_font.get_ptr();

  int lines = 0;
  size_t glyph_bytes = 0;
  rect measured_box;
  int laid_out = 0;
  walk_lines(f, false, &measured_box, &laid_out, [&](const laid_out_line& line) {
    const int records = lines + 1;
    const size_t more_glyph_bytes = glyph_bytes + glyph_array::heap_bytes_of(line.m_count);
    const size_t bytes =
        static_cast<size_t>(records) * sizeof(glyph_record) + more_glyph_bytes;
    if (!memory_account_may_hold(account, bytes)) return false;
    lines = records;
    glyph_bytes = more_glyph_bytes;
    return true;
  });

  m_text_glyph_records.resize_exact(lines);
  text_style style;
  style.m_font_id = d.m_font_id;
  style.m_font = f;
  style.m_color = d.m_color;
  style.m_text_height = d.m_text_height;
  style.m_has_x_offset = true;
  style.m_has_y_offset = true;
  int stored = 0;
  const bool whole = walk_lines(f, true, &m_text_bounding_box, &laid_out, [&](const laid_out_line& line) {
    if (stored == lines) return false;
    glyph_record& record = m_text_glyph_records[stored++];
    record.m_style = style;
    record.m_style.m_x_offset = line.m_x + alignment_shift(line.m_right_edge);
    record.m_style.m_y_offset = line.m_y;
    record.m_glyphs.assign(line.m_glyphs, line.m_count);
    return true;
  });
  size_t held = static_cast<size_t>(m_text_glyph_records.capacity()) * sizeof(glyph_record);
  for (const glyph_record& record : m_text_glyph_records) held += record.m_glyphs.heap_bytes();
  if (!m_layout_held.grow(account, held)) {
    // The account was measured before; what it refuses now is not kept uncounted.
    m_text_glyph_records.clear();
    log_error("error: the text field '%s' would hold more than the %zu bytes its movie may; it is not laid out\n",
              d.m_variable_name.c_str(), limits::kMaxScriptBytesPerMovie);
    m_layout_cut = true;
    return;
  }
  if (!whole) {
    m_layout_cut = true;
    log_error("error: the text field '%s' would hold more than the %zu bytes its movie may; its layout stops at "
              "byte %d of %d\n",
              d.m_variable_name.c_str(), limits::kMaxScriptBytesPerMovie, laid_out, m_text.length());
  }
}

float edit_text_character::alignment_shift(float right_edge) const {
  const edit_text_definition& d = *m_def;
  const float extra = (d.m_rect.width() - d.m_right_margin) - right_edge - kRightGutter;
  if (d.m_alignment == edit_text_definition::ALIGN_RIGHT) return extra;
  if (d.m_alignment == edit_text_definition::ALIGN_CENTER) return extra / 2.0f;
  return 0.0f;
}

void edit_text_character::display() {
  if (m_def->m_border) {
    render::set_matrix(get_world_matrix());
    int16_t corners[4][2];
    for (int i = 0; i < 4; ++i) {
      point p = m_def->m_rect.get_corner(i);
      corners[i][0] = to_coordinate(p.m_x);
      corners[i][1] = to_coordinate(p.m_y);
    }
    const int strip_order[4] = {0, 1, 3, 2};
    int16_t strip[8];
    for (int i = 0; i < 4; ++i) {
      strip[i * 2] = corners[strip_order[i]][0];
      strip[i * 2 + 1] = corners[strip_order[i]][1];
    }
    render::set_fill_color(0, rgba(255, 255, 255, 255));
    render::draw_triangle_strip(strip, 4);
    const int line_order[5] = {0, 1, 2, 3, 0};
    int16_t outline[10];
    for (int i = 0; i < 5; ++i) {
      outline[i * 2] = corners[line_order[i]][0];
      outline[i * 2 + 1] = corners[line_order[i]][1];
    }
    render::set_line_color(rgba(0, 0, 0, 255));
    render::draw_line_strip(outline, 5);
  }
  // Only glyphs that meet the field's box (and the stage) are drawn; a box read with its
  // corners swapped is the same box.
  const rect& r = m_def->m_rect;
  rect box;
  box.m_x_min = std::min(r.m_x_min, r.m_x_max);
  box.m_x_max = std::max(r.m_x_min, r.m_x_max);
  box.m_y_min = std::min(r.m_y_min, r.m_y_max);
  box.m_y_max = std::max(r.m_y_min, r.m_y_max);
  draw_glyph_records(matrix(), this, m_text_glyph_records, m_def->m_root_def, &m_cull_index, &box);
  do_display_callback();
}

bool edit_text_character::get_member(const string& name, script_value* value) {
  standard_member_id id = get_standard_member(name);
  switch (id) {
    case M_X: value->set_double(get_matrix().m_[0][2] / 20.0); return true;
    case M_Y: value->set_double(get_matrix().m_[1][2] / 20.0); return true;
    case M_ALPHA: value->set_double(get_cxform().m_[3][0] * 100.0); return true;
    case M_VISIBLE: value->set_bool(get_visible()); return true;
    case M_WIDTH:
    case M_HEIGHT: {
      rect bounds;
      bounds.enclose_transformed_rect(get_world_matrix(), m_def->m_rect);
      value->set_double((id == M_WIDTH ? bounds.width() : bounds.height()) / 20.0);
      return true;
    }
    case M_TEXT: value->set_string(m_text.c_str()); return true;
    case M_TEXTWIDTH: value->set_double(m_text_bounding_box.width() / 20.0); return true;
    case M_TEXTCOLOR: {
      const cxform& cx = get_cxform();
      int color = (channel_of(cx.m_[0][0]) << 16) + (channel_of(cx.m_[1][0]) << 8) + channel_of(cx.m_[2][0]);
      value->set_int(color);
      return true;
    }
    default: return false;
  }
}

void edit_text_character::set_member(const string& name, const script_value& value) {
  switch (get_standard_member(name)) {
    case M_X:
    case M_Y: {
      matrix m = get_matrix();
      m.m_[get_standard_member(name) == M_X ? 0 : 1][2] = static_cast<float>(value.to_number() * 20.0);
      set_matrix(m);
      return;
    }
    case M_ALPHA: {
      cxform cx = get_cxform();
      cx.m_[3][0] = clamp01(value.to_number() * 0.01);
      set_cxform(cx);
      return;
    }
    case M_VISIBLE: set_visible(value.to_bool()); return;
    case M_TEXT: set_text_value(value.to_string().c_str()); return;
    case M_TEXTCOLOR: {
      uint32_t v = static_cast<uint32_t>(script_text::to_int32(value.to_number()));
      cxform cx = get_cxform();
      cx.m_[0][0] = clamp01(((v >> 16) & 255) / 255.0);
      cx.m_[1][0] = clamp01(((v >> 8) & 255) / 255.0);
      cx.m_[2][0] = clamp01((v & 255) / 255.0);
      set_cxform(cx);
      return;
    }
    default: return;
  }
}

}  // namespace swf
