/*
 * Rasterises shapes, masks and gradients into a float RGBA canvas and writes it out as PNG or
 * JPEG. FillRect and FillShape turn unit boxes into pixel boxes by multiplying by scale_ and
 * clipping to the canvas. FillShape measures each pixel's coverage with 4 x 4 samples through
 * Coverage, and every painted pixel goes through Blend, which does straight-alpha source over.
 * Masks from PolygonMask can be grown or softened with Dilated and Blurred and are then painted
 * with FillMask. Paste and Shrunk work on raw pixels, and both savers turn floats into bytes with
 * ToByte.
 */
#include "tools/contentgen/Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

// jpeglib.h needs the standard declarations (size_t, FILE) before it.
#include <jpeglib.h>

namespace contentgen {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Clamps first, so out-of-range floats saturate rather than wrap: 0.5 gives 127.5, which lround
// makes 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

// Lets the unique_ptr close the file on every return path of the savers, including the early
// failure returns.
struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The share of pixel (x, y) that a shape covers, from 4 x 4 samples spread over it.
template <typename Inside>
float Coverage(int x, int y, const Inside& inside) {
  // Sample centres sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, so coverage moves in steps
  // of 1/16; for example, 8 hits give 0.5.
  constexpr int kSamples = 4;
  int hits = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const float px = float(x) + (float(sx) + 0.5f) / kSamples;
      const float py = float(y) + (float(sy) + 0.5f) / kSamples;
      if (inside(px, py)) ++hits;
    }
  }
  return float(hits) / (kSamples * kSamples);
}

}  // namespace

// Each channel is one byte shifted down; for example, 0xE8C060 gives r = 232/255, g = 192/255, b =
// 96/255.
Color Rgb(uint32_t rgb, float alpha) {
  return Color{float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
               float(rgb & 0xFF) / 255.0f, alpha};
}

// Clamping t makes the gradients built on Mix hold their end colours beyond y0..y1 or x0..x1.
Color Mix(const Color& from, const Color& to, float t) {
  t = Clamp01(t);
  return Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
               from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Paint Solid(const Color& color) {
  return [color](float, float) { return color; };
}

Paint VerticalGradient(float y0, float y1, const Color& top, const Color& bottom) {
  // t is the share of the way from y0 to y1; halfway down gives t = 0.5, an even mix.
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

Paint HorizontalGradient(float x0, float x1, const Color& left, const Color& right) {
  return [=](float x, float) { return Mix(left, right, (x - x0) / (x1 - x0)); };
}

// Each output pixel is the largest weighted neighbour, so values stay within the input's range.
// Neighbours off the mask read as 0 through At. For radius 2, offset (2, 0) has weight 0.5, (2, 1)
// about 0.26, and (1, 1) a full 1.
Mask Mask::Dilated(int radius) const {
  Mask out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float best = 0.0f;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          // Pixels at the rim of the disc count by how much of them lies inside it.
          const float distance = std::sqrt(float(dx * dx + dy * dy));
          const float weight = Clamp01(float(radius) + 0.5f - distance);
          if (weight > 0.0f) best = std::max(best, At(x + dx, y + dy) * weight);
        }
      }
      out.Ref(x, y) = best;
    }
  }
  return out;
}

// Blurs across and then down, and repeats the whole step. Because At reads 0 beyond the mask,
// values near the border fade toward 0. With radius 2 each tap has weight 1/5, and radius 0
// returns a copy.
Mask Mask::Blurred(int radius) const {
  Mask current = *this;
  const float scale = 1.0f / float(2 * radius + 1);
  for (int pass = 0; pass < 2; ++pass) {
    Mask across(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        float sum = 0.0f;
        for (int d = -radius; d <= radius; ++d) sum += current.At(x + d, y);
        across.Ref(x, y) = sum * scale;
      }
    }
    Mask down(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        float sum = 0.0f;
        for (int d = -radius; d <= radius; ++d) sum += across.At(x, y + d);
        down.Ref(x, y) = sum * scale;
      }
    }
    current = std::move(down);
  }
  return current;
}

Canvas::Canvas(int width, int height, const Color& fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

// Pixel size is units times scale; for example, 32 units at scale 4 gives 128 pixels. A scale
// below 1 is treated as 1.
Canvas Canvas::Scaled(int width, int height, int scale) {
  scale = std::max(scale, 1);
  Canvas canvas(width * scale, height * scale);
  canvas.scale_ = scale;
  return canvas;
}

// Coverage scales the source alpha before blending. Colour is the alpha-weighted mean of source
// and destination: for a = 0.5 over an opaque pixel, outA = 1 and keep = 0.5, an even mix. Over a
// transparent pixel keep is 0, so the source colour is kept with alpha a.
void Canvas::Blend(int x, int y, const Color& color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = Clamp01(color.a * coverage);
  if (a <= 0.0f) return;
  Color& dst = pixels_[Index(x, y)];
  const float outA = a + dst.a * (1.0f - a);
  if (outA <= 0.0f) {
    dst = Color{0, 0, 0, 0};
    return;
  }
  const float keep = dst.a * (1.0f - a);
  dst.r = (color.r * a + dst.r * keep) / outA;
  dst.g = (color.g * a + dst.g * keep) / outA;
  dst.b = (color.b * a + dst.b * keep) / outA;
  dst.a = outA;
}

// There is no anti-aliasing here: every pixel in the clipped box takes full coverage. The paint is
// read at the pixel centre in units; at scale 2, pixel 3 is read at 1.75.
void Canvas::FillRect(int x0, int y0, int x1, int y1, const Paint& paint) {
  const float unit = 1.0f / float(scale_);
  x0 = std::max(x0 * scale_, 0);
  y0 = std::max(y0 * scale_, 0);
  x1 = std::min(x1 * scale_, width_);
  y1 = std::min(y1 * scale_, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) Blend(x, y, paint((float(x) + 0.5f) * unit, (float(y) + 0.5f) * unit), 1.0f);
  }
}

void Canvas::FillShape(int x0, int y0, int x1, int y1,
                       const std::function<bool(float, float)>& inside, const Paint& paint) {
  const float unit = 1.0f / float(scale_);
  x0 = std::max(x0 * scale_, 0);
  y0 = std::max(y0 * scale_, 0);
  x1 = std::min(x1 * scale_, width_);
  y1 = std::min(y1 * scale_, height_);
  // Sample positions come out of Coverage in pixels and are turned back into units for the shape
  // test.
  const auto insideUnits = [&](float px, float py) { return inside(px * unit, py * unit); };
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float coverage = Coverage(x, y, insideUnits);
      if (coverage > 0.0f) Blend(x, y, paint((float(x) + 0.5f) * unit, (float(y) + 0.5f) * unit), coverage);
    }
  }
}

// The half extents shrink by the radius, so rounding the inner box by the radius rebuilds the
// rectangle. For 0..10 with radius 2, the point (10, 5) gives qx = 2, qy = -3 and distance 0,
// which lies on the edge.
float RoundedRectDistance(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) * 0.5f;
  const float cy = (y0 + y1) * 0.5f;
  const float hx = (x1 - x0) * 0.5f - radius;
  const float hy = (y1 - y0) * 0.5f - radius;
  const float qx = std::fabs(x - cx) - hx;
  const float qy = std::fabs(y - cy) - hy;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

void Canvas::FillRoundedRect(float x0, float y0, float x1, float y1, float radius,
                             const Paint& paint) {
  // Floor and ceil widen the integer box so pixels under fractional edges are still sampled.
  FillShape(int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
            [=](float x, float y) { return RoundedRectDistance(x, y, x0, y0, x1, y1, radius) <= 0.0f; },
            paint);
}

void Canvas::FillCircle(float cx, float cy, float radius, const Paint& paint) {
  FillShape(int(std::floor(cx - radius)), int(std::floor(cy - radius)), int(std::ceil(cx + radius)),
            int(std::ceil(cy + radius)),
            [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; },
            paint);
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, float angle, const Paint& paint) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // A square of half-side max(rx, ry) holds the ellipse at any angle. u and v rotate each point by
  // -angle into the ellipse's own axes.
  const float reach = std::max(rx, ry);
  FillShape(int(std::floor(cx - reach)), int(std::floor(cy - reach)), int(std::ceil(cx + reach)),
            int(std::ceil(cy + reach)),
            [=](float x, float y) {
              const float dx = x - cx;
              const float dy = y - cy;
              const float u = (dx * c + dy * s) / rx;
              const float v = (-dx * s + dy * c) / ry;
              return u * u + v * v <= 1.0f;
            },
            paint);
}

// The mask is placed in pixels, but the paint is read in units, dividing by scale_. Opacity above
// 1 is clamped later by Blend.
void Canvas::FillMask(const Mask& mask, int x, int y, const Paint& paint, float opacity) {
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) {
      const float coverage = mask.At(mx, my) * opacity;
      if (coverage <= 0.0f) continue;
      const int px = x + mx;
      const int py = y + my;
      Blend(px, py, paint((float(px) + 0.5f) / float(scale_), (float(py) + 0.5f) / float(scale_)), coverage);
    }
  }
}

// Alpha is copied too, so transparent pixels of the other picture punch holes rather than leaving
// the canvas below.
void Canvas::Paste(const Canvas& other, int x, int y) {
  for (int oy = 0; oy < other.height_; ++oy) {
    for (int ox = 0; ox < other.width_; ++ox) {
      const int px = x + ox;
      const int py = y + oy;
      if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
      pixels_[Index(px, py)] = other.pixels_[other.Index(ox, oy)];
    }
  }
}

Canvas Canvas::Shrunk(int factor) const {
  factor = std::max(factor, 1);
  // Integer division drops leftover rows and columns: 130 pixels shrunk by 4 give 32, using only
  // 128.
  Canvas small(width_ / factor, height_ / factor);
  const float samples = float(factor * factor);
  for (int y = 0; y < small.height_; ++y) {
    for (int x = 0; x < small.width_; ++x) {
      Color sum{0, 0, 0, 0};
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const Color& p = pixels_[Index(x * factor + dx, y * factor + dy)];
          sum.r += p.r * p.a;
          sum.g += p.g * p.a;
          sum.b += p.b * p.a;
          sum.a += p.a;
        }
      }
      Color& out = small.pixels_[small.Index(x, y)];
      // Alpha is the plain mean of the block. For a 2 x 2 block of two opaque red and two
      // transparent pixels, the result is red at alpha 0.5.
      out = sum.a > 0.0f ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / samples} : Color{0, 0, 0, 0};
    }
  }
  return small;
}

Mask PolygonMask(int width, int height, const std::vector<std::pair<float, float>>& points) {
  Mask mask(width, height);
  auto inside = [&](float px, float py) {
    bool in = false;
    // j starts at the last point, so the edge from the last point back to the first closes the
    // polygon.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      // The crossing test only divides when one end lies above py and the other does not, so yi
      // and yj always differ there.
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) mask.Ref(x, y) = Coverage(x, y, inside);
  }
  return mask;
}

bool Canvas::SavePng(const std::string& path) const {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // The byte rows are filled before setjmp, so a long jump back from libpng skips no C++ object
  // being built.
  std::vector<uint8_t> rows(size_t(width_) * size_t(height_) * 4);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    rows[i * 4 + 0] = ToByte(pixels_[i].r);
    rows[i * 4 + 1] = ToByte(pixels_[i].g);
    rows[i * 4 + 2] = ToByte(pixels_[i].b);
    rows[i * 4 + 3] = ToByte(pixels_[i].a);
  }
  // libpng reports errors by a long jump back here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < height_; ++y) png_write_row(png, &rows[size_t(y) * size_t(width_) * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Success is judged by flushing the buffered bytes to the file.
  return std::fflush(file.get()) == 0;
}

bool Canvas::SaveJpeg(const std::string& path, int quality) const {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  jpeg_compress_struct jpeg;
  jpeg_error_mgr errors;
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file.get());
  jpeg.image_width = JDIMENSION(width_);
  jpeg.image_height = JDIMENSION(height_);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the image fields must be set before it is called.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, quality, TRUE);
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<uint8_t> row(size_t(width_) * 3);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Color& c = pixels_[Index(x, y)];
      // Multiplying by alpha lays the picture over black; for example, half-transparent white
      // becomes 128.
      row[size_t(x) * 3 + 0] = ToByte(c.r * c.a);
      row[size_t(x) * 3 + 1] = ToByte(c.g * c.a);
      row[size_t(x) * 3 + 2] = ToByte(c.b * c.a);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&jpeg, rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  return std::fflush(file.get()) == 0;
}

Color WithAlpha(Color color, float alpha) {
  color.a = alpha;
  return color;
}

void Line(Canvas& canvas, float x0, float y0, float x1, float y1, float width, const Color& colour) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float length = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
  // Tests the whole canvas, so every pixel is sampled 16 times. The 0.001 floor on length turns a
  // zero-length line into a dot of the line's width at (x0, y0).
  canvas.FillShape(0, 0, canvas.Width(), canvas.Height(),
                   [=](float x, float y) {
                     // Clamping t to 0..1 measures distance to the nearest end beyond the segment,
                     // which gives the round ends.
                     const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (length * length), 0.0f, 1.0f);
                     const float px = x0 + dx * t - x;
                     const float py = y0 + dy * t - y;
                     return px * px + py * py <= width * width * 0.25f;
                   },
                   Solid(colour));
}

void Glow(Canvas& canvas, float cx, float cy, float radius, const Color& color, float alpha) {
  // Int casts truncate, so +1 widens the box to reach the edge. Because alpha reaches 0 at the
  // radius, the missing anti-aliasing of FillRect does not show.
  canvas.FillRect(int(cx - radius), int(cy - radius), int(cx + radius) + 1, int(cy + radius) + 1,
                  [=](float x, float y) {
                    const float d = std::hypot(x - cx, y - cy) / radius;
                    // The quadratic falloff leaves a quarter of the alpha halfway out (d = 0.5).
                    const float falloff = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
                    return WithAlpha(color, alpha * falloff);
                  });
}

}  // namespace contentgen
