// The one link line: what it names exists in the staged toolchains, its choices add and drop only
// their own parts, and ostrelc hands it to scripts argument by argument.
#include "tools/link_arguments.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/shell.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::vector<std::string>& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST(LinkArguments, EveryFileAndLibraryItNamesIsStagedInBothToolchains) {
  for (const char* toolchain : {"w32", "w64"}) {
    const fs::path folder = fs::path(OSTREL_STAGE_DIR) / toolchain;
    for (LinkEntry entry : {LinkEntry::Console, LinkEntry::Windowed, LinkEntry::None}) {
      std::vector<std::string> args = LinkArguments(LinkRequest{
          .toolFolder = folder.string(), .output = "/x/app.exe", .objects = {}, .entry = entry});
      for (const std::string& arg : args) {
        if (arg.rfind("-l", 0) == 0) {
          EXPECT_TRUE(fs::is_regular_file(folder / ("lib" + arg.substr(2) + ".a"))) << arg;
        } else if (arg.rfind(folder.string(), 0) == 0) {
          EXPECT_TRUE(fs::is_regular_file(arg)) << arg;
        }
      }
      EXPECT_TRUE(Has(args, "-L" + folder.string())) << toolchain;
    }
  }
}

TEST(LinkArguments, TheEntryAndTheRuntimeAddOnlyTheirOwnParts) {
  const LinkRequest console{
      .toolFolder = "/i/w64/", .output = "/o/a.exe", .objects = {"/o/a.o", "/o/b.o"}};
  const std::vector<std::string> line = LinkArguments(console);
  // The output, the entry, the objects in their order, then the libraries: the entry object
  // holds a launcher's start-up code.
  auto out = std::find(line.begin(), line.end(), "-o");
  ASSERT_NE(out, line.end());
  EXPECT_EQ(
      std::vector<std::string>(out, out + 6),
      (std::vector<std::string>{"-o", "/o/a.exe", "/i/w64/c.o", "/o/a.o", "/o/b.o", "-L/i/w64"}));
  EXPECT_FALSE(Has(line, "--subsystem"));
  EXPECT_TRUE(Has(line, "-L/i/w64"));
  EXPECT_TRUE(Has(line, "-lruntime"));

  LinkRequest windowed = console;
  windowed.entry = LinkEntry::Windowed;
  std::vector<std::string> expected = line;
  expected.insert(std::find(expected.begin(), expected.end(), "-o"), {"--subsystem", "windows"});
  *std::find(expected.begin(), expected.end(), "/i/w64/c.o") = "/i/w64/w.o";
  EXPECT_EQ(LinkArguments(windowed), expected);

  // A program with its own main starts with the C run-time's start-up code instead.
  LinkRequest own = console;
  own.entry = LinkEntry::None;
  own.runtime = false;
  expected = line;
  auto entry = expected.erase(std::find(expected.begin(), expected.end(), "/i/w64/c.o"));
  expected.insert(entry + 2, {"/i/w64/crt2.o", "/i/w64/crtbegin.o", "/i/w64/crtend.o"});
  expected.erase(std::find(expected.begin(), expected.end(), "-lruntime"));
  EXPECT_EQ(LinkArguments(own), expected);

  // A launcher that carries a runtime links the runtime with its unpacking and zlib in place of
  // libruntime.a, and aligns its sections in the file to pages.
  LinkRequest bundled = console;
  bundled.bundle = true;
  expected = line;
  expected.insert(std::find(expected.begin(), expected.end(), "-o"), {"--file-alignment", "4096"});
  auto runtime = std::find(expected.begin(), expected.end(), "-lruntime");
  *runtime = "-lz";
  expected.insert(runtime, "-lbundle");
  EXPECT_EQ(LinkArguments(bundled), expected);
}

// Scripts get the line from ostrelc, each argument ended by a zero byte, every name as a full
// path: names with blanks, quotes, line breaks or a leading "-" arrive whole and as no option.
TEST(LinkArguments, OstrelcPrintsTheLineArgumentByArgument) {
  testing_support::ScratchFolder scratch;
  const fs::path folder = scratch.path();
  const std::string output = "-o x \"q\"\n$(id).exe";
  const std::string object = "@app 1.o";
  std::string command = "cd " + testing_support::ShellQuote(folder.string()) + " && '" +
                        OSTREL_STAGE_DIR "ostrelc' link-arguments --entry windowed w32 -- " +
                        testing_support::ShellQuote(output) + " " +
                        testing_support::ShellQuote(object);
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  std::array<char, 4096> buffer;
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    printed.append(buffer.data(), n);
  }
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

  std::vector<std::string> args;
  for (size_t start = 0, end; (end = printed.find('\0', start)) != std::string::npos;
       start = end + 1) {
    args.push_back(printed.substr(start, end - start));
  }
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), '\0');
  EXPECT_EQ(args, LinkArguments(LinkRequest{.toolFolder = std::string(OSTREL_STAGE_DIR) + "w32",
                                            .output = (folder / output).string(),
                                            .objects = {(folder / object).string()},
                                            .entry = LinkEntry::Windowed}));
}

}  // namespace
