/*
 * Escapes text one UTF-8 sequence at a time; for comments, the text is cut at line feeds first,
 * since escaping would turn them into "\x0A".
 */
#include "cli/printable.h"

#include <cstdio>

#include "project/setting_text.h"

std::string Printable(const std::string& text) {
  std::string shown;
  char escape[8];
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t length = Utf8SequenceLength(text, i);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
      // Moves on one byte only, so a valid sequence right after a malformed byte is still kept.
      ++i;
    } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // The second byte equals the code point here: C2 85 is U+0085.
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[i + 1]));
      shown += escape;
      i += 2;
    } else {
      shown.append(text, i, length);
      i += length;
    }
  }
  return shown;
}

std::string CommentLines(const std::string& text) {
  std::string comments;
  size_t start = 0;
  // A final line feed adds no empty comment; a CRLF leaves "\x0D" at the line's end.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    comments += "# " + Printable(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return comments;
}
