#include <cstring>
#include <string>

#include "project/project.h"

std::string Project::FlattenList(const std::string& list, bool barToBlank) {
  std::string text;
  for (char c : list) {
    auto code = static_cast<unsigned char>(c);
    if (c == '|') {
      if (barToBlank) text += ' ';
    } else if (code >= 32) {
      text += c;
    }
  }
  return text;
}

namespace {

bool IsSeparator(char c) {
  auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// Splits the options into words: blanks and control characters separate them; a word that begins
// with a double quote runs to the closing quote, loses its enclosing quotes and has each doubled
// quote inside turned into one. An unclosed quote runs to the end of the text.
std::vector<std::string> SplitWords(const std::string& options) {
  std::string_view text(options.data(), std::strlen(options.c_str()));
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i >= text.size()) break;
    std::string word;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            word += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        word += text[i++];
      }
    } else {
      while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) word += text[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

struct WholeWord {
  const char* word;
  const char* replacement;
};

constexpr WholeWord kWholeWords[] = {
    {"-verbosegc", "-verbose:gc "},
    {"-t", "-Xt "},
    {"-tm", "-Xtm "},
    {"-debug", "-Xdebug "},
    {"-noclassgc", "-Xnoclassgc "},
    {"-Xfuture", "-Xverify:all "},
    {"-verify", "-Xverify:all "},
    {"-verifyremote", "-Xverify:remote "},
    {"-noverify", "-Xverify:none "},
};

std::string Translate(const std::string& word) {
  for (const WholeWord& rule : kWholeWords) {
    if (word == rule.word) return rule.replacement;
  }
  if (word.compare(0, 5, "-prof") == 0) {
    return "-Xrunhprof:cpu=old,file=" + (word.size() > 5 ? word.substr(5) : "java.prof") + " ";
  }
  for (const char* prefix : {"-ss", "-ms", "-mx"}) {
    if (word.compare(0, 3, prefix) == 0) {
      return word.size() > 3 ? "-X" + word.substr(1) + " " : std::string();
    }
  }
  if (word.compare(0, 4, "-oss") == 0) {
    return word.size() > 4 ? "-X" + word.substr(1) + " " : std::string();
  }
  return word + " ";
}

}  // namespace

std::string Project::TranslateJvmOptions(const std::string& text) {
  std::string result;
  for (const std::string& word : SplitWords(text)) result += Translate(word);
  size_t begin = 0;
  while (begin < result.size() && static_cast<unsigned char>(result[begin]) <= 32) ++begin;
  size_t end = result.size();
  while (end > begin && static_cast<unsigned char>(result[end - 1]) <= 32) --end;
  return result.substr(begin, end - begin);
}
