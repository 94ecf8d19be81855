// Decoding of the images a JAR may carry (its splash screen PNG) into plain pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// Pixels top row first, four bytes each: blue, green, red, alpha (straight, not premultiplied).
struct DecodedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bgra;
};

/// Decodes the PNG in `bytes` (any colour type and depth, interlaced or not, transparency
/// included). Refuses, with a reason in `error`, what is not a whole, readable PNG and an image
/// wider or higher than `maxSide` pixels (before any pixel memory is taken).
bool DecodePng(const std::string& bytes, uint32_t maxSide, DecodedImage& image, std::string& error);

}  // namespace platform
