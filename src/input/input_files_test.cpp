/*
 * Writes good and damaged files to a scratch folder and compares what the file checks say about
 * them. Three tests pass a table of FileCase rows to Expect, which runs one check on each row's
 * bytes; the last test hands the checks paths that are not regular files. Bitmap and kManifest
 * supply valid inputs, and several bad rows are one of these with a single defect, so that the
 * reason returned can only concern that defect.
 */
#include "input/input_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/bytes.h"
#include "testing/scratch_folder.h"
#include "testing/test_jars.h"

namespace {

using testing_support::MakeJdkJar;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;

using testing_support::U16;
using testing_support::U32;

// A bitmap file: file header, 40-byte info header, rows of 24-bit pixels.
std::string Bitmap(int32_t width, int32_t height, uint16_t bits = 24, uint32_t compression = 0,
                   uint32_t headerSize = 40) {
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 * 4
  // gives 12 bytes. A negative width counts as 0 here and yields no pixel bytes.
  uint32_t row = (static_cast<uint32_t>(width > 0 ? width : 0) * bits + 31) / 32 * 4;
  // A negative height marks rows stored top-down; only its magnitude counts rows, while the header
  // below keeps the sign.
  uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // 100000 x 100000 at 24 bits needs 300000 * 100000 bytes, which overflows 32 bits, hence the
  // wider product.
  uint64_t pixels = static_cast<uint64_t>(row) * rows;
  if (pixels > 1024 * 1024) pixels = 0;  // only the header of a huge one
  std::string info = U32(headerSize) + U32(static_cast<uint32_t>(width)) +
                     U32(static_cast<uint32_t>(height)) + U16(1) + U16(bits) + U32(compression) +
                     U32(static_cast<uint32_t>(pixels)) + U32(2835) + U32(2835) + U32(0) + U32(0);
  // A headerSize of 12 cuts the info header after its height field, leaving a header as short as
  // its own size field claims.
  info.resize(headerSize, '\0');
  // The file header takes 14 bytes, so with a 40-byte info header the rows start at 54. Bitmap(3,
  // 2) has 2 rows of 12 bytes and a total size of 78.
  std::string file = "BM" + U32(static_cast<uint32_t>(14 + info.size() + pixels)) + U32(0) +
                     U32(static_cast<uint32_t>(14 + info.size())) + info;
  return file + std::string(static_cast<size_t>(pixels), '\x7F');
}

// Holds constructs a naive tag scanner would trip over: tags within a comment, a bare > in text
// and a two-byte UTF-8 letter. The closing tag and its line end are the last 12 bytes, which a
// case below cuts off.
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "  <!-- a comment with <tags> -->\n"
    "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>\n"
    "    <requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>\n"
    "  </requestedPrivileges></security></trustInfo>\n"
    "  <description>Caf\xC3\xA9 &amp; more, a > sign</description>\n"
    "</assembly>\n";

// The bytes are a std::string, not a C string, because some cases contain zero bytes.
struct FileCase {
  const char* what;
  std::string bytes;
  const char* problem;  // a part of the reason; "" for a file that passes
};

void Expect(std::string (*check)(const std::string&), const ScratchFolder& scratch,
            const FileCase& c) {
  std::string path = scratch.Write("input", c.bytes);
  std::string problem = check(path);
  // An empty expectation needs its own exact comparison: searching for "" succeeds in any text, so
  // a wrongly refused file would go unnoticed.
  if (*c.problem == '\0') {
    EXPECT_EQ(problem, "") << c.what;
  } else {
    // Only a fragment has to match. A bad file that is accepted returns "", in which no fragment
    // is found, so the case fails.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
  }
}

TEST(InputFiles, AManifestMustBeAWellFormedAssembly) {
  ScratchFolder scratch;
  const std::string good = kManifest;
  // The zero byte goes in at offset 60, inside the root's start tag. The 20 MB case is well
  // formed, so its size is the only ground for refusing it.
  const FileCase cases[] = {
      {"the installation's own manifest", ReadWholeFile(OSTREL_SOURCE_DIR "res/style.xml"), ""},
      {"a manifest with a byte-order mark and no declaration",
       "\xEF\xBB\xBF<assembly xmlns='urn:schemas-microsoft-com:asm.v1'/>", ""},
      {"a comment, tags inside it and a > in text", good, ""},
      {"/etc/passwd", "root:x:0:0:root:/root:/bin/bash\n",
       "does not begin with <?xml or <assembly"},
      {"an empty file", "", "it is empty"},
      {"a zero byte", good.substr(0, 60) + '\0' + good.substr(60), "zero byte"},
      {"Latin-1 text", "<?xml version=\"1.0\"?><assembly>M\xFCller</assembly>", "not UTF-8"},
      {"a lone surrogate", "<assembly>\xED\xA0\x80</assembly>", "not UTF-8"},
      {"a tag never closed", good.substr(0, good.size() - 12), "is never closed"},
      {"tags that cross", "<assembly><a><b></a></b></assembly>", "</a> closes no open element"},
      {"a tag cut short", "<assembly><a x=\"1\"", "a tag is not closed"},
      {"another root element", "<?xml version=\"1.0\"?><html></html>", "not <assembly>"},
      {"two root elements", "<assembly/><assembly/>", "more than one root element"},
      {"text outside the root", "<assembly/>trailing", "text outside its root element"},
      {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a 'b'>]><assembly/>",
       "declares a document type"},
      {"20 MB", "<assembly>" + std::string(20 * 1024 * 1024, ' ') + "</assembly>",
       "is larger than 1048576 bytes"},
  };
  for (const FileCase& c : cases) Expect(&ManifestFileProblem, scratch, c);
}

TEST(InputFiles, ASplashBitmapMustBeOneTheLauncherCanShow) {
  ScratchFolder scratch;
  std::string good = Bitmap(3, 2);
  std::string shifted = good;
  // Offset 10 is the low byte of the field saying where the rows start; 54 becomes 58 without a
  // carry.
  shifted[10] = static_cast<char>(shifted[10] + 4);  // the rows said to start 4 bytes later
  // Widths 4096 and 4097 sit on either side of the limit. Of the 78 good bytes, dropping 3 damages
  // only the rows, while keeping 30 ends inside the info header.
  const FileCase cases[] = {
      {"24 bits, bottom-up", good, ""},
      {"32 bits, top-down", Bitmap(5, -4, 32), ""},
      {"4096 pixels wide", Bitmap(4096, 1), ""},
      {"an empty file", "", "it is empty"},
      {"not a bitmap", "GIF89a and some more bytes of an image", "bitmap file header"},
      {"truncated rows", good.substr(0, good.size() - 3), "cut short"},
      {"truncated header", good.substr(0, 30), "cut short"},
      {"a header of 100000 x 100000", Bitmap(100000, 100000), "100000 x 100000 pixels"},
      {"a strip of 4097 x 1", Bitmap(4097, 1), "4097 x 1 pixels"},
      {"no height", Bitmap(3, 0), "3 x 0 pixels"},
      {"a negative width", Bitmap(-3, 2), "-3 x 2 pixels"},
      {"an OS/2 core header", Bitmap(3, 2, 24, 0, 12), "old or unknown kind"},
      {"run-length compressed", Bitmap(4, 2, 8, 1), "compression"},
      {"a depth of 7 bits", Bitmap(3, 2, 7), "depth"},
      {"rows not where the headers end", shifted, "do not begin where its headers end"},
  };
  for (const FileCase& c : cases) Expect(&SplashBitmapFileProblem, scratch, c);
}

TEST(InputFiles, AnEmbeddedFileMustBeAZipArchive) {
  ScratchFolder scratch;
  std::string jar = ReadWholeFile(MakeJdkJar(scratch, "real.jar", "Main-Class: a.Main\n",
                                             {{"a/Main.class", "not really a class"}}));
  // An end record alone: 4 signature bytes and 18 zero bytes, so no entries, an empty directory
  // and no comment.
  std::string emptyZip = "PK\x05\x06" + std::string(18, '\0');
  std::string misplaced = jar;
  // Spoils the signature of the first directory entry and keeps the length, so the end record
  // stays intact but points at something else.
  misplaced[misplaced.find("PK\x01\x02") + 2] = 'X';  // no directory where the end record says
  // The script in front shifts the directory from its recorded offset, yet the archive must pass.
  // The comment case replaces the final two bytes, the comment length, with 5 and adds five
  // letters.
  const FileCase cases[] = {
      {"a JAR made by the JDK", jar, ""},
      {"a JAR behind other bytes", "#!/bin/sh\nexec java -jar \"$0\"\n" + jar, ""},
      {"a JAR with a comment", jar.substr(0, jar.size() - 2) + U16(5) + "hello", ""},
      {"an empty zip archive", emptyZip, ""},
      {"an empty file", "", "too short"},
      {"a text file", "This is no archive, only text that is long enough.\n", "no end of central"},
      {"a JAR cut short", jar.substr(0, jar.size() / 2), "no end of central directory"},
      {"a central directory that is not there", misplaced, "central directory is not where"},
  };
  for (const FileCase& c : cases) Expect(&JarFileProblem, scratch, c);
}

// Devices, pipes and folders are never read as files: a device has no end, and a pipe keeps the
// build waiting.
TEST(InputFiles, OnlyRegularFilesAreRead) {
  ScratchFolder scratch;
  // Nothing ever writes to this pipe, so a check that opened it for plain reading would hang the
  // test instead of failing it.
  ASSERT_EQ(mkfifo(scratch.Path("pipe.jar").c_str(), 0600), 0);
  scratch.MakeFolder("folder.jar");
  std::string link = scratch.Path("link.jar");
  // The link itself is harmless to inspect; its target is the device, so this shows that the
  // target's kind decides.
  ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
  for (const std::string& path :
       {std::string("/dev/zero"), scratch.Path("pipe.jar"), scratch.Path("folder.jar"), link}) {
    for (auto check : {&JarFileProblem, &ManifestFileProblem, &SplashBitmapFileProblem}) {
      EXPECT_NE(check(path).find("is not a regular file"), std::string::npos) << path;
    }
    EXPECT_NE(RegularFileProblem(path, 100).find("is not a regular file"), std::string::npos);
  }
  EXPECT_EQ(RegularFileProblem(scratch.Path("missing"), 100), "does not exist");
  // One file of 101 bytes tests both sides of the limit: 100 refuses it and 101 accepts it, so the
  // limit is inclusive.
  scratch.Write("big", std::string(101, 'x'));
  EXPECT_EQ(RegularFileProblem(scratch.Path("big"), 100), "is larger than 100 bytes");
  EXPECT_EQ(RegularFileProblem(scratch.Path("big"), 101), "");
}

}  // namespace
