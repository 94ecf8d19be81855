/* The splash bitmap as the launcher carries it (bitmap resource 1): a BITMAPINFOHEADER or a later
 * header, its colour masks and colour table, then the pixel rows. */
#ifndef OSTREL_LAUNCHER_SPLASH_BITMAP_H
#define OSTREL_LAUNCHER_SPLASH_BITMAP_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The largest width or height shown; larger bitmaps are refused.
enum { kSplashMaxSide = 16384 };

typedef struct {
  long width, height;  /* height is positive whichever way the rows run */
  unsigned bits;       /* bits per pixel: 1, 4, 8, 16, 24 or 32 */
  size_t pixel_offset; /* where the rows start: header, masks and colour table */
  size_t pixel_bytes;  /* every row, each padded to 4 bytes */
  int alpha;           /* 32 bits per pixel in blue, green, red, alpha order, some alpha not 0 */
} splash_bitmap_t;

/// Reads the layout of `size` bytes of bitmap resource; returns 0 when they are not a bitmap the
/// splash screen can show (compressed, cut short, an unknown depth, a side of 0 or above
/// kSplashMaxSide).
int splash_bitmap_read(const unsigned char* data, size_t size, splash_bitmap_t* bitmap);

/// Makes `count` pixels of blue, green, red, alpha premultiplied, as per-pixel alpha drawing
/// needs them: left as they are when no colour exceeds its alpha (already premultiplied), else
/// each colour is scaled by its alpha.
void splash_premultiply(unsigned char* pixels, size_t count);

#ifdef __cplusplus
}
#endif

#endif
