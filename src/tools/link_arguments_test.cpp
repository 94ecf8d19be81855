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
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "launcher_contract.h"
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
      std::vector<std::string> args =
          LinkArguments(LinkRequest{.toolFolder = folder.string(),
                                    .output = "/x/app.exe",
                                    .objects = {},
                                    .entry = entry,
                                    .pieces = {true, true, true, true}});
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

struct PiecesCase {
  const char* name;
  std::map<int, std::string> config;  // the configuration table's texts, by id
  bool bitmap;                        // the script holds bitmap 1
  bool archive;                       // the script holds raw-data resource 1
  std::vector<std::string> objects;   // the pieces linked, in link order
};

// The launcher decides by these settings whether it reaches each piece's code: a piece is linked
// exactly when the launcher's own reading of its setting reaches it (text_to_number for 1013).
TEST(LinkArguments, EachPieceIsLinkedOnlyForTheSettingThatReachesIt) {
  const PiecesCase cases[] = {
      {"default launcher", {}, false, false, {}},
      {"service name", {{CFG_SERVICE_NAME, "Svc"}}, false, false, {"service.o"}},
      {"service name empty marker", {{CFG_SERVICE_NAME, CFG_EMPTY_MARKER}}, false, false, {}},
      {"service commands without a name",
       {{CFG_INSTALL_CMD, "-install"}, {CFG_UNINSTALL_CMD, "-uninstall"}},
       false,
       false,
       {}},
      {"single instance message", {{CFG_SINGLE_INSTANCE, "1"}}, false, false, {"instance.o"}},
      {"single instance front", {{CFG_SINGLE_INSTANCE, "2"}}, false, false, {"instance.o"}},
      {"single instance other number", {{CFG_SINGLE_INSTANCE, "-7"}}, false, false, {"instance.o"}},
      {"single instance 0", {{CFG_SINGLE_INSTANCE, "0"}}, false, false, {}},
      {"single instance empty marker", {{CFG_SINGLE_INSTANCE, CFG_EMPTY_MARKER}}, false, false, {}},
      {"single instance not a number", {{CFG_SINGLE_INSTANCE, "front"}}, false, false, {}},
      {"single instance blank first", {{CFG_SINGLE_INSTANCE, " 1"}}, false, false, {}},
      {"single instance beyond 32 bits", {{CFG_SINGLE_INSTANCE, "4294967296"}}, false, false, {}},
      {"splash bitmap", {}, true, false, {"splash.o"}},
      {"splash settings without a bitmap",
       {{CFG_SPLASH_TITLE, "Starting"}, {CFG_SPLASH_TIMEOUT, "9"}},
       false,
       false,
       {}},
      {"embedded JAR files", {}, false, true, {"jars.o"}},
      {"extraction folder without JAR files", {{CFG_EXTRACT_JARS_LOCAL, "1"}}, false, false, {}},
      {"everything",
       {{CFG_SERVICE_NAME, "Svc"}, {CFG_SINGLE_INSTANCE, "2"}},
       true,
       true,
       {"splash.o", "service.o", "instance.o", "jars.o"}},
  };
  for (const PiecesCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto configText = [&c](int id) {
      auto it = c.config.find(id);
      return it == c.config.end() ? std::string() : it->second;
    };
    const LauncherPieces pieces = PiecesFor(configText, c.bitmap, c.archive);
    for (bool bundle : {false, true}) {
      const std::vector<std::string> line = LinkArguments(LinkRequest{.toolFolder = "/i/w64",
                                                                      .output = "/o/a.exe",
                                                                      .objects = {"/o/a.o"},
                                                                      .bundle = bundle,
                                                                      .pieces = pieces});
      // Right after the program's objects, before the libraries that hold the stand-ins.
      auto first = std::find(line.begin(), line.end(), "/o/a.o") + 1;
      auto last = std::find(line.begin(), line.end(), "-L/i/w64");
      std::vector<std::string> expected;
      for (const std::string& object : c.objects) expected.push_back("/i/w64/" + object);
      EXPECT_EQ(std::vector<std::string>(first, last), expected);
    }
    // A program without the launcher runtime links no piece of it.
    const std::vector<std::string> own = LinkArguments(LinkRequest{.toolFolder = "/i/w64",
                                                                   .output = "/o/a.exe",
                                                                   .objects = {},
                                                                   .runtime = false,
                                                                   .pieces = pieces});
    for (const char* piece : {"splash.o", "service.o", "instance.o", "jars.o"}) {
      EXPECT_FALSE(Has(own, std::string("/i/w64/") + piece)) << piece;
    }
  }
}

// Linked with the real linker, a launcher holds a piece's code exactly when it links the piece,
// and the stand-in otherwise: no piece clashes with a stand-in, another piece or the runtime, and
// every function a piece calls stays visible in the runtime, in both toolchains.
TEST(LinkArguments, EachPieceOrItsStandInLinksInBothToolchains) {
  testing_support::ScratchFolder scratch;
  // A text only the piece's code holds (UTF-16 for the wide ones).
  struct Marker {
    bool LauncherPieces::*piece;
    std::string text;
  };
  auto wide = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const Marker markers[] = {{&LauncherPieces::splash, wide("OstrelSplash")},
                            {&LauncherPieces::service, wide("EventMessageFile")},
                            {&LauncherPieces::singleInstance, "Local\\ostrel-instance-"},
                            {&LauncherPieces::embeddedJars, "embedded folder"}};
  std::vector<LauncherPieces> combinations = {
      {}, {.splash = true}, {.service = true}, {.singleInstance = true}, {.embeddedJars = true}};
  combinations.push_back({true, true, true, true});
  for (const char* toolchain : {"w32", "w64"}) {
    const fs::path folder = fs::path(OSTREL_STAGE_DIR) / toolchain;
    for (const LauncherPieces& pieces : combinations) {
      for (bool bundle : {false, true}) {
        const fs::path image = fs::path(scratch.path()) / "app.exe";
        fs::remove(image);
        std::string link = testing_support::ShellQuote((folder / "ld.exe").string());
        for (const std::string& arg : LinkArguments(LinkRequest{.toolFolder = folder.string(),
                                      .output = image.string(),
                                      .objects = {},
                                      .entry = LinkEntry::Windowed,
                                      .bundle = bundle,
                                      .pieces = pieces})) {
          link += " " + testing_support::ShellQuote(arg);
        }
        const std::string errors = testing_support::CommandOutput(link + " 2>&1");
        ASSERT_EQ(errors, "") << toolchain << " " << link;
        std::ifstream in(image, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        for (const Marker& marker : markers) {
          EXPECT_EQ(bytes.find(marker.text) != std::string::npos, pieces.*marker.piece)
              << toolchain << " " << link;
        }
      }
    }
  }
}

// Scripts get the line from ostrelc, each argument ended by a zero byte, every name as a full
// path, with the pieces it names: names with blanks, quotes, line breaks or a leading "-" arrive
// whole and as no option.
TEST(LinkArguments, OstrelcPrintsTheLineArgumentByArgument) {
  testing_support::ScratchFolder scratch;
  const fs::path folder = scratch.path();
  const std::string output = "-o x \"q\"\n$(id).exe";
  const std::string object = "@app 1.o";
  std::string command =
      "cd " + testing_support::ShellQuote(folder.string()) + " && '" +
      OSTREL_STAGE_DIR
      "ostrelc' link-arguments --entry windowed --piece splash --piece jars w32 -- " +
      testing_support::ShellQuote(output) + " " + testing_support::ShellQuote(object);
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
                                            .entry = LinkEntry::Windowed,
                                            .pieces = {.splash = true, .embeddedJars = true}}));
}

}  // namespace
