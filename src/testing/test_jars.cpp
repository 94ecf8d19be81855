/*
 * Builds JARs by running jar or zip on files laid out in a work folder. Both builders write the
 * entries below a content folder, pack it into built.jar beside that folder, then move the result
 * to the requested name and remove the work folder. A failed tool throws before the move, so the
 * work folder stays until the scratch folder goes.
 */
#include "testing/test_jars.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Each JAR is built in a fresh folder with a plain name, then moved to its (perhaps odd) name.
std::string NewWorkFolder(const ScratchFolder& scratch) {
  // Counted across the whole process, so repeated calls on one scratch folder get different work
  // folders.
  static int counter = 0;
  return scratch.MakeFolder(".jar-work-" + std::to_string(++counter));
}

std::string MoveInPlace(const ScratchFolder& scratch, const std::string& built,
                        const std::string& jarName, const std::string& work) {
  std::string target = scratch.Path(jarName);
  // The JAR's name may include folders that do not exist yet, and rename would not create them.
  fs::create_directories(fs::path(target).parent_path());
  fs::rename(built, target);
  fs::remove_all(work);
  return target;
}

void WriteFiles(const std::string& folder, const FileList& files) {
  for (const auto& [name, contents] : files) {
    fs::path file = fs::path(folder) / name;
    fs::create_directories(file.parent_path());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + file.string());
    // Binary mode and an explicit length keep line ends and zero bytes as given.
    std::fwrite(contents.data(), 1, contents.size(), out);
    std::fclose(out);
  }
}

}  // namespace

std::string MakeJdkJar(const ScratchFolder& scratch, const std::string& jarName,
                       const std::string& manifest, const FileList& files) {
  std::string work = NewWorkFolder(scratch);
  std::string content = work + "/content";
  fs::create_directories(content);
  WriteFiles(content, files.empty() ? FileList{{"readme.txt", "content\n"}} : files);
  // Kept beside content, not in it, so that packing content does not add manifest.txt as an entry.
  WriteFiles(work, {{"manifest.txt", manifest}});
  std::string built = work + "/built.jar";
  std::string command = "jar --create --file " + ShellQuote(built) + " --manifest " +
                        ShellQuote(work + "/manifest.txt") + " -C " + ShellQuote(content) +
                        " . >/dev/null 2>&1";
  if (Shell(command) != 0) throw std::runtime_error("jar failed: " + command);
  return MoveInPlace(scratch, built, jarName, work);
}

std::string MakeZipJar(const ScratchFolder& scratch, const std::string& jarName,
                       const std::string* manifest, const FileList& files) {
  std::string work = NewWorkFolder(scratch);
  std::string content = work + "/content";
  fs::create_directories(content);
  FileList all = files.empty() ? FileList{{"readme.txt", "content\n"}} : files;
  // Added last, so it replaces an entry of the same name in files; an empty manifest still makes
  // an empty entry.
  if (manifest != nullptr) all.emplace_back("META-INF/MANIFEST.MF", *manifest);
  WriteFiles(content, all);
  std::string built = work + "/built.jar";
  // zip runs inside content so that entry names are relative to it; the archive lies outside and
  // cannot pack itself.
  std::string command =
      "cd " + ShellQuote(content) + " && zip -q -X -r " + ShellQuote(built) + " . >/dev/null 2>&1";
  if (Shell(command) != 0) throw std::runtime_error("zip failed: " + command);
  return MoveInPlace(scratch, built, jarName, work);
}

}  // namespace testing_support
