// Images, the inflating stream, the JPEG reader, the bitmap tags and what they are charged.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/swf/base/image.h"
#include "engine/swf/base/jpeg.h"
#include "engine/swf/base/limits.h"
#include "engine/swf/base/log.h"
#include "engine/swf/base/zlib_adapter.h"
#include "engine/swf/movie/bitmap_character.h"
#include "engine/swf/movie/movie_def_impl.h"
#include "engine/swf/movie/tag_loaders.h"
#include "tests/swf/PlayerFixture.h"
#include "tests/swf/support/SwfTestDoubles.h"
#include "tools/swfwriter/SwfWriter.h"

namespace {

using swftest::Bytes;

std::vector<swfw::Color> Pixels(int width, int height) {
  std::vector<swfw::Color> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back({static_cast<uint8_t>(60 + x * 8), static_cast<uint8_t>(50 + y * 9), 100,
                        static_cast<uint8_t>(x * 16 + y)});
    }
  }
  return pixels;
}

// The bitmaps a movie of the given tags hands to the recording handler.
struct BitmapsOf {
  explicit BitmapsOf(const std::vector<Bytes>& tags) {
    swfw::Movie movie;
    for (const Bytes& tag : tags) movie.Add(tag);
    movie.ShowFrame().End();
    m = swftest::LoadMovie(movie.Build());
  }
  swftest::RecordedBitmap* Get(int id) const {
    swf::bitmap_character* ch = m->get_bitmap_character(id);
    return ch ? static_cast<swftest::RecordedBitmap*>(ch->get_bitmap_info()) : nullptr;
  }
  swftest::RecordingRenderHandler render;
  swf::smart_ptr<swf::movie_def_impl> m;
};

void ExpectNear(const swftest::RecordedBitmap* b, const std::vector<swfw::Color>& pixels, int channels) {
  ASSERT_EQ(b->pixels.size(), pixels.size() * static_cast<size_t>(channels));
  for (size_t i = 0; i < pixels.size(); ++i) {
    EXPECT_NEAR(b->pixels[i * channels], pixels[i].r, 12) << i;
    EXPECT_NEAR(b->pixels[i * channels + 1], pixels[i].g, 12) << i;
    EXPECT_NEAR(b->pixels[i * channels + 2], pixels[i].b, 12) << i;
  }
}

TEST(SwfImage, PitchesAndAlphaEquality) {
  EXPECT_EQ(swf::image_rgb(5, 2).m_pitch, 16);
  EXPECT_EQ(swf::image_rgb(4, 2).m_pitch, 12);
  EXPECT_EQ(swf::image_rgba(5, 2).m_pitch, 20);
  swf::image_alpha a(3, 2), b(4, 2);
  b.m_width = 3;  // same rows in a wider buffer
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      swf::scanline(&a, y)[x] = static_cast<uint8_t>(x + 3 * y);
      swf::scanline(&b, y)[x] = static_cast<uint8_t>(x + 3 * y);
    }
  }
  swf::scanline(&b, 0)[3] = 99;  // padding does not count
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.compute_hash(), b.compute_hash());
  swf::scanline(&b, 1)[2] = 0;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(swf::create_image_rgba(4097, 1), nullptr);
}

TEST(SwfInflater, SeeksBackAndGivesBackUnusedInput) {
  Bytes data;
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<uint8_t>(i * 7 + i / 100));
  Bytes packed = swfw::ZlibCompress(data);
  Bytes file = packed;
  file.insert(file.end(), {0xAB, 0xCD});  // bytes after the zlib stream
  std::unique_ptr<swf::file_stream> source(swftest::MakeMemoryStream(file));
  std::unique_ptr<swf::file_stream> in(swf::make_inflater(source.get()));
  Bytes first(5000), again(5000);
  ASSERT_EQ(in->read_bytes(first.data(), 5000), 5000);
  EXPECT_EQ(in->set_position(12000), 0);
  EXPECT_EQ(in->set_position(0), 0);  // backwards: starts over from the source
  ASSERT_EQ(in->read_bytes(again.data(), 5000), 5000);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, Bytes(data.begin(), data.begin() + 5000));
  Bytes rest(20000);
  EXPECT_EQ(in->read_bytes(rest.data(), 20000), 15000);
  EXPECT_TRUE(in->get_eof());
  in.reset();  // closing gives the unused read-ahead back to the source
  EXPECT_EQ(source->get_position(), static_cast<int>(packed.size()));
}

TEST(SwfJpeg, ImagesWithTheirOwnTablesAndALeadingEndMarker) {
  std::vector<swfw::Color> pixels = Pixels(8, 6);
  Bytes jpeg = swfw::EncodeJpeg(8, 6, pixels);
  Bytes odd;
  odd.reserve(4 + jpeg.size());
  odd = {0xFF, 0xD9, 0xFF, 0xD8};
  odd.insert(odd.end(), jpeg.begin(), jpeg.end());
  BitmapsOf movie({swfw::DefineBitsJPEG2(1, jpeg), swfw::DefineBitsJPEG2(2, odd)});
  ASSERT_NE(movie.Get(1), nullptr);
  ASSERT_NE(movie.Get(2), nullptr);
  EXPECT_EQ(movie.Get(1)->kind, swftest::RecordedBitmap::kRgb);
  ExpectNear(movie.Get(1), pixels, 3);
  EXPECT_EQ(movie.Get(1)->pixels, movie.Get(2)->pixels);
  EXPECT_EQ(movie.m->get_bitmap_info_count(), 2);
}

TEST(SwfJpeg, Jpeg3TakesItsAlphaFromTheZlibBlock) {
  std::vector<swfw::Color> pixels = Pixels(5, 3);
  Bytes alpha;
  for (const swfw::Color& c : pixels) alpha.push_back(c.a);
  BitmapsOf movie({swfw::DefineBitsJPEG3(7, swfw::EncodeJpeg(5, 3, pixels), alpha)});
  swftest::RecordedBitmap* b = movie.Get(7);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind, swftest::RecordedBitmap::kRgba);
  ExpectNear(b, pixels, 4);
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(b->pixels[i * 4 + 3], pixels[i].a) << i;
}

TEST(SwfJpeg, SharedTablesAndTheirAbsence) {
  swftest::SwfLogCapture log;
  std::vector<swfw::Color> pixels = Pixels(8, 8);
  Bytes image = swfw::EncodeJpegAbbreviated(8, 8, pixels);
  BitmapsOf early({swfw::DefineBits(1, image)});
  EXPECT_EQ(early.Get(1), nullptr);
  EXPECT_EQ(log.Count("comes before any JPEGTables"), 1u);

  BitmapsOf movie({swfw::JPEGTables(swfw::EncodeJpegTables()), swfw::DefineBits(1, image),
                   swfw::DefineBits(2, image)});
  ASSERT_NE(movie.Get(1), nullptr);
  ASSERT_NE(movie.Get(2), nullptr);
  ExpectNear(movie.Get(2), pixels, 3);
}

TEST(SwfJpeg, ABrokenJpegIsSkippedWithOneLine) {
  swftest::SwfLogCapture log;
  Bytes jpeg = swfw::EncodeJpeg(8, 6, Pixels(8, 6));
  Bytes cut(jpeg.begin(), jpeg.begin() + 40);
  Bytes garbage = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x12};
  BitmapsOf movie({swfw::DefineBitsJPEG2(1, cut), swfw::DefineBitsJPEG2(2, garbage), swfw::DefineBitsJPEG2(3, {}),
                   swfw::DefineBitsJPEG2(4, jpeg)});
  EXPECT_EQ(movie.Get(1), nullptr);
  EXPECT_EQ(movie.Get(2), nullptr);
  EXPECT_EQ(movie.Get(3), nullptr);
  EXPECT_NE(movie.Get(4), nullptr);
  EXPECT_GE(log.Count("internal error in jpeglib\n"), 3u);
}

TEST(SwfLossless, FormatsByTagType) {
  swfw::LosslessImage mapped;
  mapped.format = 3;
  mapped.width = 3;  // rows of 3 indices are padded to 4 bytes
  mapped.height = 2;
  mapped.colorTable = {{255, 0, 0, 200}, {0, 0, 255, 100}};
  mapped.indices = {0, 1, 0, 1, 1, 7};  // 7 lies past the table
  swfw::LosslessImage sixteen;
  sixteen.format = 4;
  sixteen.width = 1;
  sixteen.height = 2;
  sixteen.pixels16 = {0xFFFF, 0x7C1F};
  swfw::LosslessImage full;
  full.format = 5;
  full.width = 1;
  full.height = 1;
  full.pixels = {{0x10, 0x20, 0x30, 0x80}};
  BitmapsOf movie({swfw::DefineBitsLossless(1, mapped, false), swfw::DefineBitsLossless(2, mapped, true),
                   swfw::DefineBitsLossless(3, sixteen, false), swfw::DefineBitsLossless(4, sixteen, true),
                   swfw::DefineBitsLossless(5, full, false), swfw::DefineBitsLossless(6, full, true)});
  EXPECT_EQ(movie.Get(1)->pixels, (Bytes{255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0}));
  EXPECT_EQ(movie.Get(2)->pixels, (Bytes{255, 0, 0, 200, 0, 0, 255, 100, 255, 0, 0, 200,  //
                                          0, 0, 255, 100, 0, 0, 255, 100, 0, 0, 0, 0}));
  EXPECT_EQ(movie.Get(3)->pixels, (Bytes{248, 252, 248, 0x78, 0x80, 0xF8}));
  EXPECT_EQ(movie.Get(4)->pixels, (Bytes{248, 252, 248, 255, 0x78, 0x80, 0xF8, 255}));
  EXPECT_EQ(movie.Get(5)->pixels, (Bytes{0x10, 0x20, 0x30}));
  EXPECT_EQ(movie.Get(6)->pixels, (Bytes{0x10, 0x20, 0x30, 0x80}));
}

// Data that ends before the last pixel drops the bitmap with one line; the last row's
// padding is no pixel, data past the pixels is cut at them, and a format without pixels of
// its own keeps the new image.
TEST(SwfLossless, DataCutBeforeItsPixelsDropsTheBitmap) {
  swfw::LosslessImage full;
  full.format = 5;
  full.width = 2;
  full.height = 2;
  full.pixels = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  Bytes packed = swfw::ZlibCompress(swfw::LosslessData(full, true));
  Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
  Bytes short_by_one = swfw::LosslessData(full, true);
  short_by_one.pop_back();
  Bytes longer = swfw::ZlibCompress(Bytes(1000, 0x55));
  swfw::LosslessImage mapped;
  mapped.format = 3;
  mapped.width = 3;
  mapped.height = 2;
  mapped.colorTable = {{255, 0, 0, 200}, {0, 0, 255, 100}};
  mapped.indices = {0, 1, 0, 1, 1, 0};
  Bytes unpadded = swfw::LosslessData(mapped, false);
  unpadded.pop_back();  // the last row's padding byte
  Bytes mapped_cut = unpadded;
  mapped_cut.pop_back();  // and its last pixel

  swftest::SwfLogCapture log;
  BitmapsOf movie({swfw::DefineBitsLosslessRaw(1, true, 5, 2, 2, cut),
                   swfw::DefineBitsLosslessRaw(2, true, 5, 2, 2, longer),
                   swfw::DefineBitsLosslessRaw(3, true, 9, 2, 2, packed),
                   swfw::DefineBitsLosslessRaw(4, true, 5, 2, 2, swfw::ZlibCompress(short_by_one)),
                   swfw::DefineBitsLosslessRaw(5, false, 3, 3, 2, swfw::ZlibCompress(unpadded), 1),
                   swfw::DefineBitsLosslessRaw(6, false, 3, 3, 2, swfw::ZlibCompress(mapped_cut), 1),
                   swfw::DefineBitsLosslessRaw(7, false, 5, 2, 2, Bytes(packed.begin(), packed.begin() + 2))});
  EXPECT_EQ(movie.Get(1), nullptr);
  ASSERT_NE(movie.Get(2), nullptr);
  EXPECT_EQ(movie.Get(2)->pixels, Bytes(16, 0x55));
  ASSERT_NE(movie.Get(3), nullptr);
  EXPECT_EQ(movie.Get(3)->pixels, Bytes(16, 0));  // an unknown format keeps the new image
  EXPECT_EQ(movie.Get(4), nullptr);
  ASSERT_NE(movie.Get(5), nullptr);
  EXPECT_EQ(movie.Get(5)->pixels, (Bytes{255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0}));
  EXPECT_EQ(movie.Get(6), nullptr);
  EXPECT_EQ(movie.Get(7), nullptr);
  EXPECT_EQ(movie.m->get_bitmap_info_count(), 3);
  EXPECT_EQ(log.Count("error: bitmap 1: its data ends before its 2 x 2 pixels; skipped\n"), 1u);
  EXPECT_EQ(log.Count("error: bitmap 4: its data ends before its 2 x 2 pixels; skipped\n"), 1u);
  EXPECT_EQ(log.Count("error: bitmap 6: its data ends before its 3 x 2 pixels; skipped\n"), 1u);
  EXPECT_EQ(log.Count("error: bitmap 7: its data ends before its 2 x 2 pixels; skipped\n"), 1u);
  EXPECT_EQ(log.Count("its data ends before"), 4u) << log.All();
}

// A JPEG whose coded data ends before its last row, and a JPEG with alpha whose alpha data
// ends before its last pixel, are dropped with one line each, as the lossless ones are.
TEST(SwfJpeg, DataCutBeforeItsPixelsDropsTheBitmap) {
  std::vector<swfw::Color> pixels;
  for (int i = 0; i < 64 * 64; ++i) {
    pixels.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11 + i / 64), static_cast<uint8_t>(i / 3),
                      static_cast<uint8_t>(i)});
  }
  Bytes jpeg = swfw::EncodeJpeg(64, 64, pixels);
  Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3));
  Bytes alpha(64 * 64, 0x80);
  Bytes packed_alpha = swfw::ZlibCompress(alpha);
  auto jpeg3_raw = [&](uint16_t id, const Bytes& zlib_alpha) {
    swfw::BitWriter w;
    w.U16(id);
    w.U32(static_cast<uint32_t>(jpeg.size()));
    w.Append(jpeg);
    w.Append(zlib_alpha);
    return swfw::Tag(swfw::kDefineBitsJPEG3, w.Take());
  };

  swftest::SwfLogCapture log;
  BitmapsOf movie({swfw::DefineBitsJPEG2(1, cut), swfw::JPEGTables(swfw::EncodeJpegTables()),
                   swfw::DefineBits(2, Bytes(cut.begin(), cut.end())),
                   jpeg3_raw(3, Bytes(packed_alpha.begin(), packed_alpha.begin() + 8)),
                   jpeg3_raw(4, swfw::ZlibCompress(Bytes(alpha.begin(), alpha.end() - 1))), jpeg3_raw(5, {}),
                   jpeg3_raw(6, packed_alpha), swfw::DefineBitsJPEG2(7, jpeg)});
  EXPECT_EQ(movie.Get(1), nullptr);
  EXPECT_EQ(movie.Get(2), nullptr);
  EXPECT_EQ(movie.Get(3), nullptr);
  EXPECT_EQ(movie.Get(4), nullptr);
  EXPECT_EQ(movie.Get(5), nullptr);
  ASSERT_NE(movie.Get(6), nullptr);
  EXPECT_EQ(movie.Get(6)->pixels[3], 0x80);
  ASSERT_NE(movie.Get(7), nullptr);
  EXPECT_EQ(movie.m->get_bitmap_info_count(), 2);
  EXPECT_EQ(log.Count("error: jpeg image of 64 x 64 pixels: its data ends before its last row; skipped\n"), 2u)
      << log.All();
  EXPECT_EQ(log.lines.size(), 5u) << log.All();
  for (int id : {3, 4, 5}) {
    EXPECT_EQ(log.Count("error: DefineBitsJPEG3 " + std::to_string(id) +
                        ": its alpha data ends before its 64 x 64 pixels; skipped\n"),
              1u)
        << id << "\n" << log.All();
  }
}

// The movie's account of decoded bytes with the heap watched: the heap a read had added when
// each charge was asked and when each line was logged, and once it was read.
class HeapWatchedMovie : public swf::movie_def_impl {
 public:
  struct Charge {
    size_t bytes;
    int64_t heap_added;
    bool granted;
  };
  HeapWatchedMovie() : swf::movie_def_impl(0, 0) {}

  // Reads the file; `at_line` is the heap added when each line was logged.
  void Read(const Bytes& file) {
    swf::ensure_loaders_registered();
    std::unique_ptr<swf::file_stream> in(swftest::MakeMemoryStream(file));
    s_watched = this;
    swf::log_callback previous = swf::get_log_callback();
    swf::register_log_callback(NoteLine);
    start_ = swftest::HeapInUse();
    read(in.get());
    heap_added = swftest::HeapInUse() - start_;
    swf::register_log_callback(previous);
    s_watched = nullptr;
  }
  bool charge_decoded_bytes(size_t bytes) override {
    const int64_t added = swftest::HeapInUse() - start_;
    const bool granted = swf::movie_def_impl::charge_decoded_bytes(bytes);
    charges.push_back({bytes, added, granted});
    return granted;
  }

  std::vector<Charge> charges;
  std::vector<std::pair<std::string, int64_t>> lines;
  int64_t heap_added = 0;

 private:
  static void NoteLine(bool, const char* text) {
    if (s_watched) s_watched->lines.emplace_back(text, swftest::HeapInUse() - s_watched->start_);
  }
  static inline HeapWatchedMovie* s_watched = nullptr;
  int64_t start_ = 0;
};

// Far less than any of the bitmaps below: what a read may allocate besides them.
constexpr int64_t kHeapSlack = int64_t(1) << 20;

// Seven bitmaps of 2,313 x 2,313 pixels whose data ends after a few bytes: each is charged
// as declared and dropped with its line, until the movie's budget refuses the rest, and
// none of them costs more than a few bytes of heap, while dropped or kept.
TEST(SwfBitmaps, BitmapsWhoseDataEndsEarlyCostNothing) {
  swftest::RecordingRenderHandler render;
  Bytes few = swfw::ZlibCompress(Bytes(64, 0));
  few.resize(6);
  swfw::Movie movie;
  for (uint16_t id = 1; id <= 7; ++id) movie.Add(swfw::DefineBitsLosslessRaw(id, true, 5, 2313, 2313, few));
  movie.ShowFrame().End();
  swf::smart_ptr<HeapWatchedMovie> m(new HeapWatchedMovie);
  m->Read(movie.Build());

  const size_t declared = size_t(2313) * 2313 * 4 * 2;  // the image and its data
  ASSERT_EQ(m->charges.size(), 7u);
  size_t granted = 0;
  for (const HeapWatchedMovie::Charge& c : m->charges) {
    EXPECT_EQ(c.bytes, declared);
    EXPECT_LT(c.heap_added, kHeapSlack);
    granted += c.granted;
  }
  EXPECT_EQ(granted, swf::limits::kMaxDecodedBytesPerMovie / declared);
  EXPECT_EQ(m->get_decoded_bytes(), granted * declared);  // a dropped bitmap keeps its charge
  size_t dropped = 0;
  for (const auto& [text, heap_added] : m->lines) {
    dropped += text.find("its data ends before its 2313 x 2313 pixels; skipped") != std::string::npos;
    EXPECT_LT(heap_added, kHeapSlack) << text;
  }
  EXPECT_EQ(dropped, granted);
  EXPECT_EQ(m->lines.size(), 7u);  // the rest refused by the budget, each with its line
  EXPECT_LT(m->heap_added, kHeapSlack);
  EXPECT_TRUE(render.bitmaps.empty());
  for (int id = 1; id <= 7; ++id) EXPECT_EQ(m->get_bitmap_character(id), nullptr) << id;
}

// A bitmap's declared size is charged before its pixels are allocated: when the charge is
// asked, the heap holds nothing of the bitmap yet, though it holds the whole bitmap once
// the movie is read.
TEST(SwfBitmaps, TheDeclaredSizeIsChargedBeforeThePixelsAreAllocated) {
  swftest::RecordingRenderHandler render;
  swfw::LosslessImage big;
  big.width = 1024;
  big.height = 1024;
  big.pixels.assign(size_t(1024) * 1024, {1, 2, 3, 4});
  std::vector<swfw::Color> jpeg_pixels(size_t(512) * 512, {90, 120, 150, 255});
  const struct {
    const char* name;
    Bytes tag;
    size_t declared;
  } cases[] = {
      {"lossless", swfw::DefineBitsLossless(1, big, true), size_t(1024) * 1024 * 4 * 2},
      {"jpeg", swfw::DefineBitsJPEG2(1, swfw::EncodeJpeg(512, 512, jpeg_pixels)), size_t(512) * 512 * 3},
      {"jpeg with alpha", swfw::DefineBitsJPEG3(1, swfw::EncodeJpeg(512, 512, jpeg_pixels), Bytes(512 * 512, 7)),
       size_t(512) * 512 * 5},
  };
  for (const auto& c : cases) {
    swfw::Movie movie;
    movie.Add(c.tag).ShowFrame().End();
    swf::smart_ptr<HeapWatchedMovie> m(new HeapWatchedMovie);
    m->Read(movie.Build());
    ASSERT_EQ(m->charges.size(), 1u) << c.name;
    EXPECT_EQ(m->charges[0].bytes, c.declared) << c.name;
    EXPECT_TRUE(m->charges[0].granted) << c.name;
    EXPECT_LT(m->charges[0].heap_added, kHeapSlack) << c.name;
    ASSERT_NE(m->get_bitmap_character(1), nullptr) << c.name;
    // The recording handler keeps a copy of the pixels (3 or 4 bytes each).
    EXPECT_GE(m->heap_added, static_cast<int64_t>(c.declared / 2)) << c.name;
    EXPECT_TRUE(m->lines.empty()) << c.name;
  }
}

// A movie with a broken bitmap between two good ones, each shown by a shape: the broken one
// is dropped with its line, the rest load as they are, and the movie plays its frames
// drawing the good ones.
TEST(SwfBitmaps, AMovieWithABrokenBitmapPlaysOn) {
  swftest::RecordingRenderHandler render;
  swftest::SwfLogCapture log;
  swfw::LosslessImage small;
  small.width = 2;
  small.height = 2;
  small.pixels = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  Bytes cut = swfw::ZlibCompress(Bytes(size_t(256) * 256 * 4, 9));
  cut.resize(cut.size() / 2);
  auto filled_by = [](uint16_t shape_id, uint16_t bitmap_id) {
    swfw::Shape shape = swfw::RectangleShape(400, 400, {});
    shape.fills[0].type = 0x41;
    shape.fills[0].bitmapId = bitmap_id;
    return swfw::DefineShape(swfw::kDefineShape3, shape_id, shape);
  };
  swftest::Played p(swftest::MovieOfFrames({{swfw::DefineBitsLossless(1, small, true),
                                             swfw::DefineBitsLosslessRaw(2, true, 5, 256, 256, cut),
                                             swfw::DefineBitsLossless(3, small, false), filled_by(11, 1),
                                             filled_by(12, 2), filled_by(13, 3),
                                             swfw::PlaceObject(11, 1, swfw::Matrix::Translate(0, 0)),
                                             swfw::PlaceObject(12, 2, swfw::Matrix::Translate(400, 0)),
                                             swfw::PlaceObject(13, 3, swfw::Matrix::Translate(800, 0))},
                                            {},
                                            {}}));
  EXPECT_EQ(log.Count("error: bitmap 2: its data ends before its 256 x 256 pixels; skipped\n"), 1u) << log.All();
  EXPECT_EQ(log.Count("error"), 1u) << log.All();
  EXPECT_NE(p.def->get_bitmap_character(1), nullptr);
  EXPECT_EQ(p.def->get_bitmap_character(2), nullptr);
  EXPECT_NE(p.def->get_bitmap_character(3), nullptr);
  EXPECT_EQ(render.bitmaps.size(), 2u);
  EXPECT_EQ(p.def->get_decoded_bytes(), (16 + 16) + size_t(256) * 256 * 4 * 2 + (8 * 2 + 16));  // the dropped one too

  for (int frame = 0; frame < 3; ++frame) {
    render.calls.clear();
    p.root->advance(frame == 0 ? 0.0f : 1.0f / 12);
    p.root->display();
    EXPECT_EQ(p.root->get_current_frame(), frame);
    EXPECT_EQ(render.Count("set_fill_bitmap"), 2u) << frame;
  }
}

TEST(SwfBitmaps, WithoutAHandlerBitmapsArePlaceholders) {
  swfw::LosslessImage full;
  full.format = 5;
  full.width = 1;
  full.height = 1;
  full.pixels = {{1, 2, 3, 4}};
  swfw::Movie movie;
  movie.Add(swfw::DefineBitsLossless(1, full, true)).ShowFrame().End();
  auto m = swftest::LoadMovie(movie.Build());
  ASSERT_NE(m->get_bitmap_character(1), nullptr);
  EXPECT_NE(m->get_bitmap_character(1)->get_bitmap_info(), nullptr);
}

}  // namespace
