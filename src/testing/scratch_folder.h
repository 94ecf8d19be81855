// A private folder for one test, removed with everything in it when the test ends, and guards
// that give back the current folder and an environment variable.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  /// The folder, without a trailing separator.
  const std::string& path() const { return path_; }
  /// The folder, "/" and a relative name.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  /// Writes a file below the folder (creating its folders); returns its path.
  std::string Write(const std::string& name, const std::string& contents) const;
  /// Creates a folder below the folder (and its parents); returns its path.
  std::string MakeFolder(const std::string& name) const;
  /// The names directly in a folder below this one ("" for this one), sorted.
  std::vector<std::string> List(const std::string& name = "") const;

 private:
  std::string path_;
};

/// Sets the current folder and restores the previous one when it goes away.
class CurrentFolderGuard {
 public:
  explicit CurrentFolderGuard(const std::string& folder);
  ~CurrentFolderGuard();
  CurrentFolderGuard(const CurrentFolderGuard&) = delete;
  CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

 private:
  std::string previous_;
};

/// Sets an environment variable and restores (or unsets) it when it goes away.
class EnvironmentGuard {
 public:
  EnvironmentGuard(const char* name, const char* value);
  ~EnvironmentGuard();
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

 private:
  std::string name_;
  std::string previous_;
  bool had_ = false;
};

/// The whole contents of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
/// Writes a file whole, creating the folders it goes in.
void WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace testing_support
