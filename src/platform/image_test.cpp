#include "platform/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "testing/scratch_folder.h"
#include "testing/shell.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;

// A PNG written by ImageMagick: 3 x 2 pixels, transparent but for an opaque red pixel at (0, 0)
// and a half-transparent blue one at (1, 0), without text chunks, in the form `output` names
// (PNG32:, PNG8:, ...).
std::string WritePng(const ScratchFolder& scratch, const std::string& options,
                     const std::string& output) {
  std::string path = scratch.Path("image.png");
  std::string command =
      "convert -size 3x2 xc:none -fill 'rgba(255,0,0,1)' -draw 'point 0,0' "
      "-fill 'rgba(0,0,255,0.5)' -draw 'point 1,0' -strip " +
      options + " " + output + ShellQuote(path);
  EXPECT_EQ(Shell(command), 0) << command;
  return ReadWholeFile(path);
}

struct PngCase {
  const char* name;
  const char* options;
  const char* output;
  bool halfAlpha;  // false where the form keeps only opaque or transparent pixels
  bool grey;
};

// Names the case in the test log in place of its bytes.
void PrintTo(const PngCase& c, std::ostream* out) {
  *out << c.name;
}

class PngDecoding : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecoding, GivesStraightBgraPixelsTopRowFirst) {
  ScratchFolder scratch;
  const PngCase& c = GetParam();
  platform::DecodedImage image;
  std::string error;
  ASSERT_TRUE(platform::DecodePng(WritePng(scratch, c.options, c.output), 100, image, error))
      << error;
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 2u);
  ASSERT_EQ(image.bgra.size(), 3u * 2 * 4);
  const uint8_t* red = &image.bgra[0];
  const uint8_t* blue = &image.bgra[4];
  if (c.grey) {
    EXPECT_EQ(red[0], red[2]) << "grey: blue as red";
    EXPECT_GT(red[2], 30);
  } else {
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 255);
  }
  EXPECT_EQ(red[3], 255);
  if (c.halfAlpha) {
    EXPECT_NEAR(blue[3], 128, 1) << "straight alpha";
    if (!c.grey) {
      EXPECT_EQ(blue[0], 255) << "colour not premultiplied";
    }
  }
  for (size_t i = 2 * 4; i < image.bgra.size(); i += 4) {
    EXPECT_EQ(image.bgra[i + 3], 0) << "pixel " << i / 4;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PngDecoding,
    ::testing::Values(PngCase{"Rgba", "", "PNG32:", true, false},
                      PngCase{"Rgba16Bit", "-depth 16", "PNG64:", true, false},
                      PngCase{"Interlaced", "-interlace PNG", "PNG32:", true, false},
                      PngCase{"PaletteWithTransparency", "", "PNG8:", false, false},
                      PngCase{"GreyWithAlpha", "-colorspace Gray", "PNG:", true, true}),
    [](const auto& test) { return std::string(test.param.name); });

// Sets a big-endian 32-bit value and recomputes the IHDR chunk's CRC, so that only the
// dimensions differ.
void SetIhdrSize(std::string& png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 12; i < 29; ++i) {  // chunk type and its 13 data bytes
    crc ^= static_cast<uint8_t>(png[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
}

TEST(PngDecodingFailure, RefusesWhatIsNoWholeReadablePng) {
  ScratchFolder scratch;
  const std::string good = WritePng(scratch, "", "PNG32:");
  platform::DecodedImage image;
  std::string error;
  ASSERT_TRUE(platform::DecodePng(good, 100, image, error)) << error;

  std::string corrupt = good;
  corrupt[corrupt.size() - 20] ^= 0x5A;  // inside the image data: its checksum no longer fits
  std::string huge = good;
  SetIhdrSize(huge, 5000, 5000);
  std::string wide = good;
  SetIhdrSize(wide, 0x7FFFFFFF, 1);
  // Few pixels, but one side far beyond the limit: each side is limited, not their product.
  std::string strip = good;
  SetIhdrSize(strip, 100000, 1);
  std::string column = good;
  SetIhdrSize(column, 1, 4097);
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t limit;
  } cases[] = {
      {"empty", "", 100},
      {"not a PNG", "GIF89a and more bytes", 100},
      {"truncated", good.substr(0, good.size() / 2), 100},
      {"header only", good.substr(0, 33), 100},
      {"corrupt data", corrupt, 100},
      {"wider than allowed", good, 2},
      {"huge dimensions", huge, 4096},
      {"a side beyond any limit", wide, 4096},
      {"a strip of 100000 x 1", strip, 4096},
      {"a column of 1 x 4097", column, 4096},
  };
  for (const Case& c : cases) {
    platform::DecodedImage refused;
    std::string reason;
    EXPECT_FALSE(platform::DecodePng(c.bytes, c.limit, refused, reason)) << c.what;
    EXPECT_FALSE(reason.empty()) << c.what;
    EXPECT_TRUE(refused.bgra.empty()) << c.what;
  }
  platform::DecodedImage refused;
  EXPECT_FALSE(platform::DecodePng(huge, 4096, refused, error));
  EXPECT_NE(error.find("5000 x 5000 pixels"), std::string::npos) << error;
}

}  // namespace
