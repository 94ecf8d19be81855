// The stored settings live in the ini file Qt's settings use on this host:
// $XDG_CONFIG_HOME/Tarnwick/Korvane.conf (XDG_CONFIG_HOME defaults to ~/.config). The vendor
// folder Tarnwick stands for the vendor key and is created when missing; the file stands for the
// product subkey and is only read.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings.h"

namespace platform {

namespace {

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::string base;
  if (home != nullptr && home[0] != '\0') {
    base = home;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    base = pw->pw_dir;
  }
  if (base.empty()) return std::string();
  return base + "/.config";
}

// Creates every missing folder of the path; failures are left to the later read.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// One value by Qt's ini rules: backslash escapes, double-quoted parts (whose blanks are kept),
// ';' starting a comment, and blanks around unquoted text dropped. An unquoted comma makes the
// value a list, which is not one text: the result is then false. "@@" at the start stands for one
// "@"; any other "@" form is a typed value, also not one text.
bool UnescapeValue(const std::string& raw, std::string& value) {
  std::string text = Trim(raw);
  value.clear();
  bool quoted = false;
  size_t keepUpTo = 0;  // length of value that must survive trimming of trailing blanks
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      keepUpTo = value.size();
      continue;
    }
    if (!quoted && c == ';') break;
    if (!quoted && c == ',') return false;
    if (c == '\\' && i + 1 < text.size()) {
      char e = text[++i];
      switch (e) {
        case 'a':
          value += '\a';
          break;
        case 'b':
          value += '\b';
          break;
        case 'f':
          value += '\f';
          break;
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        case 't':
          value += '\t';
          break;
        case 'v':
          value += '\v';
          break;
        case '0':
          value += '\0';
          break;
        default:
          value += e;
          break;  // \\, \", \', \? and anything else stand for themselves
      }
      keepUpTo = value.size();
      continue;
    }
    value += c;
    if (quoted || (c != ' ' && c != '\t')) keepUpTo = value.size();
  }
  value.resize(keepUpTo);
  if (value.rfind("@@", 0) == 0) {
    value.erase(0, 1);
  } else if (!value.empty() && value[0] == '@') {
    return false;
  }
  return true;
}

}  // namespace

std::string ReadTraceFileSetting() {
  std::string config = ConfigFolder();
  if (config.empty()) return std::string();
  std::string vendor = config + "/Tarnwick";
  MakeFolders(vendor);

  std::ifstream file(vendor + "/Korvane.conf", std::ios::binary);
  if (!file) return std::string();
  std::string section;
  std::string result;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed[0] == '[') {
      size_t close = trimmed.find(']');
      section = trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      continue;
    }
    size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    if (section != "General" || Trim(trimmed.substr(0, equals)) != "TraceFile") continue;
    std::string value;
    result = UnescapeValue(trimmed.substr(equals + 1), value) ? value : std::string();
  }
  // A value holding a zero character cannot name a file.
  return result.find('\0') == std::string::npos ? result : std::string();
}

}  // namespace platform
