#include "project/target_name.h"

#include "platform/paths.h"

std::string WithoutExtension(const std::string& path) {
  const size_t nameStart = platform::FileNameStart(path);
  // Leading dots belong to the name itself: a name made of them and an extension-like rest is a
  // hidden file's name, not an extension.
  const size_t first = path.find_first_not_of('.', nameStart);
  if (first == std::string::npos) return path;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < first) return path;
  return path.substr(0, dot);
}

std::string TargetExeName(const std::string& jarPath, const std::string& suffix) {
  std::string path = WithoutExtension(jarPath);
  return path.substr(platform::FileNameStart(path)) + suffix + ".exe";
}
