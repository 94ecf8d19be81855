// The staged installation is whole: copied to another folder, or started through a symbolic link
// to its program, ostrelc builds both launchers with the tools beside it and nothing else.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), n);
  }
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

/// Copies the staged installation, by hard links where the file system allows it (the copy then
/// costs nothing), else file by file, leaving out the file leftOut names (when not empty).
/// Symbolic links are not followed: a copy holds real files.
void CopyInstallation(const fs::path& to, const fs::path& leftOut) {
  const fs::path from = OSTREL_STAGE_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    fs::path relative = fs::relative(entry.path(), from);
    if (relative == leftOut) continue;
    fs::path target = to / relative;
    if (entry.is_directory()) {
      fs::create_directories(target);
      continue;
    }
    std::error_code linkFailed;
    fs::create_hard_link(entry.path(), target, linkFailed);
    if (linkFailed) fs::copy_file(entry.path(), target);
  }
}

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "app");
    fs::copy_file(fs::path(OSTREL_SOURCE_DIR) / "examples/hello/hello.jar",
                  root_ / "app" / "hello.jar");
  }

  testing_support::ScratchFolder scratch_;
  const fs::path root_ = scratch_.path();
};

struct PlaceCase {
  const char* name;
  bool throughLink;     // started through a symbolic link in another folder
  const char* leftOut;  // a file of the installation the copy lacks, or ""
  bool succeeds;
};

TEST_F(InstallationTest, WorksWhereverItIsCopied) {
  const PlaceCase cases[] = {
      {"copied elsewhere", false, "", true},
      {"through a symbolic link", true, "", true},
      // Without its own preprocessor the copy fails: the tools are taken from the copy itself.
      {"copy without w64/cpp.exe", false, "w64/cpp.exe", false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path copy = root_ / "elsewhere" / "Ostrel Tools";
    std::error_code ignored;
    fs::remove_all(root_ / "elsewhere", ignored);
    fs::remove_all(root_ / "bin", ignored);
    fs::remove(root_ / "app" / "hello.exe", ignored);
    fs::remove(root_ / "app" / "hello-x64.exe", ignored);
    CopyInstallation(copy, c.leftOut);

    fs::path program = copy / "ostrelc";
    if (c.throughLink) {
      fs::create_directories(root_ / "bin");
      fs::create_symlink(program, root_ / "bin" / "ostrelc");
      program = root_ / "bin" / "ostrelc";
    }
    CommandResult result =
        RunCommand("cd " + Quoted(root_) + " && " + Quoted(program) + " build app/hello.jar --x64");
    if (!c.succeeds) {
      EXPECT_NE(result.exitCode, 0) << result.output;
      EXPECT_NE(result.output.find("Project generation failed."), std::string::npos)
          << result.output;
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* exe : {"hello.exe", "hello-x64.exe"}) {
      fs::path built = root_ / "app" / exe;
      ASSERT_TRUE(fs::exists(built)) << exe << "\n" << result.output;
      CommandResult headers = RunCommand("x86_64-w64-mingw32-objdump -p " + Quoted(built));
      EXPECT_NE(headers.output.find("(Windows GUI)"), std::string::npos) << headers.output;
    }
  }
}

}  // namespace

namespace {

/// The rows of the Markdown table under `header` in `document`: each row's first cell.
std::vector<std::string> TableRows(const fs::path& document, const std::string& header) {
  std::ifstream in(document);
  std::vector<std::string> rows;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside) {
      inside = line == header;
      continue;
    }
    if (line.rfind("|", 0) != 0) break;
    if (line.rfind("|---", 0) == 0) continue;
    size_t end = line.find(" | ", 1);
    rows.push_back(line.substr(1, end == std::string::npos ? std::string::npos : end - 1));
  }
  return rows;
}

/// The paths a row covers: its backquoted folders (ending in `/`) times its backquoted names, or
/// its one path. `*` stands for any run of characters but `/`.
std::vector<std::regex> RowPatterns(const std::string& cell) {
  std::vector<std::string> folders, names;
  static const std::regex quoted("`([^`]+)`");
  for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), end; it != end; ++it) {
    std::string word = (*it)[1];
    (word.back() == '/' ? folders : names).push_back(word);
  }
  if (folders.empty()) folders.push_back("");
  std::vector<std::regex> patterns;
  for (const std::string& folder : folders) {
    for (const std::string& name : names) {
      std::string pattern;
      for (char c : folder + name) {
        if (c == '*') {
          pattern += "[^/]*";
        } else {
          if (std::string_view(".+?()[]{}|^$\\").find(c) != std::string_view::npos) pattern += '\\';
          pattern += c;
        }
      }
      patterns.emplace_back(pattern);
    }
  }
  return patterns;
}

/// Holds an installation to its table both ways: every file is listed, every listed name exists
/// (but for those `optional` allows to be missing).
void ExpectTableMatches(const fs::path& installation, const fs::path& document,
                        const std::string& header, const std::regex& optional) {
  std::vector<std::regex> patterns;
  std::vector<std::string> origins;
  for (const std::string& row : TableRows(document, header)) {
    for (std::regex& pattern : RowPatterns(row)) {
      patterns.push_back(std::move(pattern));
      origins.push_back(row);
    }
  }
  ASSERT_GT(patterns.size(), 5u) << document << " has no table " << header;
  std::vector<bool> used(patterns.size());
  for (const auto& entry : fs::recursive_directory_iterator(installation)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = fs::relative(entry.path(), installation).generic_string();
    bool listed = false;
    for (size_t i = 0; i < patterns.size(); ++i) {
      if (std::regex_match(relative, patterns[i])) used[i] = listed = true;
    }
    EXPECT_TRUE(listed) << relative << " is in " << installation << " but not in " << document;
  }
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (used[i] || std::regex_search(origins[i], optional)) continue;
    ADD_FAILURE() << document << " lists " << origins[i] << ", which " << installation << " lacks";
  }
}

TEST(InstallationTable, NamesEveryFileTheLinuxInstallationHolds) {
  // Without the desktop app (-DOSTREL_BUILD_UI=OFF) its program and guide are left out.
  std::regex optional = OSTREL_WITH_UI ? std::regex("$^") : std::regex("`ostrel`|`docs/`");
  ExpectTableMatches(OSTREL_STAGE_DIR, fs::path(OSTREL_SOURCE_DIR) / "docs/installation.md",
                     "| Path | Where it comes from |", optional);
}

// The zip a Windows user unpacks: made by `make windows`, which `make test` runs first.
TEST(InstallationTable, NamesEveryFileTheWindowsInstallationHolds) {
  const fs::path windows = fs::path(OSTREL_BINARY_DIR) / "ostrel-windows";
  ASSERT_TRUE(fs::is_directory(windows)) << windows << " is missing: run `make windows`";
  ExpectTableMatches(windows, fs::path(OSTREL_SOURCE_DIR) / "docs/installation.md",
                     "| Path | What it is |", std::regex("$^"));
}

}  // namespace
