// The splash screen a JAR names in its manifest (SplashScreen-Image), made into the bitmap the
// launcher shows before the virtual machine starts.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
struct DecodedImage;
}

/// The most pixels a side of a splash image may have (at most 4096 x 4096); larger images are
/// refused.
constexpr uint32_t kSplashSideLimit = 4096;
/// The most bytes of an image entry read from the JAR.
constexpr size_t kSplashEntryLimit = 64 * 1024 * 1024;

/// The extractor's pattern that matches exactly the entry `name` (wildcards and its escape
/// character taken literally, and a leading "-" that would read as an option).
std::string ExtractorEntryPattern(const std::string& name);

/// A 32-bit bitmap file (bottom-up rows, blue, green, red and premultiplied alpha) of the image.
std::string SplashBitmapFile(const platform::DecodedImage& image);

/// Extracts the PNG entry from the JAR, decodes it and writes it as SplashBitmapFile to the new
/// file bitmapPath. Throws RuntimeException naming the JAR and the entry when the entry is
/// missing, too large, not a readable PNG or has more than kSplashSideLimit pixels a side; a file
/// that cannot be written is FileWriteException.
void ConvertJarSplash(const std::string& jarPath, const std::string& entry,
                      const std::string& bitmapPath);
