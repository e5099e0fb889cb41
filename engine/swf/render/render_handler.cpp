/*
 * Forwards every drawing and bitmap call to one process-wide render handler, and keeps the stage
 * rectangle that the current frame can show. set_render_handler installs the handler; with none
 * installed, the bitmap makers return a bare bitmap_info and the other calls do nothing.
 * begin_frame records the shown rectangle before it forwards, and end_frame forgets it, so
 * get_frame_shown_rect answers only between those two calls.
 */
#include "engine/swf/render/render_handler.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {
// Null until set_render_handler installs a handler; every forwarder below checks it on each call.
render_handler* s_render_handler = nullptr;
// Set by begin_frame, and true only when all four edges of s_frame_shown are finite; end_frame
// clears it.
bool s_frame_shown_known = false;
rect s_frame_shown;
}  // namespace

void set_render_handler(render_handler* handler) { s_render_handler = handler; }
render_handler* get_render_handler() { return s_render_handler; }

namespace render {

bitmap_info* create_bitmap_empty() {
  return s_render_handler ? s_render_handler->create_bitmap_empty() : new bitmap_info;
}
bitmap_info* create_bitmap_alpha(int width, int height, const uint8_t* data) {
  return s_render_handler ? s_render_handler->create_bitmap_alpha(width, height, data) : new bitmap_info;
}
bitmap_info* create_bitmap_rgb(image_rgb* image) {
  return s_render_handler ? s_render_handler->create_bitmap_rgb(image) : new bitmap_info;
}
bitmap_info* create_bitmap_rgba(image_rgba* image) {
  return s_render_handler ? s_render_handler->create_bitmap_rgba(image) : new bitmap_info;
}
void delete_bitmap(bitmap_info* bitmap) {
  if (s_render_handler) s_render_handler->delete_bitmap(bitmap);
}
void begin_frame(rgba background, int vx, int vy, int vw, int vh, float x0, float x1, float y0, float y1) {
  // The viewport's offset moves the frame rectangle by (vx / vw, vy / vh) of its size.
  const float shift_x = vw > 0 ? (x1 - x0) * static_cast<float>(vx) / static_cast<float>(vw) : 0.0f;
  const float shift_y = vh > 0 ? (y1 - y0) * static_cast<float>(vy) / static_cast<float>(vh) : 0.0f;
  // Taking the min and max over all four values keeps the box ordered even when x0 > x1 or y0 >
  // y1.
  s_frame_shown.m_x_min = std::min({x0, x1, x0 - shift_x, x1 - shift_x});
  s_frame_shown.m_x_max = std::max({x0, x1, x0 - shift_x, x1 - shift_x});
  s_frame_shown.m_y_min = std::min({y0, y1, y0 - shift_y, y1 - shift_y});
  s_frame_shown.m_y_max = std::max({y0, y1, y0 - shift_y, y1 - shift_y});
  // A NaN or infinite edge (from NaN or overflowing inputs) leaves the rectangle unknown.
  s_frame_shown_known = std::isfinite(s_frame_shown.m_x_min) && std::isfinite(s_frame_shown.m_x_max) &&
                        std::isfinite(s_frame_shown.m_y_min) && std::isfinite(s_frame_shown.m_y_max);
  // The rectangle is recorded even without a handler, so get_frame_shown_rect still works when
  // nothing is drawn.
  if (s_render_handler) s_render_handler->begin_frame(background, vx, vy, vw, vh, x0, x1, y0, y1);
}
void end_frame() {
  s_frame_shown_known = false;
  if (s_render_handler) s_render_handler->end_frame();
}
bool get_frame_shown_rect(rect* shown) {
  // When the rectangle is unknown, *shown is left untouched.
  if (s_frame_shown_known) *shown = s_frame_shown;
  return s_frame_shown_known;
}
void set_matrix(const matrix& m) {
  if (s_render_handler) s_render_handler->set_matrix(m);
}
void set_color_transform(const cxform& cx) {
  if (s_render_handler) s_render_handler->set_color_transform(cx);
}
void draw_triangle_strip(const int16_t* coords, int vertex_count) {
  if (s_render_handler) s_render_handler->draw_triangle_strip(coords, vertex_count);
}
void draw_line_strip(const int16_t* coords, int vertex_count) {
  if (s_render_handler) s_render_handler->draw_line_strip(coords, vertex_count);
}
void disable_fill(int side) {
  if (s_render_handler) s_render_handler->disable_fill(side);
}
void set_fill_color(int side, rgba color) {
  if (s_render_handler) s_render_handler->set_fill_color(side, color);
}
void set_fill_bitmap(int side, bitmap_info* bitmap, const matrix& m, render_handler::bitmap_wrap_mode wrap) {
  if (s_render_handler) s_render_handler->set_fill_bitmap(side, bitmap, m, wrap);
}
void disable_line() {
  if (s_render_handler) s_render_handler->disable_line();
}
void set_line_color(rgba color) {
  if (s_render_handler) s_render_handler->set_line_color(color);
}
void set_line_width(float width) {
  if (s_render_handler) s_render_handler->set_line_width(width);
}
void draw_bitmap_quad(const matrix& m, bitmap_info* bitmap, const rect& coords, const rect& uv, rgba color) {
  if (s_render_handler) s_render_handler->draw_bitmap_quad(m, bitmap, coords, uv, color);
}
void set_antialiased(bool enable) {
  if (s_render_handler) s_render_handler->set_antialiased(enable);
}
void begin_mask() {
  if (s_render_handler) s_render_handler->begin_mask();
}
void end_mask() {
  if (s_render_handler) s_render_handler->end_mask();
}
void disable_mask() {
  if (s_render_handler) s_render_handler->disable_mask();
}

}  // namespace render
}  // namespace swf
