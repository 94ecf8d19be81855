// The installation's own tools on this host. unzip is held against Debian's Info-ZIP unzip on
// real archives made by jar and zip: the same bytes out and the same exit code, which is all the
// manifest reader relies on. cpp is held to copying its input unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/test_jars.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;
using testing_support::WriteWholeFile;

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Runs a program with the arguments (each quoted for the shell here) in folder.
ToolRun RunIn(const std::string& folder, const std::string& program,
              const std::vector<std::string>& arguments) {
  std::string command = "cd " + ShellQuote(folder) + " && " + ShellQuote(program);
  for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
  command += " >" + ShellQuote(folder + "/.out") + " 2>" + ShellQuote(folder + "/.err");
  ToolRun run{Shell(command), ReadWholeFile(folder + "/.out"), ReadWholeFile(folder + "/.err")};
  return run;
}

// Text that deflate cannot shrink much, so that it spans many buffers either way.
std::string Noise(size_t size) {
  std::string text(size, '\0');
  uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1103515245 + 12345;
    c = static_cast<char>(state >> 24);
  }
  return text;
}

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using testing_support::MakeJdkJar;
    const std::string manifest = "Main-Class: app.Main\nClass-Path: lib/a.jar\n";
    const testing_support::FileList files = {{"app/Main.txt", std::string(5000, 'm')},
                                             {"app/noise.bin", Noise(300000)},
                                             {"META-INF/other.MF", "other\n"}};
    // jar deflates each entry and writes its sizes in a data descriptor behind the data.
    MakeJdkJar(scratch_, "deflated.jar", manifest, files);
    // The same files stored, and in ZIP64 records throughout.
    ASSERT_EQ(Shell("cd " + ShellQuote(scratch_.path()) +
                    " && unzip -q deflated.jar -d content"
                    " && jar --create --no-compress --no-manifest --file stored.jar -C content ."
                    " && cd content && zip -q -fz -r ../zip64.zip ."),
              0);
    const std::string deflated = ReadWholeFile(scratch_.Path("deflated.jar"));
    // A launch script in front, as self-running JARs carry one; the offsets are not adjusted.
    WriteWholeFile(scratch_.Path("prefixed.jar"),
                   "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n" + deflated);
    WriteWholeFile(scratch_.Path("app[1].jar"), deflated);
    WriteWholeFile(scratch_.Path("prefixed-zip64.zip"),
                   "#!/bin/sh\n" + ReadWholeFile(scratch_.Path("zip64.zip")));
    // Damage: a member's compressed data, a stored member's bytes (its CRC no longer matches),
    // the end of the archive, and no archive at all.
    std::string damaged = deflated;
    size_t noise = damaged.find("app/noise.bin") + 13 + 40;
    for (size_t i = noise; i < noise + 64; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    WriteWholeFile(scratch_.Path("corrupt.jar"), damaged);
    std::string stored = ReadWholeFile(scratch_.Path("stored.jar"));
    stored[stored.find("Main-Class")] = 'X';
    WriteWholeFile(scratch_.Path("badcrc.jar"), stored);
    WriteWholeFile(scratch_.Path("cut.jar"), deflated.substr(0, deflated.size() / 2));
    WriteWholeFile(scratch_.Path("text.jar"), "plain text\n");
    WriteWholeFile(scratch_.Path("empty.zip"),
                   std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  }

  ScratchFolder scratch_;
  const std::string ours_ = OSTREL_UNZIP;
};

struct Case {
  const char* what;
  std::vector<std::string> arguments;  // behind "-o -p"
  bool compareOutput;                  // false where only the exit code is comparable
};

TEST_F(UnzipTest, PrintsWhatInfoZipPrintsWithItsExitCode) {
  const Case cases[] = {
      {"deflated member with data descriptor", {"deflated.jar", "META-INF/MANIFEST.MF"}, true},
      {"large deflated member", {"deflated.jar", "app/noise.bin"}, true},
      {"stored member", {"stored.jar", "META-INF/MANIFEST.MF"}, true},
      {"launch script in front: warning 1", {"prefixed.jar", "META-INF/MANIFEST.MF"}, true},
      {"zip64", {"zip64.zip", "META-INF/MANIFEST.MF"}, true},
      {"zip64 with a prefix", {"prefixed-zip64.zip", "app/noise.bin"}, true},
      {"missing member: 11", {"deflated.jar", "META-INF/NONE.MF"}, true},
      {"missing member after a warning", {"prefixed.jar", "none"}, true},
      {"missing archive: 9", {"none.jar", "META-INF/MANIFEST.MF"}, true},
      {"not an archive: 9", {"text.jar", "META-INF/MANIFEST.MF"}, true},
      {"cut short: 9", {"cut.jar", "META-INF/MANIFEST.MF"}, true},
      {"empty archive", {"empty.zip"}, true},
      {"bad CRC: 2", {"badcrc.jar", "META-INF/MANIFEST.MF"}, true},
      // Info-ZIP's own inflater gives up at another byte than zlib: only the code compares.
      {"damaged compressed data: 2", {"corrupt.jar", "app/noise.bin"}, false},
      // The wildcard rules, for members and for the archive's file name.
      {"star across folders", {"deflated.jar", "*.MF"}, true},
      {"question mark and set", {"deflated.jar", "[M]ETA-INF/MANIFEST.M?"}, true},
      {"negated set", {"deflated.jar", "[!X]ETA-INF/MANIFEST.MF"}, true},
      {"range", {"deflated.jar", "META-INF/[L-N]ANIFEST.MF"}, true},
      {"escaped character", {"deflated.jar", "META-INF\\/MANIFEST.MF"}, true},
      {"unclosed set matches nothing", {"deflated.jar", "[META-INF/MANIFEST.MF"}, true},
      {"two patterns, one unmatched", {"deflated.jar", "META-INF/MANIFEST.MF", "none"}, true},
      {"every member", {"deflated.jar"}, true},
      {"archive name with an escaped bracket", {"app[[]1].jar", "META-INF/MANIFEST.MF"}, true},
      {"archive name pattern", {"prefix*.jar", "META-INF/MANIFEST.MF"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"-o", "-p"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ToolRun expected = RunIn(scratch_.path(), "unzip", arguments);
    ToolRun actual = RunIn(scratch_.path(), ours_, arguments);
    EXPECT_EQ(actual.code, expected.code) << actual.err << "\nInfo-ZIP:\n" << expected.err;
    if (c.compareOutput) {
      EXPECT_TRUE(actual.out == expected.out) << actual.err;
    }
  }
  // The manifest itself, as jar wrote it.
  ToolRun manifest =
      RunIn(scratch_.path(), ours_, {"-o", "-p", "deflated.jar", "META-INF/MANIFEST.MF"});
  EXPECT_NE(manifest.out.find("Main-Class: app.Main\r\n"), std::string::npos) << manifest.out;
}

// What Info-ZIP cannot be held against here (it asks for a password, and it reads more
// compression methods): members this extractor cannot read end with 81 and print nothing.
TEST_F(UnzipTest, RefusesEncryptedAndUnsupportedMembers) {
  ASSERT_EQ(Shell("cd " + ShellQuote(scratch_.Path("content")) +
                  " && zip -q -P secret ../encrypted.zip META-INF/MANIFEST.MF"),
            0);
  // Every member of the stored archive marked as compressed by method 12 (bzip2).
  std::string stored = ReadWholeFile(scratch_.Path("stored.jar"));
  for (const auto& [signature, method] : {std::pair<std::string, size_t>{"PK\x03\x04", 8},
                                          std::pair<std::string, size_t>{"PK\x01\x02", 10}}) {
    for (size_t at = stored.find(signature); at != std::string::npos;
         at = stored.find(signature, at + 4)) {
      stored[at + method] = 12;
    }
  }
  WriteWholeFile(scratch_.Path("bzip2.zip"), stored);
  for (const char* archive : {"encrypted.zip", "bzip2.zip"}) {
    ToolRun run = RunIn(scratch_.path(), ours_, {"-o", "-p", archive, "META-INF/MANIFEST.MF"});
    EXPECT_EQ(run.code, 81) << archive;
    EXPECT_EQ(run.out, "") << archive;
  }
  ToolRun usage = RunIn(scratch_.path(), ours_, {"-o", "deflated.jar"});
  EXPECT_EQ(usage.code, 10) << "only printing is supported";
}

// The pass-through preprocessor: the script's bytes unchanged, whatever they are.
TEST(PassThroughPreprocessor, CopiesTheScriptUnchanged) {
  ScratchFolder scratch;
  const std::string script = "LANGUAGE 0,0\r\n#define X\n1 ICON \"a.ico\"\r" +
                             std::string(1, '\0') + "%PATH%\n" + Noise(200000);
  WriteWholeFile(scratch.Path("a b.rc"), script);
  ToolRun run = RunIn(scratch.path(), OSTREL_CPP, {"-E", "-xc", "-DRC_INVOKED", "a b.rc"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.out == script);

  ToolRun missing = RunIn(scratch.path(), OSTREL_CPP, {"none.rc"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("none.rc"), std::string::npos) << missing.err;
  EXPECT_EQ(RunIn(scratch.path(), OSTREL_CPP, {"a b.rc", "a b.rc"}).code, 2);
  EXPECT_EQ(RunIn(scratch.path(), OSTREL_CPP, {}).code, 2);
}

}  // namespace
