// The list and option rules: FlattenList, TranslateJvmOptions, SplitClassPath, the script's string
// escaping and EncodeFolderName.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "project/project.h"
#include "project/setting_text.h"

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

  // The script's string form: no control character of its own, and read back (quotes and
  // backslashes undoubled, octal escapes taken) it is the text. Only UTF-8 is written.
  if (IsValidUtf8(input)) {
    std::string quoted = Project::RcString(input);
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') std::abort();
    std::string back;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(quoted[i]);
      if (c < 0x20 || c == 0x7F) std::abort();
      if (c == '"') {
        if (quoted[++i] != '"') std::abort();
        back += '"';
      } else if (c == '\\' && quoted[i + 1] == '\\') {
        back += quoted[++i];
      } else if (c == '\\') {
        back += static_cast<char>(std::stoi(quoted.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        back += quoted[i];
      }
    }
    if (back != input) std::abort();
  }

  std::string encoded = EncodeFolderName(input);
  if (encoded.size() != 2 * input.size()) std::abort();
  if (encoded.find_first_not_of("0123456789ABCDEF") != std::string::npos) std::abort();
  return 0;
}
