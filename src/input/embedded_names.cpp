#include "input/embedded_names.h"

#include <string_view>

#include "jar_archive.h"
#include "platform/paths.h"

std::string ArchiveNameFaultText(int fault) {
  switch (fault) {
    case ARCHIVE_NAME_EMPTY:
      return "it is empty, \".\" or \"..\"";
    case ARCHIVE_NAME_CHARACTER:
      return "it holds a character Windows file names cannot hold (/ \\ : < > \" | ? * or a "
             "control character)";
    case ARCHIVE_NAME_END:
      return "it ends in a dot or a blank, which Windows drops";
    case ARCHIVE_NAME_PART:
      return "it ends in \".part\", as the launcher's files being written do";
    case ARCHIVE_NAME_DEVICE:
      return "it is a Windows device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, "
             "CONIN$, CONOUT$), whatever its extension";
    default:
      return "it is longer than " + std::to_string(ARCHIVE_NAME_LIMIT) + " UTF-16 units";
  }
}

namespace {

// The archive the launcher reads, holding only the names, each as the generator writes it (with
// a leading backslash) and with no contents; offsets receives where each name begins.
std::string NamesArchive(const std::vector<std::string_view>& names, std::vector<size_t>& offsets) {
  std::string archive;
  for (int i = 0; i < 4; ++i) archive += static_cast<char>(names.size() >> (8 * i));
  for (std::string_view name : names) {
    archive += '\\';
    offsets.push_back(archive.size());
    archive += name;
    archive.append(13, '\0');  // the name's end, the time and the size
  }
  return archive;
}

// True when the launcher's own check finds the archive of these names sound; otherwise bad is
// the position of the refused name.
bool LauncherTakes(const std::vector<std::string_view>& names, size_t& bad) {
  std::vector<size_t> offsets;
  std::string archive = NamesArchive(names, offsets);
  const char* badName = nullptr;
  if (archive_check(reinterpret_cast<const unsigned char*>(archive.data()), archive.size(),
                    &badName)) {
    return true;
  }
  bad = 0;
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (badName == archive.data() + offsets[i]) bad = i;
  }
  return false;
}

}  // namespace

std::string EmbeddedJarsProblem(const std::vector<std::string>& paths) {
  std::vector<std::string_view> names;
  for (const std::string& path : paths) {
    std::string_view name = std::string_view(path).substr(platform::FileNameStart(path));
    int fault = archive_name_fault(std::string(name).c_str());
    if (fault != ARCHIVE_NAME_SAFE) {
      return path + ": the launcher cannot extract a file named \"" + std::string(name) +
             "\": " + ArchiveNameFaultText(fault);
    }
    names.push_back(name);
  }
  size_t second = 0;
  if (LauncherTakes(names, second)) return std::string();
  // The earlier name it meets: the first one the launcher cannot tell from it.
  for (size_t first = 0; first < second; ++first) {
    size_t ignored = 0;
    if (LauncherTakes({names[first], names[second]}, ignored)) continue;
    if (paths[first] == paths[second]) return paths[second] + ": is named twice";
    return paths[second] + ": has the same name as " + paths[first] +
           " (letter case aside), and the launcher extracts both into one folder";
  }
  return paths[second] + ": the launcher refuses its name";
}
