/*
 * Checks that a device-independent bitmap lies whole within its bytes and works out where its
 * pixels are, then readies 32-bit pixels for alpha blending. splash_bitmap_read writes the layout
 * after the last bounds check, so a refusal leaves the caller's struct untouched. Its alpha flag
 * tells whether splash_premultiply has transparency to work on.
 */
#include "splash_bitmap.h"

#include <stdint.h>

static uint32_t read32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

enum { kRgb = 0, kBitFields = 3, kInfoHeader = 40 };

int splash_bitmap_read(const unsigned char* data, size_t size, splash_bitmap_t* bitmap) {
  if (size < kInfoHeader) return 0;
  uint32_t header = read32(data);
  int32_t width = (int32_t)read32(data + 4), height = (int32_t)read32(data + 8);
  unsigned planes = data[12] | data[13] << 8, bits = data[14] | data[15] << 8;
  uint32_t compression = read32(data + 16), colours = read32(data + 32);
  if (header < kInfoHeader || header > size || planes != 1) return 0;
  if (header != kInfoHeader && header < kInfoHeader + 12) return 0; /* no room for masks */
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (compression != kRgb && !(compression == kBitFields && (bits == 16 || bits == 32))) return 0;
  /* A negative height marks rows stored top to bottom. INT32_MIN has no positive counterpart, so
     it stays negative and the range check refuses it. */
  if (height < 0 && height != INT32_MIN) height = -height;
  if (width <= 0 || width > kSplashMaxSide || height <= 0 || height > kSplashMaxSide) return 0;
  uint32_t table_limit = bits <= 8 ? 1u << bits : 256;
  if (colours > table_limit) return 0;
  if (bits <= 8 && colours == 0) colours = table_limit;
  /* A plain info header is followed by the three colour masks; later headers hold them. */
  size_t offset = header + (compression == kBitFields && header == kInfoHeader ? 12 : 0);
  offset += (size_t)colours * 4;
  /* Rows are padded to whole 32-bit words: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes. */
  size_t row = ((size_t)width * bits + 31) / 32 * 4;
  size_t pixels = row * (size_t)height; /* at most 16384 * 16384 * 4 bytes: no overflow */
  if (offset > size || size - offset < pixels) return 0;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bits = bits;
  bitmap->pixel_offset = offset;
  bitmap->pixel_bytes = pixels;
  bitmap->alpha = 0;
  /* Byte 3 of a pixel is alpha unless masks say otherwise: then the bitmap is drawn opaque. */
  if (bits == 32 && compression == kBitFields) {
    /* Both forms have the masks at byte 40: after a plain header or inside a later one. */
    const unsigned char* masks = data + kInfoHeader;
    if (read32(masks) != 0xFF0000u || read32(masks + 4) != 0xFF00u || read32(masks + 8) != 0xFFu)
      return 1;
  }
  for (size_t i = 3; bits == 32 && i < pixels && !bitmap->alpha; i += 4) {
    bitmap->alpha = data[offset + i] != 0;
  }
  return 1;
}

void splash_premultiply(unsigned char* pixels, size_t count) {
  size_t i = 0;
  /* One colour above its alpha proves that the pixels are not premultiplied yet. */
  while (i < count && pixels[4 * i] <= pixels[4 * i + 3] &&
         pixels[4 * i + 1] <= pixels[4 * i + 3] && pixels[4 * i + 2] <= pixels[4 * i + 3]) {
    ++i;
  }
  if (i == count) return;
  for (i = 0; i < count; ++i) {
    unsigned char* p = pixels + 4 * i;
    /* Adding 127 rounds to nearest: colour 200 at alpha 128 gives 25727 / 255 = 100. */
    for (int c = 0; c < 3; ++c) p[c] = (unsigned char)((p[c] * p[3] + 127) / 255);
  }
}
