/*
 * Gives tests a temporary folder, whole-file helpers and guards for process-wide state. Each
 * object makes its change when constructed and undoes it when destroyed, so guards nested in one
 * scope unwind in reverse order. The folder's methods join names to its path, and its writing goes
 * through WriteWholeFile, which makes missing parent folders.
 */
#include "testing/scratch_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "ostrel-test-XXXXXX").string();
  // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real folder name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload reports file system errors without throwing, as a destructor must not
  // throw.
  fs::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& contents) const {
  std::string file = (fs::path(path_) / name).string();
  WriteWholeFile(file, contents);
  return file;
}

std::string ScratchFolder::MakeFolder(const std::string& name) const {
  fs::path folder = fs::path(path_) / name;
  fs::create_directories(folder);
  return folder.string();
}

std::vector<std::string> ScratchFolder::List(const std::string& name) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(path_) / name)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

CurrentFolderGuard::CurrentFolderGuard(const std::string& folder)
    : previous_(fs::current_path().string()) {
  fs::current_path(folder);
}

CurrentFolderGuard::~CurrentFolderGuard() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

EnvironmentGuard::EnvironmentGuard(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    // Copied at once, as setenv may invalidate the pointer from getenv; had_ tells an empty value
    // from an unset variable.
    previous_ = old;
  }
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

EnvironmentGuard::~EnvironmentGuard() {
  if (had_) {
    setenv(name_.c_str(), previous_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  fs::path file(path);
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
}

}  // namespace testing_support
