/*
 * Quotes text for TOML byte by byte, so the bytes of UTF-8 sequences pass through unchanged.
 */
#include "testing/toml_text.h"

#include <cstdio>

namespace testing_support {

std::string TomlString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and be taken for control
    // characters.
    auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (code < 0x20 || code == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", code);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace testing_support
