// The one form in which the resource script writes a string, whether a file name, a configuration
// value, a version text or a message.
//
// The resource compiler reads a narrow string in the code page it is given (--codepage=65001,
// UTF-8) and stores it as UTF-16. Inside the quotes it ends the string at a line end, drops a
// carriage return, reads "\" as the start of an escape and "" as one quote; an octal escape takes
// at most three digits and gives that byte, which then goes through the code page like any other
// (bytes that are no UTF-8 end the string early, taking the letter before them along). So
// printable ASCII and UTF-8 sequences are written as they are, a quote and a backslash are
// doubled, and every control character is written as a three-digit octal escape: no value can end
// its string, and every code point arrives as it was. Escapes are kept to control characters, which
// the settings hold rarely: the compiler's time grows with the square of a string's escapes (65,535
// of them take seconds).
#include <cstdio>
#include <string>
#include <string_view>

#include "project/failure.h"
#include "project/project.h"
#include "project/setting_text.h"
#include "script/script.h"

std::string RcString(std::string_view text) {
  // A text that is no UTF-8 would be cut or changed by the code page; the settings are checked
  // when they are read, so this is a fault of the program.
  if (!IsValidUtf8(text)) {
    throw RuntimeException("A text for the launcher's resources is not valid UTF-8.");
  }
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"') {
      quoted += "\"\"";
    } else if (c == '\\') {
      quoted += "\\\\";
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", u);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}
