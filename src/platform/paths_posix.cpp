/*
 * Implements the path rules for hosts where "/" separates, partly on text alone and partly through
 * system calls. FullPath passes the current folder to FullPathFrom, which joins and normalises
 * without asking whether anything exists. InstallFolder follows the running program's link under
 * /proc, unless the process-wide override is set.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"

namespace platform {

const char kPathSeparator = '/';
const char kPathListSeparator = ':';

size_t FileNameStart(const std::string& path) {
  size_t last = path.find_last_of('/');
  return last == std::string::npos ? 0 : last + 1;
}

namespace {
std::string& InstallFolderOverride() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string InstallFolder() {
  if (!InstallFolderOverride().empty()) return InstallFolderOverride();
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  std::string text = self.string();
  // The + 1 keeps the slash: "/opt/x/tool" gives "/opt/x/".
  return text.substr(0, text.rfind('/') + 1);
}

void SetInstallFolderForTesting(const std::string& folder) {
  InstallFolderOverride() = folder;
}

std::string FullPath(const std::string& path) {
  return FullPathFrom(CurrentFolder(), path);
}

std::string FullPathFrom(const std::string& folder, const std::string& path) {
  std::filesystem::path p(path);
  if (!p.is_absolute()) p = std::filesystem::path(folder) / p;
  std::string text = p.lexically_normal().string();
  // Normalising can leave a slash at the end, as "/a/b/.." becomes "/a/"; it is dropped, but the
  // root "/" must keep its only character.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string CurrentFolder() {
  // Let the system size the text: a folder may lie deeper than PATH_MAX bytes.
  char* folder = getcwd(nullptr, 0);
  if (folder == nullptr) return std::string();
  std::string text = folder;
  std::free(folder);
  return text;
}

bool SetCurrentFolder(const std::string& folder) {
  return chdir(folder.c_str()) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder and a dangling link as missing.
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform

namespace platform {

bool IsFullPath(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

}  // namespace platform
