// What the README and docs/ tell a user to type must work: the README's command examples run
// as written against the staged installation, every ostrelc flag the documents name is one the
// program takes, and every make target and script they name exists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = OSTREL_SOURCE_DIR;
const fs::path kOstrelc = fs::path(OSTREL_STAGE_DIR) / "ostrelc";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Ran {
  int code = -1;
  std::string output;  // standard output and standard error, in the order written
};

/// Runs the program with exactly these arguments (no shell) in `folder`.
Ran RunProgram(const fs::path& folder, const std::vector<std::string>& arguments) {
  Ran ran;
  fs::path log = folder / ".output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    ran.code = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.output = ReadText(log);
  fs::remove(log);
  return ran;
}

/// The lines of every fenced code block of a Markdown text, comments after `#` removed.
std::vector<std::string> CodeLines(const std::string& markdown) {
  std::vector<std::string> lines;
  std::istringstream in(markdown);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      inside = !inside;
      continue;
    }
    if (!inside) continue;
    size_t comment = line.find("  #");
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const char* const kDocuments[] = {"README.md", "docs/project-file.md", "docs/desktop-app.md",
                                  "docs/installation.md", "docs/launcher.md"};

// The README's examples, run in order in one folder holding app.jar and app.ico, as a user
// who copies them one by one would.
TEST(DocumentedCommands, ReadmeExamplesRunAsWritten) {
  testing_support::ScratchFolder scratch;
  fs::copy_file(kSource / "examples/hello/hello.jar", fs::path(scratch.path()) / "app.jar");
  fs::copy_file(fs::path(OSTREL_STAGE_DIR) / "res/icon.ico", fs::path(scratch.path()) / "app.ico");
  int run = 0;
  for (const std::string& line : CodeLines(ReadText(kSource / "README.md"))) {
    if (line.rfind("build/ostrel/ostrelc ", 0) != 0) continue;
    SCOPED_TRACE(line);
    ASSERT_EQ(line.find_first_of("'\"\\$`"), std::string::npos) << "an example needs a shell";
    std::vector<std::string> arguments = Words(line);
    arguments[0] = kOstrelc.string();
    Ran ran = RunProgram(scratch.path(), arguments);
    EXPECT_EQ(ran.code, 0) << ran.output;
    ++run;
  }
  EXPECT_EQ(run, 6) << "the README's ostrelc examples changed: check this test still runs them";
  for (const char* written : {"app.exe", "app-x64.exe", "app.ostrel.toml"}) {
    EXPECT_TRUE(fs::exists(fs::path(scratch.path()) / written)) << written;
  }
}

// Every `--flag` in a command the documents show (`ostrelc ...` in a code block or a code span)
// is one that the help of that command, or of the program, names. (A command without flags may
// be one the documents show as wrong, such as an unknown command.)
TEST(DocumentedCommands, EveryDocumentedFlagIsOneOstrelcTakes) {
  testing_support::ScratchFolder scratch;
  std::map<std::string, std::string> helps;  // by command; "" for the program's own
  auto help = [&](const std::string& command) -> const std::string& {
    auto found = helps.find(command);
    if (found != helps.end()) return found->second;
    std::vector<std::string> arguments = {kOstrelc.string()};
    if (!command.empty()) arguments.push_back(command);
    arguments.push_back("--help");
    Ran ran = RunProgram(scratch.path(), arguments);
    EXPECT_EQ(ran.code, 0) << "ostrelc " << command << " --help\n" << ran.output;
    return helps[command] = ran.output;
  };
  const std::regex span("`((?:build/ostrel/)?ostrelc(?:\\.exe)? [^`]*)`");
  const std::regex flag("--[a-z][a-z0-9-]*");
  int checked = 0;
  for (const char* document : kDocuments) {
    std::string text = ReadText(kSource / document);
    std::vector<std::string> commands;
    for (const std::string& line : CodeLines(text)) {
      if (std::regex_search(line, std::regex("^(build/ostrel/)?ostrelc(\\.exe)? "))) {
        commands.push_back(line);
      }
    }
    for (std::sregex_iterator it(text.begin(), text.end(), span), end; it != end; ++it) {
      commands.push_back((*it)[1]);
    }
    for (const std::string& command : commands) {
      std::vector<std::string> words = Words(command);
      std::string name = words.size() > 1 && words[1].rfind("-", 0) != 0 ? words[1] : "";
      for (std::sregex_iterator it(command.begin(), command.end(), flag), end; it != end; ++it) {
        std::regex named(it->str() + "(?![a-z0-9-])");
        EXPECT_TRUE(std::regex_search(help(name), named) || std::regex_search(help(""), named))
            << document << ": " << command << ": ostrelc " << name << " takes no " << it->str();
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 10);
}

// `make X` and the scripts the documents name exist: a renamed target or script would leave
// the README pointing at nothing.
TEST(DocumentedCommands, MakeTargetsAndScriptsTheDocumentsNameExist) {
  std::set<std::string> targets;
  std::istringstream makefile(ReadText(kSource / "Makefile"));
  const std::regex rule("^([a-z][a-z0-9-]*):");
  for (std::string line; std::getline(makefile, line);) {
    std::smatch match;
    if (std::regex_search(line, match, rule)) targets.insert(match[1]);
  }
  // In a code span, or at the start of a line of a code block.
  const std::regex make("`make ([a-z][a-z0-9-]*)");
  const std::regex script("\\b((?:scripts|toolchain|bench)/[a-z][a-z0-9-]*)\\b(?![./])");
  for (const char* document : kDocuments) {
    std::string text = ReadText(kSource / document);
    std::string code;
    for (const std::string& line : CodeLines(text)) code += "`" + line + "\n";
    code += text;  // its code spans
    for (std::sregex_iterator it(code.begin(), code.end(), make), end; it != end; ++it) {
      EXPECT_TRUE(targets.count((*it)[1])) << document << ": no make target " << (*it)[1];
    }
    for (std::sregex_iterator it(text.begin(), text.end(), script), end; it != end; ++it) {
      fs::path named = kSource / (*it)[1].str();
      EXPECT_EQ(access(named.c_str(), X_OK), 0) << document << ": " << named << " is no program";
    }
  }
}

}  // namespace
