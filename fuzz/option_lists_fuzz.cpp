// The list and option rules: FlattenList, TranslateJvmOptions, SplitClassPath, the script's string
// escaping and EncodeFolderName.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "project/project.h"

namespace {

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);

  for (bool barToBlank : {false, true}) {
    std::string flat = Project::FlattenList(input, barToBlank);
    for (char c : flat) {
      if (c == '|' || static_cast<unsigned char>(c) < 32) std::abort();
    }
    if (flat.size() > input.size()) std::abort();
  }

  std::string options = Project::TranslateJvmOptions(Project::FlattenList(input, true));
  if (!options.empty() && (IsBlankOrControl(options.front()) || IsBlankOrControl(options.back())))
    std::abort();
  // Words are separated by exactly one blank; only a quoted word may hold blanks of its own.
  if (input.find('"') == std::string::npos && options.find("  ") != std::string::npos) std::abort();

  std::string items = Project::SplitClassPath(input);
  size_t blanks = 0;
  for (char c : input) blanks += c == ' ';
  if (items.size() != input.size() + blanks) std::abort();

  std::string escaped = Project::EscapeRcString(input);
  size_t doubled = 0;
  for (char c : input) doubled += c == '\\' || c == '"';
  if (escaped.size() != input.size() + doubled) std::abort();

  std::string encoded = EncodeFolderName(input);
  if (encoded.size() != 2 * input.size()) std::abort();
  if (encoded.find_first_not_of("0123456789ABCDEF") != std::string::npos) std::abort();
  return 0;
}
