/*
 * Decides whether files named as build inputs can be used, and answers with the end of a sentence
 * about the file ("is empty ..."), or an empty string when nothing is wrong. Each path goes
 * through OpenRegular, which refuses missing, irregular and oversized files before their contents
 * are looked at. Manifests and splash bitmaps are then read whole and handed to a check that works
 * on bytes alone, while archives are judged from their tail and one signature. The checks stop at
 * the first problem found.
 */
#include "input/input_files.h"

#include <cstring>
#include <memory>
#include <vector>

#include "input/splash_image.h"
#include "launcher/src/splash_bitmap.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "project/setting_text.h"

namespace {

// Little-endian: the bytes 50 4B give 0x4B50. The casts keep bytes from 0x80 up from being
// sign-extended into the result. Nothing is bounds-checked, so the caller must know that at + 1
// lies inside bytes.
uint32_t U16At(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

uint32_t U32At(const std::string& bytes, size_t at) {
  return U16At(bytes, at) | U16At(bytes, at + 2) << 16;
}

// The system's text for the last error, without its line end.
std::string SystemReason() {
  // Call this directly after the failing operation, because another system call in between could
  // replace the last error.
  std::string text = platform::ErrorText(platform::LastError());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Opens a regular file of at most limit bytes; null with the reason otherwise.
std::unique_ptr<platform::InputFile> OpenRegular(const std::string& path, uint64_t limit,
                                                 uint64_t& size, std::string& problem) {
  // The kind is tested before opening, since opening a pipe can wait for its other end.
  if (!platform::IsRegularFile(path)) {
    problem = platform::Classify(path) == platform::PathKind::Missing
                  ? "does not exist"
                  : "is not a regular file (a folder, device or pipe cannot be read as one)";
    return nullptr;
  }
  std::unique_ptr<platform::InputFile> file = platform::InputFile::Open(path);
  if (!file || !file->Size(size)) {
    problem = "cannot be read: " + SystemReason();
    return nullptr;
  }
  // A file of exactly limit bytes is accepted. On refusal size is already set, but the returned
  // null is what callers must test.
  if (size > limit) {
    problem = "is larger than " + std::to_string(limit) + " bytes";
    return nullptr;
  }
  return file;
}

// The whole of a regular file of at most limit bytes, or the reason it cannot be had.
std::string ReadLimited(const std::string& path, uint64_t limit, std::string& bytes) {
  uint64_t size = 0;
  std::string problem;
  std::unique_ptr<platform::InputFile> file = OpenRegular(path, limit, size, problem);
  if (!file) return problem;
  bytes.clear();
  char block[65536];
  long got = 0;
  // A file that grows meanwhile is read only as far as the limit allows.
  while (bytes.size() <= limit && (got = file->Read(block, sizeof block)) > 0) {
    bytes.append(block, static_cast<size_t>(got));
  }
  if (got < 0) return "cannot be read: " + SystemReason();
  // The loop stops once the limit is passed, so bytes may overshoot by up to one block: with a
  // limit of 100000, two full blocks leave 131072 bytes and end here.
  if (bytes.size() > limit) return "is larger than " + std::to_string(limit) + " bytes";
  return std::string();
}

bool IsXmlBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The element name at the start of a tag's text (after "<" or "</").
std::string TagName(const std::string& text, size_t at) {
  // Stopping at "/" as well as at blanks and ">" makes "<a/>" yield "a". The result is empty when
  // no name follows, as in "< a>".
  size_t end = at;
  while (end < text.size() && !IsXmlBlank(text[end]) && text[end] != '>' && text[end] != '/') {
    ++end;
  }
  return text.substr(at, end - at);
}

// The local part of an element name ("asmv1:assembly" gives "assembly").
std::string LocalName(const std::string& name) {
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

}  // namespace

// Opens the file and asks its size but reads no contents; the handle is closed at once because the
// returned pointer is dropped.
std::string RegularFileProblem(const std::string& path, uint64_t limit) {
  uint64_t size = 0;
  std::string problem;
  OpenRegular(path, limit, size, problem);
  return problem;
}

// A small well-formedness scan, not an XML parser: it follows tags and nesting but does not look
// into attributes, entities or the schema.
std::string ManifestTextProblem(const std::string& bytes) {
  const char* kNot = "is not an application manifest: ";
  if (bytes.empty()) return std::string(kNot) + "it is empty";
  if (bytes.find('\0') != std::string::npos) return std::string(kNot) + "it holds a zero byte";
  if (!IsValidUtf8(bytes)) return std::string(kNot) + "it is not UTF-8 text";
  // A leading UTF-8 byte order mark is dropped, or the test for the first "<" would fail on it.
  std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  size_t at = 0;
  while (at < text.size() && IsXmlBlank(text[at])) ++at;
  if (text.compare(at, 5, "<?xml") != 0 &&
      (text.compare(at, 1, "<") != 0 || LocalName(TagName(text, at + 1)) != "assembly")) {
    return std::string(kNot) + "it does not begin with <?xml or <assembly";
  }

  // Tags must nest and close around one root element, the assembly.
  std::vector<std::string> open;
  // Separate from the stack because open is empty both before the root starts and after it ends.
  bool rootSeen = false;
  while (at < text.size()) {
    // Character data inside an element is stepped over one byte at a time; outside the root only
    // blanks may stand.
    if (text[at] != '<') {
      if (open.empty() && !IsXmlBlank(text[at])) {
        return std::string(kNot) + "it holds text outside its root element";
      }
      ++at;
      continue;
    }
    // Moves at just past the given terminator, or leaves it unchanged and returns false when there
    // is none.
    auto skipTo = [&](const char* end) {
      size_t found = text.find(end, at);
      if (found == std::string::npos) return false;
      at = found + std::strlen(end);
      return true;
    };
    const char* unclosed = "a tag is not closed";
    // Comments and CDATA sections also begin with "<!", so they must be tested before the document
    // type branch below.
    if (text.compare(at, 4, "<!--") == 0) {
      if (!skipTo("-->")) return std::string(kNot) + "a comment is not closed";
    } else if (text.compare(at, 2, "<?") == 0) {
      if (!skipTo("?>")) return std::string(kNot) + unclosed;
    } else if (text.compare(at, 9, "<![CDATA[") == 0) {
      if (open.empty() || !skipTo("]]>")) return std::string(kNot) + "a CDATA section is misplaced";
    } else if (text.compare(at, 2, "<!") == 0) {
      return std::string(kNot) + "it declares a document type";
    } else {
      bool closing = text.compare(at, 2, "</") == 0;
      std::string name = TagName(text, at + (closing ? 2 : 1));
      if (name.empty()) return std::string(kNot) + "a tag has no name";
      // The tag runs to the first ">" outside a quoted attribute value.
      char quote = 0;
      // In <a b="x>y"> the first ">" is inside quotes, so end stops at the last one. Only the
      // quote character that opened a value closes it.
      size_t end = at + 1;
      for (; end < text.size(); ++end) {
        if (quote != 0) {
          if (text[end] == quote) quote = 0;
        } else if (text[end] == '"' || text[end] == '\'') {
          quote = text[end];
        } else if (text[end] == '<') {
          return std::string(kNot) + unclosed;
        } else if (text[end] == '>') {
          break;
        }
      }
      if (end == text.size()) return std::string(kNot) + unclosed;
      // For "<a/>" the character before ">" is the slash, so the element opens and closes in one
      // tag.
      bool empty = !closing && text[end - 1] == '/';
      if (closing) {
        // The full name is compared, prefix included: "asmv1:assembly" is not closed by
        // "</assembly>".
        if (open.empty() || open.back() != name) {
          return std::string(kNot) + "</" + name + "> closes no open element";
        }
        open.pop_back();
      } else {
        if (open.empty()) {
          if (rootSeen) return std::string(kNot) + "it has more than one root element";
          if (LocalName(name) != "assembly") {
            return std::string(kNot) + "its root element is <" + name + ">, not <assembly>";
          }
          rootSeen = true;
        }
        // A self-closing root sets rootSeen without being pushed, so <assembly/> alone passes both
        // final tests.
        if (!empty) open.push_back(name);
      }
      at = end + 1;
    }
  }
  if (!open.empty()) return std::string(kNot) + "<" + open.back() + "> is never closed";
  if (!rootSeen) return std::string(kNot) + "it has no <assembly> element";
  return std::string();
}

std::string ManifestFileProblem(const std::string& path) {
  std::string bytes;
  std::string problem = ReadLimited(path, kManifestFileLimit, bytes);
  return problem.empty() ? ManifestTextProblem(bytes) : problem;
}

std::string SplashBitmapProblem(const std::string& bytes) {
  const char* kNot = "is not a bitmap the splash screen can show: ";
  constexpr size_t kFileHeader = 14;
  if (bytes.empty()) return std::string(kNot) + "it is empty";
  // Eighteen bytes are the 14-byte file header plus the 4-byte info header size read next.
  if (bytes.size() < kFileHeader + 4 || bytes.compare(0, 2, "BM") != 0) {
    return std::string(kNot) + "it does not begin with a bitmap file header (BM)";
  }
  uint32_t infoSize = U32At(bytes, kFileHeader);
  if (infoSize < 40) {
    return std::string(kNot) + "its info header is an old or unknown kind (" +
           std::to_string(infoSize) + " bytes)";
  }
  // With infoSize at least 40, this guarantees 54 bytes, which covers the width and height read
  // below.
  if (bytes.size() < kFileHeader + infoSize) return std::string(kNot) + "it is cut short";
  int32_t width = static_cast<int32_t>(U32At(bytes, kFileHeader + 4));
  int32_t height = static_cast<int32_t>(U32At(bytes, kFileHeader + 8));
  // A negative height means rows stored top down. It is widened before negation because
  // -2147483648 has no positive counterpart in 32 bits.
  int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width <= 0 || rows == 0 || width > static_cast<int64_t>(kSplashSideLimit) ||
      rows > static_cast<int64_t>(kSplashSideLimit)) {
    return std::string(kNot) + std::to_string(width) + " x " + std::to_string(rows) +
           " pixels; each side may have 1 to " + std::to_string(kSplashSideLimit);
  }
  // What follows the file header is what the launcher reads: the same reader decides.
  splash_bitmap_t layout;
  const auto* resource = reinterpret_cast<const unsigned char*>(bytes.data()) + kFileHeader;
  if (!splash_bitmap_read(resource, bytes.size() - kFileHeader, &layout)) {
    return std::string(kNot) +
           "its depth or compression is not one the launcher draws (1, 4, 8, 16, 24 or 32 "
           "bits, uncompressed or with bit fields), or its rows are cut short";
  }
  // pixel_offset counts from the info header, while the field at byte 10 counts from the file's
  // start: an offset of 40 requires 54 here. A gap between headers and rows is refused.
  if (U32At(bytes, 10) != kFileHeader + layout.pixel_offset) {
    return std::string(kNot) + "its pixel rows do not begin where its headers end";
  }
  return std::string();
}

std::string SplashBitmapFileProblem(const std::string& path) {
  std::string bytes;
  std::string problem = ReadLimited(path, kSplashFileLimit, bytes);
  return problem.empty() ? SplashBitmapProblem(bytes) : problem;
}

std::string JarFileProblem(const std::string& path) {
  const char* kNot = "is not a JAR or zip archive: ";
  uint64_t size = 0;
  std::string problem;
  std::unique_ptr<platform::InputFile> file = OpenRegular(path, kEmbeddedFileLimit, size, problem);
  if (!file) return problem;

  // The end record (22 bytes and a comment of up to 65535) closes the archive.
  constexpr uint64_t kEndRecord = 22;
  constexpr uint64_t kLongestTail = kEndRecord + 65535;
  if (size < kEndRecord) return std::string(kNot) + "it is too short";
  // At most the last 65557 bytes are loaded: a file of 100000 bytes is read from 34443, a shorter
  // one from 0.
  uint64_t tailStart = size > kLongestTail ? size - kLongestTail : 0;
  std::string tail(static_cast<size_t>(size - tailStart), '\0');
  size_t have = 0;
  // A read may return fewer bytes than asked, so it repeats until the tail is full; zero means the
  // file ended before its reported size.
  while (have < tail.size()) {
    long got = file->ReadAt(tailStart + have, tail.data() + have,
                            static_cast<unsigned long>(tail.size() - have));
    if (got < 0) return "cannot be read: " + SystemReason();
    if (got == 0) return std::string(kNot) + "it is cut short";
    have += static_cast<size_t>(got);
  }
  size_t end = std::string::npos;
  // Searches backwards from the last place a record fits, so the one nearest the end wins. The
  // decrement in the condition lets at reach 0 without wrapping.
  for (size_t at = tail.size() - kEndRecord + 1; at-- > 0;) {
    // The comment length at offset 20 must fit in what remains, which rejects many chance matches
    // of the signature; bytes after the comment are tolerated.
    if (U32At(tail, at) == 0x06054B50 && at + kEndRecord + U16At(tail, at + 20) <= tail.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return std::string(kNot) + "it has no end of central directory";
  uint32_t entries = U16At(tail, end + 10);
  uint32_t directorySize = U32At(tail, end + 12);
  uint32_t directoryOffset = U32At(tail, end + 16);
  uint64_t endAt = tailStart + end;
  // Fields filled with ones say that the real values are in the zip64 records. Only the locator's
  // signature is checked then, and end < 20 keeps the subtraction from wrapping.
  if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    // A zip64 archive: its own locator stands just before the end record.
    if (end < 20 || U32At(tail, end - 20) != 0x07064B50) {
      return std::string(kNot) + "its zip64 end record is missing";
    }
    return std::string();
  }
  // Also keeps endAt - directorySize below from wrapping.
  if (directorySize > endAt) return std::string(kNot) + "its central directory does not fit";
  // An archive without entries has no directory header whose signature could be tested.
  if (entries == 0) return std::string();
  // The directory where the end record says, or just before the end record when the archive
  // was put behind other bytes (as a self-extracting archive is).
  for (uint64_t start : {static_cast<uint64_t>(directoryOffset), endAt - directorySize}) {
    char signature[4];
    // With 100 bytes put in front, a 60-byte directory recorded at 500 and an end record at 660,
    // the signature is not found at 500, and the second start, 600, finds it.
    if (start + directorySize <= endAt && file->ReadAt(start, signature, 4) == 4 &&
        U32At(std::string(signature, 4), 0) == 0x02014B50) {
      return std::string();
    }
  }
  return std::string(kNot) + "its central directory is not where its end record says";
}
