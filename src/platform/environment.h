// The environment that child processes inherit.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// While it lives, the child processes this process starts keep their temporary files in folder:
/// the variables the host's programs take their temporary folder from (POSIX: TMPDIR; Windows:
/// TMP and TEMP) name it, and they are put back as they were when it ends. Tools that leave files
/// behind in their temporary folder then leave them in a folder of ours. One at a time.
class ChildTempFolder {
 public:
  explicit ChildTempFolder(const std::string& folder);
  ~ChildTempFolder();
  ChildTempFolder(const ChildTempFolder&) = delete;
  ChildTempFolder& operator=(const ChildTempFolder&) = delete;

 private:
  // Each variable with the value it had, if it had one.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// The value of the variable, or nothing when it is not set (an empty value is a value), and the
/// variable removed from this process's environment: no child process started from now on
/// inherits it. For secrets that one tool alone may see, and only in the form chosen for it.
std::optional<std::string> TakeEnvironmentVariable(const std::string& name);

}  // namespace platform
