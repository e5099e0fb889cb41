// The glyph cache: each outline glyph of a movie's fonts is rasterised once at a fixed
// nominal size, cropped, and packed with the others into shared 256 x 256 alpha textures,
// so that small text is drawn as textured quads. Identical glyph images share one place.
// Also the font part of a movie's cache file, and the drawing of one cached glyph.

#include "engine/swf/text/fontlib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/swf/base/image.h"
#include "engine/swf/base/limits.h"
#include "engine/swf/base/log.h"
#include "engine/swf/movie/cache_file.h"
#include "engine/swf/movie/movie_definition.h"
#include "engine/swf/render/render_handler.h"
#include "engine/swf/shape/shape.h"
#include "engine/swf/shape/tesselate.h"

namespace swf::fontlib {

namespace {

constexpr int kTextureSize = 256;
constexpr int kNominalGlyphSize = 96;
// Glyphs are drawn at four times the nominal size and then box-filtered down. The 1536 units of
// the rendering box become 384 buffer pixels (0.25 pixels per unit), and after filtering 96 pixels
// (1/16 pixel per unit). A 1024-unit em therefore spans 256 buffer pixels and 64 nominal pixels.
constexpr int kRenderSize = kNominalGlyphSize * 4;
constexpr float kRenderingBox = 1536.0f;  // font units mapped onto the render buffer
constexpr int kMargin = 3;                // empty pixels around each packed crop
// Bytes of one glyph record in the cache file: index, texture, six floats.
constexpr int kGlyphRecordBytes = 4 + 2 + 6 * 4;

struct int_rect {
  int m_x_min, m_x_max, m_y_min, m_y_max;
};

struct int_point {
  int m_x, m_y;
};

// A rasterised glyph carries the hash of its crop, so later glyphs with an identical image can
// share its place in a texture.
struct rasterized_glyph {
  font* m_font = nullptr;
  int m_glyph_index = 0;
  std::shared_ptr<image_alpha> m_image;  // shared by the glyphs of one outline
  uint32_t m_hash = 0;
  float m_origin_x = 0.0f;  // the glyph origin inside the crop, pixels
  float m_origin_y = 0.0f;
};

// A glyph placed in the texture still being filled. Its bitmap is attached when that texture is
// closed.
struct pending_glyph {
  font* m_font;
  int m_glyph_index;
  cached_glyph m_glyph;
};

// Fills the coverage buffer from the trapezoids of one glyph outline.
class coverage_sink : public tesselate::trapezoid_sink {
 public:
  // The offsets, in font units, move the outline so that its box lands inside the buffer.
  coverage_sink(uint8_t* buffer, float x_offset, float y_offset)
      : m_buffer(buffer), m_x_offset(x_offset), m_y_offset(y_offset) {}

  void take_outline(int, const float*, int) override {}

  // Each pixel row from ceil(y0) up to ceil(y1) samples the trapezoid's left and right edges at
  // that row and fills the columns [xl, xr) with 255. Coverage here is all or nothing; grey levels
  // come from the later 4 x 4 filter. For example, with y0 = 8, y1 = 12 and row 10, f is 0.5, and
  // a left edge going from 20 to 24 gives xl = 22.
  void take_trapezoid(int, const tesselate::trapezoid& t) override {
    constexpr float kScale = static_cast<float>(kRenderSize) / kRenderingBox;
    float y0 = (t.m_y0 + m_y_offset) * kScale;
    float y1 = (t.m_y1 + m_y_offset) * kScale;
    float lx0 = (t.m_lx0 + m_x_offset) * kScale;
    float lx1 = (t.m_lx1 + m_x_offset) * kScale;
    float rx0 = (t.m_rx0 + m_x_offset) * kScale;
    float rx1 = (t.m_rx1 + m_x_offset) * kScale;
    // Empty, inverted, infinite or NaN spans are skipped.
    if (!(y1 > y0) || !std::isfinite(y0) || !std::isfinite(y1)) return;
    // Rows above the buffer are skipped without visiting them one by one.
    float first = std::max(std::ceil(y0), 0.0f);
    // The last row is clamped to the buffer height, so rows below it are never visited.
    float last = std::min(std::ceil(y1), static_cast<float>(kRenderSize));
    for (float y = first; y < last; y += 1.0f) {
      float f = (y - y0) / (y1 - y0);
      int xl = clamp_column(std::ceil(lx0 + (lx1 - lx0) * f));
      int xr = clamp_column(std::ceil(rx0 + (rx1 - rx0) * f));
      if (xr > xl) {
        int row = static_cast<int>(y);
        std::memset(m_buffer + row * kRenderSize + xl, 255, static_cast<size_t>(xr - xl));
        // The written rows are tracked so that filtering and clearing touch only those rows.
        m_first_row = std::min(m_first_row, row);
        m_last_row = std::max(m_last_row, row);
      }
    }
  }

  // The rows written, first to last; first > last when none was.
  int first_row() const { return m_first_row; }
  int last_row() const { return m_last_row; }

 private:
  static int clamp_column(float x) {
    // NaN and negative values go to column 0, and values past the right edge go to the last
    // column.
    if (!(x > 0.0f)) return 0;
    if (x > kRenderSize - 1) return kRenderSize - 1;
    return static_cast<int>(x);
  }
  uint8_t* m_buffer;
  float m_x_offset;
  float m_y_offset;
  // Starts with first > last, meaning no row was written.
  int m_first_row = kRenderSize;
  int m_last_row = -1;
};

// One build of glyph textures for a movie; while a cache is written, the closed
// textures are kept for the file as well.
class glyph_texture_builder {
 public:
  glyph_texture_builder(movie_definition_sub* m, std::vector<std::vector<uint8_t>>* saved, bool dummy)
      : m_movie(m), m_saved_textures(saved), m_dummy_textures(dummy) {}

  void build(const array<font*>& fonts) {
    std::vector<rasterized_glyph> glyphs;
    // Glyphs of one outline (offsets of a font tag that name the same outline) take the
    // image of the first without rasterising it again; none when it gave no image.
    constexpr size_t kNoImage = static_cast<size_t>(-1);
    std::unordered_map<const shape_character*, size_t> image_of_outline;
    int tried = 0;
    for (font* f : fonts) {
      if (!f) continue;
      // Every font gets the nominal size, including fonts that end up with no new glyphs.
      f->set_cached_glyph_nominal_size(std::max(1, kNominalGlyphSize));
      for (int i = 0; i < f->get_glyph_count(); ++i) {
        // A glyph that already has a texture is left as it is; save_cached_font_data clears them
        // all first so that every glyph is built again.
        if (f->cached_glyph_of(i).has_texture()) continue;
        shape_character* outline = f->glyph_shape(i);
        if (!outline) continue;
        auto same = image_of_outline.find(outline);
        if (same != image_of_outline.end()) {
          if (same->second == kNoImage) continue;
          // The twin copies the crop, the hash and the origin, which all depend only on the
          // outline, and takes this font and index.
          rasterized_glyph twin = glyphs[same->second];
          twin.m_font = f;
          twin.m_glyph_index = i;
          glyphs.push_back(std::move(twin));
          continue;
        }
        // The outline is marked as giving no image before any attempt, so glyphs that share an
        // outline which is skipped, cut off or empty are skipped too.
        image_of_outline[outline] = kNoImage;
        rect box;
        outline->compute_anchor_bound(&box);
        if (!(box.width() >= 0.0f)) continue;
        // tried counts distinct outlines across all fonts. The error is logged once, when the
        // count first passes the limit. The break leaves only this font's loop, and each later
        // font stops at its first new outline, though it still takes twins of outlines already
        // rasterised.
        if (tried++ == limits::kMaxTexturedGlyphsPerMovie) {
          log_error("error: more than %d glyphs to put in glyph textures; the rest are drawn from outlines\n",
                    limits::kMaxTexturedGlyphsPerMovie);
        }
        if (tried > limits::kMaxTexturedGlyphsPerMovie) break;
        rasterized_glyph g;
        if (rasterize(f, i, outline, box, &g)) {
          image_of_outline[outline] = glyphs.size();
          glyphs.push_back(std::move(g));
        }
      }
    }
    // Packing runs once, after every font has been rasterised.
    pack(&glyphs);
  }

 private:
  // Glyph y grows downward from the baseline. With no part below the baseline, y_offset 1536 puts
  // the baseline on the bottom buffer row, so the glyph fills upward from there. With y_max = 300,
  // y_offset is 1236 and the lowest point lands on the bottom row. Parts more than 1536 units from
  // the shifted origin are clipped by the sink.
  bool rasterize(font* f, int glyph_index, shape_character* outline, const rect& box, rasterized_glyph* out) {
    // The buffer is all 0 between glyphs: only the rows a glyph wrote are cleared again.
    if (m_coverage.empty()) m_coverage.assign(size_t(kRenderSize) * kRenderSize, 0);
    float x_offset = 0.0f;
    float y_offset = kRenderingBox;
    if (box.m_x_min < 0.0f) x_offset = -box.m_x_min;
    if (box.m_y_max > 0.0f) y_offset = kRenderingBox - box.m_y_max;
    coverage_sink sink(m_coverage.data(), x_offset, y_offset);
    // The curve tolerance is half a buffer pixel in font units: 1536 / 384 * 0.5 = 2.
    outline->tesselate(kRenderingBox / kRenderSize * 0.5f, &sink);
    // An outline that wrote no row gives no image.
    if (sink.first_row() > sink.last_row()) return false;

    // Box-filter 4 x 4 down to the nominal size and find the covered box.
    int min_x = kNominalGlyphSize, max_x = -1, min_y = kNominalGlyphSize, max_y = -1;
    // Only the 4-row blocks that hold written rows are filtered; for example, rows 10 to 37 give
    // blocks 2 to 9. Rows of m_image outside these blocks hold older data, but the crop only ever
    // reads rows inside them.
    for (int j = sink.first_row() / 4; j <= sink.last_row() / 4; ++j) {
      for (int i = 0; i < kNominalGlyphSize; ++i) {
        int sum = 0;
        for (int y = 0; y < 4; ++y) {
          const uint8_t* row = &m_coverage[size_t(j * 4 + y) * kRenderSize + size_t(i * 4)];
          sum += row[0] + row[1] + row[2] + row[3];
        }
        // Sixteen samples of 0 or 255 sum to at most 4080, and shifting right by 4 brings that
        // into 0..255.
        m_image[j][i] = static_cast<uint8_t>(sum >> 4);
        // Every sample is 0 or 255, so any filled sample makes the sum at least 255; this test
        // matches a nonzero filtered pixel.
        if (sum >= 16) {
          min_x = std::min(min_x, i);
          max_x = std::max(max_x, i);
          min_y = std::min(min_y, j);
          max_y = std::max(max_y, j);
        }
      }
    }
    // Clearing only the written rows restores the all-zero buffer that the next glyph needs.
    std::memset(&m_coverage[size_t(sink.first_row()) * kRenderSize], 0,
                size_t(sink.last_row() - sink.first_row() + 1) * kRenderSize);
    if (max_x < 0) return false;

    out->m_font = f;
    out->m_glyph_index = glyph_index;
    out->m_image = std::make_shared<image_alpha>(max_x - min_x + 1, max_y - min_y + 1);
    for (int y = min_y; y <= max_y; ++y) {
      std::memcpy(scanline(out->m_image.get(), y - min_y), &m_image[y][min_x], size_t(max_x - min_x + 1));
    }
    constexpr float kPixelsPerUnit = static_cast<float>(kNominalGlyphSize) / kRenderingBox;
    // The origin is the offset converted to nominal pixels, minus the crop's corner. For example,
    // y_offset 1536 puts the baseline at nominal row 96, and with min_y = 40 the origin is at 56
    // within the crop.
    out->m_origin_x = x_offset * kPixelsPerUnit - static_cast<float>(min_x);
    out->m_origin_y = y_offset * kPixelsPerUnit - static_cast<float>(min_y);
    out->m_hash = out->m_image->compute_hash();
    return true;
  }

  // Crops are sorted by width plus height, largest first; the sort is stable, so ties keep their
  // order. Each pass offers every unplaced glyph to the current texture, and the texture is closed
  // between passes until every glyph is placed.
  void pack(std::vector<rasterized_glyph>* list) {
    std::vector<rasterized_glyph>& glyphs = *list;
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const rasterized_glyph& a, const rasterized_glyph& b) {
      return a.m_image->m_width + a.m_image->m_height > b.m_image->m_width + b.m_image->m_height;
    });
    std::vector<bool> done(glyphs.size(), false);
    std::unordered_map<uint32_t, size_t> by_hash;
    size_t left = glyphs.size();
    while (left > 0) {
      bool progress = false;
      for (size_t i = 0; i < glyphs.size(); ++i) {
        if (done[i]) continue;
        rasterized_glyph& g = glyphs[i];
        if (share(g, glyphs, by_hash) || place(g, i, &by_hash)) {
          done[i] = true;
          --left;
          progress = true;
        }
      }
      // Nothing left fits this texture: close it and start the next one. A crop always
      // fits an empty texture, so a pass that placed nothing into one cannot repeat.
      if (left > 0) {
        if (!progress && m_pending.empty()) break;
        close_texture();
      }
    }
    // Closes the last texture; close_texture makes none when nothing is pending.
    close_texture();
  }

  // Takes the place of an earlier glyph with the same image.
  bool share(const rasterized_glyph& g, const std::vector<rasterized_glyph>& glyphs,
             const std::unordered_map<uint32_t, size_t>& by_hash) {
    // by_hash holds only glyphs that place() stored, so a match always names a glyph with its own
    // area in a texture.
    auto it = by_hash.find(g.m_hash);
    if (it == by_hash.end()) return false;
    const rasterized_glyph& twin = glyphs[it->second];
    // The images themselves are compared, so two different crops with the same hash do not share.
    if (!(*twin.m_image == *g.m_image)) return false;
    cached_glyph copy;
    const cached_glyph& placed = twin.m_font->cached_glyph_of(twin.m_glyph_index);
    if (placed.has_texture()) {
      copy = placed;
    } else {
      auto pending = std::find_if(m_pending.begin(), m_pending.end(), [&](const pending_glyph& p) {
        return p.m_font == twin.m_font && p.m_glyph_index == twin.m_glyph_index;
      });
      if (pending == m_pending.end()) return false;
      copy = pending->m_glyph;
    }
    // The UV box is the twin's, but the origin is worked out from this glyph's own origin inside
    // the same crop.
    copy.m_uv_origin.m_x = copy.m_uv_bounds.m_x_min + (kMargin + g.m_origin_x) / kTextureSize;
    copy.m_uv_origin.m_y = copy.m_uv_bounds.m_y_min + (kMargin + g.m_origin_y) / kTextureSize;
    // If the twin's texture is already closed, this glyph gets it at once; otherwise it waits in
    // the pending list and gets the texture when that closes.
    if (copy.has_texture()) {
      g.m_font->set_cached_glyph(g.m_glyph_index, copy);
    } else {
      m_pending.push_back({g.m_font, g.m_glyph_index, copy});
    }
    return true;
  }

  bool place(const rasterized_glyph& g, size_t index, std::unordered_map<uint32_t, size_t>* by_hash) {
    // The rect is the crop plus a margin on every side; for example, a 40 x 50 crop takes 46 x 56.
    int w = g.m_image->m_width + 2 * kMargin;
    int h = g.m_image->m_height + 2 * kMargin;
    // An empty pending list means no texture is open, so a fresh one is started before the first
    // placement into it.
    if (m_pending.empty()) start_texture();
    int x = 0, y = 0;
    if (!find_spot(w, h, &x, &y)) return false;
    // Only the crop is copied, so the margin pixels stay 0.
    for (int row = 0; row < g.m_image->m_height; ++row) {
      std::memcpy(&m_texture[size_t(y + kMargin + row) * kTextureSize + size_t(x + kMargin)],
                  scanline(g.m_image.get(), row), size_t(g.m_image->m_width));
    }
    cached_glyph c;
    // The UV box includes the margin.
    c.m_uv_bounds.m_x_min = static_cast<float>(x) / kTextureSize;
    c.m_uv_bounds.m_x_max = static_cast<float>(x + w) / kTextureSize;
    c.m_uv_bounds.m_y_min = static_cast<float>(y) / kTextureSize;
    c.m_uv_bounds.m_y_max = static_cast<float>(y + h) / kTextureSize;
    // The crop lies inside its margin: the origin is counted from the crop's corner.
    c.m_uv_origin.m_x = (static_cast<float>(x + kMargin) + g.m_origin_x) / kTextureSize;
    c.m_uv_origin.m_y = (static_cast<float>(y + kMargin) + g.m_origin_y) / kTextureSize;
    m_pending.push_back({g.m_font, g.m_glyph_index, c});
    // emplace keeps the first glyph stored for a hash, so later identical crops share with it.
    by_hash->emplace(g.m_hash, index);
    return true;
  }

  void start_texture() {
    // Clears the pixels and the occupancy bits, and leaves one anchor at the top-left corner.
    m_texture.assign(size_t(kTextureSize) * kTextureSize, 0);
    for (auto& row : m_occupied) row.fill(0);
    m_anchors.clear();
    m_anchors.push_back({0, 0});
  }

  // Free: inside the texture and no pixel of it taken by an earlier rect.
  bool available(const int_rect& r) const {
    // The max edges are exclusive. Each row is tested one 64-column word at a time against a mask
    // of the rect's columns.
    if (r.m_x_min < 0 || r.m_y_min < 0 || r.m_x_max > kTextureSize || r.m_y_max > kTextureSize) return false;
    for (int y = r.m_y_min; y < r.m_y_max; ++y) {
      for (int word = r.m_x_min / 64; word <= (r.m_x_max - 1) / 64; ++word) {
        if (m_occupied[size_t(y)][size_t(word)] & span_mask(word, r.m_x_min, r.m_x_max)) return false;
      }
    }
    return true;
  }

  void occupy(const int_rect& r) {
    for (int y = r.m_y_min; y < r.m_y_max; ++y) {
      for (int word = r.m_x_min / 64; word <= (r.m_x_max - 1) / 64; ++word) {
        m_occupied[size_t(y)][size_t(word)] |= span_mask(word, r.m_x_min, r.m_x_max);
      }
    }
  }

  // The bits of columns x0 .. x1 - 1 that fall in the 64-column word.
  static uint64_t span_mask(int word, int x0, int x1) {
    // For example, with columns 60 to 129: word 0 gives bits 60 to 63, and word 1 gives lo 0 and
    // hi 64, which is every bit.
    int lo = std::max(x0 - word * 64, 0);
    int hi = std::min(x1 - word * 64, 64);
    if (hi <= lo) return 0;
    uint64_t upper = hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1;
    return upper & ~((uint64_t(1) << lo) - 1);
  }

  // Anchors are tried in order, smallest min(x, y) first, and the first free rect is taken after
  // sliding it left as far as it fits. Anchors inside the taken rect are dropped, and new ones are
  // added at its bottom-left and top-right corners.
  bool find_spot(int w, int h, int* out_x, int* out_y) {
    for (const int_point& a : m_anchors) {
      int_rect r{a.m_x, a.m_x + w, a.m_y, a.m_y + h};
      if (!available(r)) continue;
      // Slide left while the space allows.
      while (r.m_x_min > 0) {
        int_rect left{r.m_x_min - 1, r.m_x_max - 1, r.m_y_min, r.m_y_max};
        if (!available(left)) break;
        r = left;
      }
      occupy(r);
      m_anchors.erase(std::remove_if(m_anchors.begin(), m_anchors.end(),
                                     [&](const int_point& p) {
                                       return p.m_x >= r.m_x_min && p.m_x < r.m_x_max && p.m_y >= r.m_y_min &&
                                              p.m_y < r.m_y_max;
                                     }),
                      m_anchors.end());
      add_anchor({r.m_x_min, r.m_y_max});
      add_anchor({r.m_x_max, r.m_y_min});
      *out_x = r.m_x_min;
      *out_y = r.m_y_min;
      return true;
    }
    return false;
  }

  // Keeps the anchors sorted by min(x, y); equal keys stay in insertion order.
  void add_anchor(int_point p) {
    auto key = [](const int_point& a) { return std::min(a.m_x, a.m_y); };
    size_t at = m_anchors.size();
    while (at > 0 && key(m_anchors[at - 1]) > key(p)) --at;
    m_anchors.insert(m_anchors.begin() + static_cast<std::ptrdiff_t>(at), p);
  }

  void close_texture() {
    // A texture is made only when glyphs are waiting for it.
    if (m_pending.empty()) return;
    if (m_saved_textures) {
      if (m_dummy_textures) {
        m_saved_textures->push_back({0});
      } else {
        m_saved_textures->push_back(m_texture);
      }
    }
    smart_ptr<bitmap_info> texture;
    // When the movie's bitmap mode is 1, an empty bitmap is made and the pixels are not handed to
    // the renderer.
    if (m_movie && m_movie->get_create_bitmaps() == 1) {
      texture = render::create_bitmap_empty();
    } else {
      texture = render::create_bitmap_alpha(kTextureSize, kTextureSize, m_texture.data());
    }
    // The texture is registered with the movie, and that order is what bitmap_index_of later turns
    // into file indexes.
    if (m_movie) m_movie->add_bitmap_info(texture.get_ptr());
    for (pending_glyph& p : m_pending) {
      p.m_glyph.m_bitmap_info = texture;
      p.m_font->set_cached_glyph(p.m_glyph_index, p.m_glyph);
    }
    m_pending.clear();
  }

  movie_definition_sub* m_movie;
  std::vector<std::vector<uint8_t>>* m_saved_textures;
  bool m_dummy_textures;
  std::vector<uint8_t> m_coverage;
  uint8_t m_image[kNominalGlyphSize][kNominalGlyphSize] = {};
  std::vector<uint8_t> m_texture;
  std::array<std::array<uint64_t, kTextureSize / 64>, kTextureSize> m_occupied = {};
  std::vector<int_point> m_anchors;
  std::vector<pending_glyph> m_pending;
};

// Positions are counted from base, so an index names one of the textures added after base was
// taken; -1 when the bitmap is not among them.
int bitmap_index_of(movie_definition_sub* m, int base, const bitmap_info* bi) {
  for (int i = base; i < m->get_bitmap_info_count(); ++i) {
    if (m->get_bitmap_info(i) == bi) return i - base;
  }
  return -1;
}

}  // namespace

void build_glyph_textures(const array<font*>& fonts, movie_definition_sub* m) {
  glyph_texture_builder builder(m, nullptr, false);
  builder.build(fonts);
}

float max_textured_height(const font* f) {
  // The height of a 1024-unit em in the nominal image: 96 / 1536 * 1024 = 64.
  return static_cast<float>(f->get_cached_glyph_nominal_size()) / kRenderingBox * 1024.0f;
}

rect cached_glyph_quad(const cached_glyph& glyph, int nominal_size) {
  rect quad;
  if (!glyph.has_texture() || nominal_size <= 0) return quad;
  // Texture units to glyph units; each font's nominal size gives its own scale.
  float k = kRenderingBox * kTextureSize / static_cast<float>(nominal_size);
  const rect& uv = glyph.m_uv_bounds;
  const point& origin = glyph.m_uv_origin;
  // The quad is the UV box measured from the glyph's origin, so the quad's origin is where the
  // glyph's origin falls.
  quad.m_x_min = (uv.m_x_min - origin.m_x) * k;
  quad.m_x_max = (uv.m_x_max - origin.m_x) * k;
  quad.m_y_min = (uv.m_y_min - origin.m_y) * k;
  quad.m_y_max = (uv.m_y_max - origin.m_y) * k;
  return quad;
}

void draw_cached_glyph(const matrix& m, const cached_glyph& glyph, rgba color, int nominal_size) {
  // No texture, or a non-positive nominal size, draws nothing.
  if (!glyph.has_texture() || nominal_size <= 0) return;
  render::draw_bitmap_quad(m, glyph.m_bitmap_info.get_ptr(), cached_glyph_quad(glyph, nominal_size), glyph.m_uv_bounds,
                           color);
}

// No fonts are kept here: the count is always 0 and get_font gives null for any index.
int get_font_count() { return 0; }

font* get_font(int) { return nullptr; }

void save_cached_font_data(file_stream* out, movie_definition_sub* m, const array<font*>& fonts,
                           const cache_options& options) {
  cache_writer w(out);
  // Textures made by this build are added after base, and the glyph records store their indexes
  // relative to it.
  int base = m->get_bitmap_info_count();
  for (font* f : fonts) {
    // Clearing every cached glyph makes build rasterise and pack every glyph again, so all of them
    // land in the textures being saved.
    for (int i = 0; i < f->get_glyph_count(); ++i) f->set_cached_glyph(i, cached_glyph());
  }
  std::vector<std::vector<uint8_t>> textures;
  glyph_texture_builder builder(m, &textures, !options.m_include_font_bitmaps);
  builder.build(fonts);

  // The textures are gathered first, so the counts go out ahead of their data without
  // seeking back in the stream.
  w.write_u16(static_cast<uint16_t>(textures.size()));
  for (const std::vector<uint8_t>& t : textures) {
    uint16_t side = t.size() == 1 ? 1 : kTextureSize;
    w.write_u16(side);
    w.write_u16(side);
    w.write_bytes(t.data(), static_cast<int>(t.size()));
  }
  w.write_u16(static_cast<uint16_t>(fonts.size()));
  for (font* f : fonts) {
    w.write_u16(static_cast<uint16_t>(f->get_cached_glyph_nominal_size()));
    int32_t count = 0;
    // The count of textured glyphs goes out before the records so that the reader knows how many
    // follow.
    for (int i = 0; i < f->get_glyph_count(); ++i) count += f->cached_glyph_of(i).has_texture() ? 1 : 0;
    w.write_i32(count);
    for (int i = 0; i < f->get_glyph_count(); ++i) {
      const cached_glyph& g = f->cached_glyph_of(i);
      if (!g.has_texture()) continue;
      w.write_i32(i);
      // The texture index is relative to base, matching the order the textures were written in.
      w.write_u16(static_cast<uint16_t>(bitmap_index_of(m, base, g.m_bitmap_info.get_ptr())));
      w.write_f32(g.m_uv_bounds.m_x_min);
      w.write_f32(g.m_uv_bounds.m_y_min);
      w.write_f32(g.m_uv_bounds.m_x_max);
      w.write_f32(g.m_uv_bounds.m_y_max);
      w.write_f32(g.m_uv_origin.m_x);
      w.write_f32(g.m_uv_origin.m_y);
    }
  }
  if (!w.ok()) log_error("swf::fontlib::save_cached_font_data(): problem writing to output stream!");
}

bool load_cached_font_data(cache_reader* in, const array<font*>& fonts, movie_definition_sub* m) {
  uint16_t texture_count = 0;
  if (!in->read_u16(&texture_count)) {
    log_error("unexpected eof reading cache file (fonts); skipping\n");
    return false;
  }
  // Each texture takes at least five bytes (a 1 x 1 stand-in).
  if (texture_count * 5 > in->bytes_left()) {
    log_error("error: cached font data holds %d textures, more than the file has room for; skipping\n",
              texture_count);
    return false;
  }
  std::vector<uint8_t> pixels;
  // Textures are read in file order and appended to the movie, so their positions match the
  // indexes in the glyph records.
  for (int t = 0; t < texture_count; ++t) {
    uint16_t width = 0, height = 0;
    if (!in->read_u16(&width) || !in->read_u16(&height)) {
      log_error("unexpected eof reading cache file (fonts); skipping\n");
      return false;
    }
    bool full = width == kTextureSize && height == kTextureSize;
    if (!full && !(width == 1 && height == 1)) {
      log_error("error: cached glyph texture of %d x %d; skipping\n", width, height);
      return false;
    }
    int bytes = width * height;
    if (bytes > in->bytes_left()) {
      log_error("unexpected eof reading cache file (fonts); skipping\n");
      return false;
    }
    smart_ptr<bitmap_info> texture;
    // In bitmap mode 1 the pixels are skipped, and an empty bitmap stands in their place.
    if (m->get_create_bitmaps() == 1) {
      in->skip(bytes);
      texture = render::create_bitmap_empty();
    } else {
      pixels.resize(static_cast<size_t>(bytes));
      if (!in->read_bytes(pixels.data(), bytes)) {
        log_error("unexpected eof reading cache file (fonts); skipping\n");
        return false;
      }
      texture = render::create_bitmap_alpha(width, height, pixels.data());
    }
    m->add_bitmap_info(texture.get_ptr());
  }
  // The textures just read are the last texture_count bitmaps of the movie.
  int base = m->get_bitmap_info_count() - texture_count;

  uint16_t font_count = 0;
  if (!in->read_u16(&font_count)) {
    log_error("unexpected eof reading cache file (fonts); skipping\n");
    return false;
  }
  // Fonts are matched to records by order alone, so the count must equal the number of fonts
  // passed in.
  if (font_count != fonts.size()) {
    log_error("error: mismatched font count (read %d, expected %d) in cached font data\n", font_count, fonts.size());
    return false;
  }
  for (font* f : fonts) {
    if (in->failed()) {
      log_error("error reading cache file (fonts); skipping\n");
      return false;
    }
    uint16_t nominal = 0;
    int32_t count = 0;
    if (in->at_end() || !in->read_u16(&nominal) || !in->read_i32(&count)) {
      log_error("unexpected eof reading cache file (fonts); skipping\n");
      return false;
    }
    // A glyph record takes 30 bytes, so the count is bounded by the bytes left before anything is
    // allocated or read.
    if (count < 0 || count > in->bytes_left() / kGlyphRecordBytes) {
      log_error("error: cached font data holds %d glyph records, more than the file has room for; skipping\n",
                count);
      return false;
    }
    // A stored size of 0 becomes 1, which keeps the divisor in cached_glyph_quad positive.
    f->set_cached_glyph_nominal_size(std::max<int>(1, nominal));
    for (int32_t i = 0; i < count; ++i) {
      int32_t glyph_index = 0;
      uint16_t texture_index = 0;
      float v[6];
      bool ok = in->read_i32(&glyph_index) && in->read_u16(&texture_index);
      for (float& value : v) ok = ok && in->read_f32(&value);
      if (!ok) {
        log_error("unexpected eof reading cache file (fonts); skipping\n");
        return false;
      }
      // The index counts from the first texture of this cache, not from the movie's first bitmap.
      if (texture_index >= texture_count) {
        log_error("error: invalid bitmap index %d in cached font data\n", texture_index);
        return false;
      }
      for (float value : v) {
        // A single non-finite UV value fails the whole load.
        if (!std::isfinite(value)) {
          log_error("error: glyph box out of range in cached font data; skipping\n");
          return false;
        }
      }
      cached_glyph g;
      g.m_bitmap_info = m->get_bitmap_info(base + texture_index);
      g.m_uv_bounds.m_x_min = v[0];
      g.m_uv_bounds.m_y_min = v[1];
      g.m_uv_bounds.m_x_max = v[2];
      g.m_uv_bounds.m_y_max = v[3];
      g.m_uv_origin.m_x = v[4];
      g.m_uv_origin.m_y = v[5];
      // A glyph index outside the font is logged and skipped once its record has been read, so the
      // records after it stay aligned.
      if (glyph_index < 0 || glyph_index >= f->get_glyph_count()) {
        log_error("error: invalid glyph index %d in cached font data, limit is %d, font is '%s'\n", glyph_index,
                  f->get_glyph_count(), f->get_name() ? f->get_name() : "");
        continue;
      }
      f->set_cached_glyph(glyph_index, g);
    }
  }
  return true;
}

}  // namespace swf::fontlib
