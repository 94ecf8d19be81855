/*
 * Decodes in two libpng steps: the header is read first and its dimensions are checked, and only
 * then is the pixel buffer allocated and filled. `image` is written on success alone, so a refused
 * PNG leaves it as it was.
 */
#include <png.h>

#include <cstring>

#include "platform/image.h"

namespace platform {

bool DecodePng(const std::string& bytes, uint32_t maxSide, DecodedImage& image,
               std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = png.message;
    return false;
  }
  if (png.width == 0 || png.height == 0 || png.width > maxSide || png.height > maxSide) {
    error = std::to_string(png.width) + " x " + std::to_string(png.height) +
            " pixels; each side may have 1 to " + std::to_string(maxSide);
    png_image_free(&png);
    return false;
  }
  // The format must be set before PNG_IMAGE_SIZE, which computes from it: 3 x 2 pixels take 24
  // bytes.
  png.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    error = png.message;
    png_image_free(&png);
    return false;
  }
  image.width = png.width;
  image.height = png.height;
  image.bgra = std::move(pixels);
  return true;
}

}  // namespace platform
