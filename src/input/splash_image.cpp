/*
 * Turns a PNG held in a JAR into a bitmap file with premultiplied alpha. ConvertJarSplash runs the
 * extractor with a pattern for just one entry, takes the image from the tool's output in memory,
 * decodes it, and passes the pixels to SplashBitmapFile. The bitmap is written last, so an image
 * that is refused leaves no file behind.
 */
#include "input/splash_image.h"

#include <string_view>

#include "input/little_endian.h"
#include "input/manifest_reader.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/image.h"
#include "project/failure.h"
#include "project/project.h"
#include "tools/run_tool.h"
#include "tools/trace_file.h"

std::string ExtractorEntryPattern(const std::string& name) {
  std::string pattern;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == 0 && name[0] == '-') {
      // A set of one character matches the same dash, but the argument no longer starts like an
      // option.
      pattern += "[-]";
    } else if (name[i] == '\\') {
      pattern += "\\\\";
    } else {
      AppendWildcardLiteral(pattern, name[i]);
    }
  }
  return pattern;
}

std::string SplashBitmapFile(const platform::DecodedImage& image) {
  // The sum fits in 32 bits for sides up to 4096: 4096 * 4096 * 4 + 54 is 67108918. Rows need no
  // padding, since four bytes a pixel already meet the format's alignment.
  const uint32_t pixelBytes = image.width * image.height * 4;
  std::string out;
  out.reserve(54 + pixelBytes);
  out += "BM";
  AppendLittleEndian(out, 54 + pixelBytes, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, 54, 4);  // file header and info header, then the rows
  AppendLittleEndian(out, 40, 4);
  AppendLittleEndian(out, image.width, 4);
  AppendLittleEndian(out, image.height, 4);  // positive: the last row comes first
  AppendLittleEndian(out, 1, 2);
  AppendLittleEndian(out, 32, 2);
  AppendLittleEndian(out, 0, 4);  // uncompressed
  AppendLittleEndian(out, pixelBytes, 4);
  AppendLittleEndian(out, 2835, 4);  // 72 dots per inch
  AppendLittleEndian(out, 2835, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, 0, 4);
  // The test comes before the decrement, so a height of 3 gives rows 2, 1, 0 and the unsigned
  // counter ends the loop without wrapping into it.
  for (uint32_t row = image.height; row-- > 0;) {
    const uint8_t* p = image.bgra.data() + static_cast<size_t>(row) * image.width * 4;
    for (uint32_t x = 0; x < image.width; ++x, p += 4) {
      // Scales the colour by alpha, rounded to nearest: 200 at alpha 128 gives (25600 + 127) / 255
      // = 100, and alpha 255 leaves it at 200.
      for (int c = 0; c < 3; ++c) out += static_cast<char>((p[c] * p[3] + 127) / 255);
      out += static_cast<char>(p[3]);
    }
  }
  return out;
}

void ConvertJarSplash(const std::string& jarPath, const std::string& entry,
                      const std::string& bitmapPath) {
  const std::string what =
      "The splash screen image " + entry + " named in the manifest of " + jarPath;
  TraceFile trace;
  std::string tool = Project::ToolPath("w32", "unzip.exe");
  RequireTool(tool);
  // The pattern functions deal with the extractor's wildcards, QuoteArgument with the command
  // line; each name needs both, in this order.
  std::string commandLine = "-o -p " + Project::QuoteArgument(ExtractorArchivePattern(jarPath)) +
                            " " + Project::QuoteArgument(ExtractorEntryPattern(entry));
  std::string output;
  int32_t result = RunTool(tool.c_str(), commandLine, nullptr, output, kSplashEntryLimit);
  trace.WriteRun(tool.c_str(), commandLine, std::to_string(output.size()) + " bytes");
  // The particular results are tested before the general one, whose message would append the
  // tool's whole output.
  if (result == kToolOutputTooLarge) {
    throw RuntimeException(what + " is larger than " + std::to_string(kSplashEntryLimit) +
                           " bytes; it is not read.");
  }
  if (result == kExtractorNoMatch) throw RuntimeException(what + " is not in the JAR.");
  if (result != 0 && result != kExtractorWarning) {
    throw RuntimeException(what + " cannot be extracted: " + output);
  }
  // After a warning (written before the entry's bytes) the image starts at its signature.
  if (result == kExtractorWarning) {
    // Without a signature everything is dropped, so the warning's text is not handed to the
    // decoder as an image.
    size_t start = output.find("\x89PNG\r\n\x1a\n");
    output.erase(0, start == std::string::npos ? output.size() : start);
  }
  platform::DecodedImage image;
  std::string error;
  if (!platform::DecodePng(output, kSplashSideLimit, image, error)) {
    throw RuntimeException(what + " is not a PNG image that can be shown: " + error + ".");
  }
  if (uint32_t code = platform::WriteNewFile(bitmapPath, SplashBitmapFile(image)); code != 0) {
    FileWriteException e = MakeFileWriteException(bitmapPath);
    e.detail = platform::ErrorText(code);
    throw e;
  }
}
