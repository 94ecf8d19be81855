#include <string>

#include "input/manifest_options.h"
#include "project/project.h"

namespace {

// Appends the text enclosed in double quotes, each double quote inside doubled.
void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool IsSeparator(char c) {
  auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// The option as one word of the launcher's option text (entry 1003): a word that holds a blank
// or begins with a double quote is enclosed in double quotes, which the launcher removes again;
// so is a word that begins with "{", which the launcher would take for a guard.
std::string OptionWord(const std::string& option) {
  bool quote = !option.empty() && (option[0] == '"' || option[0] == '{');
  for (char c : option) quote = quote || IsSeparator(c);
  if (!quote) return option;
  std::string word;
  AppendQuoted(word, option);
  return word;
}

}  // namespace

std::string Project::QuoteListItem(const std::string& item) {
  if (item.find('|') == std::string::npos && (item.empty() || item[0] != '"')) return item;
  std::string quoted;
  AppendQuoted(quoted, item);
  return quoted;
}

std::string Project::MakeList(const std::vector<std::string>& items) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += '|';
    list += QuoteListItem(items[i]);
  }
  return list;
}

std::vector<std::string> Project::SplitList(const std::string& list) {
  std::vector<std::string> items;
  if (list.empty()) return items;
  size_t i = 0;
  for (;;) {
    std::string item;
    if (i < list.size() && list[i] == '"') {
      // A quoted part: to the next double quote that is not doubled.
      for (++i; i < list.size(); ++i) {
        if (list[i] == '"') {
          if (i + 1 == list.size() || list[i + 1] != '"') {
            ++i;
            break;
          }
          ++i;
        }
        item += list[i];
      }
    }
    while (i < list.size() && list[i] != '|') item += list[i++];
    items.push_back(std::move(item));
    if (i >= list.size()) break;
    ++i;
  }
  return items;
}

std::string Project::FlattenList(const std::string& list) {
  std::string text;
  for (const std::string& item : SplitList(list)) {
    for (char c : item) {
      if (static_cast<unsigned char>(c) >= 32) text += c;
    }
  }
  return text;
}

namespace {

struct WholeWord {
  const char* word;
  const char* replacement;
};

constexpr WholeWord kWholeWords[] = {
    {"-verbosegc", "-verbose:gc"},
    {"-t", "-Xt"},
    {"-tm", "-Xtm"},
    {"-debug", "-Xdebug"},
    {"-noclassgc", "-Xnoclassgc"},
    {"-Xfuture", "-Xverify:all"},
    {"-verify", "-Xverify:all"},
    {"-verifyremote", "-Xverify:remote"},
    {"-noverify", "-Xverify:none"},
};

// The option in its current form; empty when it vanishes.
std::string Translate(const std::string& word) {
  for (const WholeWord& rule : kWholeWords) {
    if (word == rule.word) return rule.replacement;
  }
  if (word.compare(0, 5, "-prof") == 0) {
    return "-Xrunhprof:cpu=old,file=" + (word.size() > 5 ? word.substr(5) : "java.prof");
  }
  for (const char* prefix : {"-ss", "-ms", "-mx"}) {
    if (word.compare(0, 3, prefix) == 0) {
      return word.size() > 3 ? "-X" + word.substr(1) : std::string();
    }
  }
  if (word.compare(0, 4, "-oss") == 0) {
    return word.size() > 4 ? "-X" + word.substr(1) : std::string();
  }
  return word;
}

}  // namespace

// Each option is one word of the result, separated from the next by one blank: an option that
// holds a blank, or begins with a double quote, is quoted so that the launcher reads it whole.
std::string Project::TranslateJvmOptions(const std::vector<std::string>& options) {
  std::string result;
  for (const std::string& given : options) {
    std::string kept;
    for (char c : given) {
      if (static_cast<unsigned char>(c) >= 32) kept += c;
    }
    if (kept.empty()) continue;
    std::string option = Translate(kept);
    if (option.empty()) continue;
    if (!result.empty()) result += ' ';
    result += OptionWord(option);
  }
  return result;
}

std::string Project::ManifestJvmOptions(const ManifestOptions& options) {
  std::vector<std::string> words = options.JvmOptions();
  std::vector<const char*> versions = options.JvmOptionVersions();
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += std::string("{") + versions[i] + "}" + OptionWord(words[i]);
  }
  return text;
}
