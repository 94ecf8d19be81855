/*
 * Checks the steps that turn a PNG entry of a JAR into a splash bitmap, first apart and then
 * together. The bitmap bytes and the entry patterns are tested on their own; the fixture's tests
 * then run the whole conversion on JARs built in a scratch folder. Headers are read back field by
 * field, after the file's size has been asserted. The tests need the staged unzip.exe, and the
 * fixture's also need the convert tool to make their PNGs.
 */
#include "input/splash_image.h"

#include <gtest/gtest.h>

#include "platform/image.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "testing/scratch_folder.h"
#include "testing/test_jars.h"

namespace {

using testing_support::EnvironmentGuard;
using testing_support::MakeZipJar;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;

const std::string kManifest = "Manifest-Version: 1.0\nMain-Class: demo.Main\n";

// Little-endian: the loop starts at the highest byte, at + 3, and shifts it up as the lower ones
// follow, so 46 00 00 00 (hex) gives 70. The cast keeps bytes from 0x80 up from being
// sign-extended. The four bytes must exist; nothing here checks it.
uint32_t Read32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(SplashBitmapFile, IsABottomUpThirtyTwoBitBitmapWithPremultipliedAlpha) {
  platform::DecodedImage image;
  image.width = 2;
  image.height = 2;
  // Top row: opaque red, half-transparent white; bottom row: transparent green, opaque blue.
  image.bgra = {0, 0, 255, 255, 255, 255, 255, 128, 0, 255, 0, 0, 255, 0, 0, 255};
  std::string file = SplashBitmapFile(image);
  // 14 bytes of file header, 40 of info header, then 2 x 2 pixels of 4 bytes. Asserted, because
  // the reads below index into the string.
  ASSERT_EQ(file.size(), 54u + 16);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(Read32(file, 2), 70u) << "file size";
  EXPECT_EQ(Read32(file, 10), 54u) << "pixel offset";
  EXPECT_EQ(Read32(file, 14), 40u) << "info header";
  EXPECT_EQ(Read32(file, 18), 2u);
  EXPECT_EQ(Read32(file, 22), 2u) << "positive height: bottom row first";
  // The bit count is a 16-bit field; the mask drops the lower half of the compression field that
  // follows it at 30.
  EXPECT_EQ(Read32(file, 28) & 0xFFFF, 32u) << "bits per pixel";
  EXPECT_EQ(Read32(file, 30), 0u) << "uncompressed";
  EXPECT_EQ(file.substr(54), std::string("\0\0\0\0\xFF\0\0\xFF\0\0\xFF\xFF\x80\x80\x80\x80", 16));
}

// The staged extractor reads the entry name as a pattern; each name must reach its own entry
// and never a look-alike.
TEST(ExtractorEntryPattern, ExtractsExactlyTheNamedEntry) {
  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  ScratchFolder scratch;
  // Names with pattern characters stand beside the name they would also match: "st*r.png" read as
  // a pattern finds "star.png", and a backslash taken as an escape turns "b\c.png" into "bc.png".
  // "-x.png" could pass for an option.
  const char* names[] = {"-x.png", "a[1].png", "a1.png",   "st*r.png", "star.png",
                         "q?.png", "qq.png",   "b\\c.png", "bc.png",   "dir/sp ace.png"};
  testing_support::FileList files;
  for (const char* name : names) files.push_back({name, std::string("content of ") + name});
  std::string jar = MakeZipJar(scratch, "app.jar", &kManifest, files);
  for (const char* name : names) {
    std::string pattern = ExtractorEntryPattern(name);
    // The stage folder is joined without a separator, so the macro has to end in one. Standard
    // error goes into the same output, so a warning breaks the comparison as surely as a wrong or
    // second entry would.
    std::string command = std::string(OSTREL_STAGE_DIR) + "w32/unzip.exe -o -p " + ShellQuote(jar) +
                          " " + ShellQuote(pattern) + " >" + ShellQuote(scratch.Path("out")) +
                          " 2>&1";
    EXPECT_EQ(Shell(command), 0) << name;
    EXPECT_EQ(ReadWholeFile(scratch.Path("out")), std::string("content of ") + name) << pattern;
  }
}

class JarSplash : public ::testing::Test {
 protected:
  JarSplash() : xdg_("XDG_CONFIG_HOME", config_.path().c_str()) {
    platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  }

  // PNG32: forces four 8-bit channels. A failed convert is only an EXPECT, since ASSERT macros
  // need a function returning void.
  std::string Png(const std::string& size) {
    std::string path = scratch_.Path("made.png");
    EXPECT_EQ(Shell("convert -size " + size +
                    " xc:'rgba(0,128,255,0.5)' -strip PNG32:" + ShellQuote(path)),
              0);
    return ReadWholeFile(path);
  }

  // The text of the failure converting `entry` of a JAR holding `files`.
  std::string Failure(const std::string& entry, const testing_support::FileList& files) {
    std::string jar = MakeZipJar(scratch_, "app.jar", &kManifest, files);
    try {
      ConvertJarSplash(jar, entry, scratch_.Path("splash.bmp"));
    } catch (const RuntimeException& failure) {
      EXPECT_NE(failure.message.find(jar), std::string::npos) << failure.message;
      EXPECT_NE(failure.message.find(entry), std::string::npos) << failure.message;
      EXPECT_TRUE(ReadWholeFile(scratch_.Path("splash.bmp")).empty()) << "nothing written";
      return failure.message;
    }
    // Holds none of the phrases the callers search for, so an unexpected success fails their
    // checks.
    return "no failure";
  }

  // Must stay ahead of xdg_, which is constructed from its path; members are built in this order
  // and destroyed in reverse.
  ScratchFolder config_;
  EnvironmentGuard xdg_;
  ScratchFolder scratch_;
};

// The blank and brackets in the JAR's name test its quoting too, and unequal sides reveal swapped
// dimensions. Green comes to 128 * 127 / 255 = 63.75, rounded to 64 (0x40).
TEST_F(JarSplash, ConvertsTheEntryIntoABitmapFile) {
  std::string jar =
      MakeZipJar(scratch_, "app [1].jar", &kManifest, {{"img/splash.png", Png("5x3")}});
  std::string bitmap = scratch_.Path("splash.bmp");
  ConvertJarSplash(jar, "img/splash.png", bitmap);
  std::string file = ReadWholeFile(bitmap);
  ASSERT_EQ(file.size(), 54u + 5 * 3 * 4);
  EXPECT_EQ(Read32(file, 18), 5u);
  EXPECT_EQ(Read32(file, 22), 3u);
  // Alpha 0.5 is stored as 127; blue 255 and green 128 are scaled by it, rounded.
  EXPECT_EQ(file.substr(54, 4), std::string("\x7F\x40\x00\x7F", 4));
}

TEST_F(JarSplash, RefusesWhatCannotBeShownNamingTheJarAndTheEntry) {
  EXPECT_NE(Failure("missing.png", {{"other.png", Png("2x2")}}).find("is not in the JAR"),
            std::string::npos);
  EXPECT_NE(Failure("bad.png", {{"bad.png", "not an image"}}).find("is not a PNG image"),
            std::string::npos);
  // Sixty bytes still hold the 8-byte signature and the 25-byte header chunk, so a check of the
  // file's start alone would accept this entry.
  EXPECT_NE(Failure("cut.png", {{"cut.png", Png("20x20").substr(0, 60)}}).find("not a PNG"),
            std::string::npos);
}

}  // namespace
