/*
 * Builds small bitmap resources in memory and checks what splash_bitmap_read reports about them
 * and how splash_premultiply changes raw pixels. A Shape gives the header fields and, apart from
 * them, the sizes of the buffer's parts, so a case can make the two agree or differ. Bitmap turns
 * it into bytes, and the tests alter single bytes or the length passed where a case needs more.
 * Pixels start as zero, so alpha is found only where a test writes it.
 */
#include "splash_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

void Put32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
  // Lowest byte first, as the header stores its fields: 4000 (0xFA0) becomes A0 0F 00 00. The
  // caller makes sure that four bytes exist from `at` on.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A bitmap resource: a header of `header` bytes, `extra` bytes of masks or colour table, then
// rows of zero pixels (`rows` of them, each `row` bytes).
struct Shape {
  // The cases fill these fields by position, so a change in their order silently changes what each
  // case means.
  int32_t width, height;
  unsigned bits;
  uint32_t compression = 0, colours = 0, header = 40;
  size_t extra = 0, row = 0, rows = 0;
};

std::vector<unsigned char> Bitmap(const Shape& s) {
  // The fields below reach up to byte 35, so header, extra and rows together must give at least 36
  // bytes. The 12-byte core header case has 28 extra bytes and so stays inside the buffer.
  std::vector<unsigned char> bytes(s.header + s.extra + s.row * s.rows, 0);
  Put32(bytes, 0, s.header);
  Put32(bytes, 4, static_cast<uint32_t>(s.width));
  Put32(bytes, 8, static_cast<uint32_t>(s.height));
  bytes[12] = 1;
  bytes[14] = static_cast<unsigned char>(s.bits);
  Put32(bytes, 16, s.compression);
  Put32(bytes, 32, s.colours);
  return bytes;
}

struct LayoutCase {
  const char* name;
  Shape shape;
  // Expected results: header plus extra, and row times rows.
  size_t offset, pixel_bytes;
};

// Names the case in the test log in place of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

class SplashLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SplashLayout, FindsThePixelsAfterHeaderMasksAndColourTable) {
  const LayoutCase& c = GetParam();
  auto bytes = Bitmap(c.shape);
  splash_bitmap_t bitmap;
  ASSERT_TRUE(splash_bitmap_read(bytes.data(), bytes.size(), &bitmap));
  EXPECT_EQ(bitmap.width, c.shape.width);
  // A negative height marks rows stored from the top down; the reader reports it without the sign.
  EXPECT_EQ(bitmap.height, c.shape.height < 0 ? -c.shape.height : c.shape.height);
  EXPECT_EQ(bitmap.pixel_offset, c.offset);
  EXPECT_EQ(bitmap.pixel_bytes, c.pixel_bytes);
  // The buffer ends with the last row, which is why a single missing byte must be refused below.
  EXPECT_EQ(bitmap.pixel_offset + bitmap.pixel_bytes, bytes.size());
  EXPECT_FALSE(bitmap.alpha) << "every pixel is 0";
  // One byte less is a bitmap cut short.
  EXPECT_FALSE(splash_bitmap_read(bytes.data(), bytes.size() - 1, &bitmap));
}

// Rows are padded to four bytes and a colour entry takes four. Mono: 33 pixels need 5 bytes,
// padded to 8, so two rows take 16; its two colours take 8, which puts the pixels at 40 + 8 = 48.
INSTANTIATE_TEST_SUITE_P(
    Depths, SplashLayout,
    ::testing::Values(
        // 24 bits: 3 pixels are 9 bytes, padded to 12.
        LayoutCase{"Rgb24", {3, 2, 24, 0, 0, 40, 0, 12, 2}, 40, 24},
        LayoutCase{"TopDown", {3, -2, 24, 0, 0, 40, 0, 12, 2}, 40, 24},
        // 8 bits with no colour count: the full table of 256 entries.
        LayoutCase{"Palette8Full", {5, 1, 8, 0, 0, 40, 1024, 8, 1}, 1064, 8},
        LayoutCase{"Palette4Of3", {9, 1, 4, 0, 3, 40, 12, 8, 1}, 52, 8},
        LayoutCase{"Mono", {33, 2, 1, 0, 0, 40, 8, 8, 2}, 48, 16},
        // Bit fields after a plain header take 12 bytes; a version 5 header holds them.
        LayoutCase{"Fields16", {2, 2, 16, 3, 0, 40, 12, 4, 2}, 52, 8},
        LayoutCase{"V5Header32", {2, 2, 32, 3, 0, 124, 0, 8, 2}, 124, 16}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SplashBitmap, RefusesWhatItCannotShow) {
  struct Case {
    const char* what;
    Shape shape;
  } cases[] = {
      {"run-length compressed", {4, 4, 8, 1, 0, 40, 1024, 4, 4}},
      {"bit fields at 24 bits", {4, 4, 24, 3, 0, 40, 12, 12, 4}},
      {"2 bits per pixel", {4, 4, 2, 0, 0, 40, 16, 4, 4}},
      {"zero width", {0, 4, 24, 0, 0, 40, 0, 0, 4}},
      {"zero height", {4, 0, 24, 0, 0, 40, 0, 12, 0}},
      {"negative width", {-4, 4, 24, 0, 0, 40, 0, 12, 4}},
      {"lowest height", {4, INT32_MIN, 24, 0, 0, 40, 0, 12, 0}},
      {"side too large", {kSplashMaxSide + 1, 1, 8, 0, 0, 40, 1024, 16388, 1}},
      {"colour table too large", {4, 4, 8, 0, 257, 40, 1028, 4, 4}},
      {"core header", {4, 4, 24, 0, 0, 12, 28, 12, 4}},
      {"header with no room for masks", {4, 4, 32, 3, 0, 44, 0, 16, 4}},
  };
  // The reader must return false rather than merely leave fields unset. INT32_MIN is among the
  // heights because its positive counterpart does not fit in 32 bits.
  for (const Case& c : cases) {
    auto bytes = Bitmap(c.shape);
    splash_bitmap_t bitmap;
    EXPECT_FALSE(splash_bitmap_read(bytes.data(), bytes.size(), &bitmap)) << c.what;
  }
  auto beyond = Bitmap({4, 4, 24, 0, 0, 40, 0, 12, 4});
  // The buffer has 40 + 48 = 88 bytes, so a header of 4000 would end far outside it.
  Put32(beyond, 0, 4000);
  splash_bitmap_t bitmap;
  EXPECT_FALSE(splash_bitmap_read(beyond.data(), beyond.size(), &bitmap)) << "header too long";
  EXPECT_FALSE(splash_bitmap_read(beyond.data(), 39, &bitmap)) << "shorter than a header";
}

TEST(SplashBitmap, ThirtyTwoBitsHaveAlphaWhenAnyPixelSetsIt) {
  auto opaque = Bitmap({2, 2, 32, 0, 0, 40, 0, 8, 2});
  // Pixels start at 40, a multiple of four, so i % 4 == 3 picks the alpha byte of each.
  for (size_t i = 40; i < opaque.size(); ++i) opaque[i] = (i % 4 == 3) ? 0 : 0x80;
  splash_bitmap_t bitmap;
  ASSERT_TRUE(splash_bitmap_read(opaque.data(), opaque.size(), &bitmap));
  EXPECT_FALSE(bitmap.alpha) << "alpha 0 everywhere is an opaque xRGB bitmap";

  // Only the final pixel gets alpha, so a scan that stops early would miss it.
  auto last = opaque;
  last.back() = 0x40;  // alpha of the last pixel
  ASSERT_TRUE(splash_bitmap_read(last.data(), last.size(), &bitmap));
  EXPECT_TRUE(bitmap.alpha);

  auto fields = Bitmap({2, 2, 32, 3, 0, 40, 12, 8, 2});
  // The masks for red, green and blue follow the 40-byte header in this order; pixels start at 52.
  Put32(fields, 40, 0xFF0000), Put32(fields, 44, 0xFF00), Put32(fields, 48, 0xFF);
  fields.back() = 0x40;
  ASSERT_TRUE(splash_bitmap_read(fields.data(), fields.size(), &bitmap));
  EXPECT_TRUE(bitmap.alpha) << "the usual masks";
  // The alpha byte is still 0x40, so only the changed masks can turn the result to false.
  Put32(fields, 40, 0xFF), Put32(fields, 48, 0xFF0000);
  ASSERT_TRUE(splash_bitmap_read(fields.data(), fields.size(), &bitmap));
  EXPECT_FALSE(bitmap.alpha) << "red and blue swapped: drawn opaque";
}

TEST(SplashBitmap, PremultipliesStraightAlphaOnly) {
  // Blue, green, red, alpha.
  std::vector<unsigned char> premultiplied = {0x40, 0x20, 0x00, 0x80, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
  auto kept = premultiplied;
  // The count is in pixels, not bytes: 12 / 4 = 3.
  splash_premultiply(kept.data(), kept.size() / 4);
  EXPECT_EQ(kept, premultiplied) << "no colour above its alpha: already premultiplied";

  std::vector<unsigned char> straight = {0xFF, 0x80, 0x00, 0x80, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  // Blue 0xFF above alpha 0x80 shows straight alpha. Blue becomes 255 * 128 / 255 = 128 (0x80),
  // green 128 * 128 / 255 = 64 (0x40), and a pixel with alpha 0 loses its colour. The alpha bytes
  // stay.
  splash_premultiply(straight.data(), straight.size() / 4);
  EXPECT_EQ(straight, (std::vector<unsigned char>{0x80, 0x40, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0x00, 0x00, 0x00, 0x00}));
}

}  // namespace
