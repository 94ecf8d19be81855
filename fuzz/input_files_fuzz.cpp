// The checks of the files a build reads, on whatever a user's manifest or splash bitmap holds.
// The first byte picks the check; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/input_files.h"
#include "input/splash_image.h"
#include "launcher/src/splash_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    if (!SplashBitmapProblem(bytes).empty()) return 0;
    // An accepted bitmap is one the launcher draws, within the side limit.
    splash_bitmap_t layout;
    if (bytes.size() < 14 ||
        !splash_bitmap_read(reinterpret_cast<const unsigned char*>(bytes.data()) + 14,
                            bytes.size() - 14, &layout) ||
        layout.width > static_cast<long>(kSplashSideLimit) ||
        layout.height > static_cast<long>(kSplashSideLimit)) {
      std::abort();
    }
  } else {
    if (!ManifestTextProblem(bytes).empty()) return 0;
    // An accepted manifest is text: no zero byte, and it holds the assembly element.
    if (bytes.find('\0') != std::string::npos) std::abort();
    if (bytes.find("assembly") == std::string::npos) std::abort();
  }
  return 0;
}
