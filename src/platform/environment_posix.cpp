/*
 * Redirects TMPDIR for child processes and puts it back afterwards, and takes single variables out
 * of the environment.
 */
#include <stdlib.h>

#include "platform/environment.h"

namespace platform {

ChildTempFolder::ChildTempFolder(const std::string& folder) {
  const char* old = getenv("TMPDIR");
  saved_.emplace_back("TMPDIR", old == nullptr ? std::nullopt : std::optional<std::string>(old));
  setenv("TMPDIR", folder.c_str(), 1);
}

ChildTempFolder::~ChildTempFolder() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

std::optional<std::string> TakeEnvironmentVariable(const std::string& name) {
  const char* value = getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied before unsetenv, because getenv's pointer leads into the environment itself and need
  // not outlive the change.
  std::string taken = value;
  unsetenv(name.c_str());
  return taken;
}

}  // namespace platform
