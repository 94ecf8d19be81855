// The list and option rules: list texts, FlattenList, TranslateJvmOptions against the launcher's
// own splitting, SplitClassPath, the script's string escaping and EncodeFolderName.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launch_options.h"
#include "project/project.h"
#include "project/setting_text.h"
#include "script/script.h"

namespace {

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);

  // Every item comes back from the list text whole, whatever it holds.
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    size_t bar = input.find('|', start);
    pieces.push_back(input.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::string list = Project::MakeList(pieces);
  if (Project::SplitList(list) != (list.empty() ? std::vector<std::string>{} : pieces)) {
    std::abort();
  }

  // Flattened as a class path, the items are joined as they are, control characters dropped.
  std::string flat = Project::FlattenList(list);
  std::string joined;
  for (const std::string& piece : pieces) {
    for (char c : piece) {
      if (!IsControl(c)) joined += c;
    }
  }
  if (flat != joined) std::abort();

  // As options: the launcher's own splitting gives back each option the translation made, and
  // the text has no blank at either end.
  std::string options = Project::TranslateJvmOptions(pieces);
  if (!options.empty() && (IsBlankOrControl(options.front()) || IsBlankOrControl(options.back())))
    std::abort();
  // Each item is translated on its own: the text is the items' words joined by one blank.
  std::string items;
  for (const std::string& piece : pieces) {
    std::string word = Project::TranslateJvmOptions({piece});
    if (word.empty()) continue;
    items += (items.empty() ? "" : " ") + word;
    // An option that is no old form (they all begin with "-") reaches the launcher as it was.
    std::string kept = piece;
    std::erase_if(kept, IsControl);
    if (kept.empty() || kept[0] == '-') continue;
    text_t words = {};
    int count = split_options(word.c_str(), nullptr, &words, nullptr, nullptr);
    std::string back(text_str(&words), words.size);
    text_free(&words);
    if (count != 1 || back != kept + std::string(1, '\0')) std::abort();
  }
  if (items != options) std::abort();

  // Class-Path values: each item between spaces is one list item, all but the last ending in ";".
  std::vector<std::string> classPath = Project::SplitList(Project::SplitClassPath(input));
  std::vector<std::string> spaced;
  for (size_t start = 0;;) {
    size_t space = input.find(' ', start);
    spaced.push_back(input.substr(start, space - start));
    if (space == std::string::npos) break;
    spaced.back() += ';';
    start = space + 1;
  }
  if (!input.empty() && classPath != spaced) std::abort();

  // The script's string form: no control character of its own, and read back (quotes and
  // backslashes undoubled, octal escapes taken) it is the text. Only UTF-8 is written.
  if (IsValidUtf8(input)) {
    std::string quoted = RcString(input);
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
