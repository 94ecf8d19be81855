/*
 * Checks UTF-8 text and converts it to and from UTF-16. Utf8SequenceLength decides what a
 * well-formed sequence is; both checks walk the text by the length it returns and stop at 0. The
 * two conversions do not validate, so text from outside should pass a check before it reaches
 * Utf16Of.
 */
#include "project/setting_text.h"

#include <cstdio>

namespace {

// Pads to at least four digits, so 7 becomes U+0007; even eight digits fit the buffer.
std::string CodePointName(char32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

}  // namespace

// Returns 0 for a stray continuation byte, an impossible lead byte, or a sequence that is cut
// short or malformed. The caller must keep at below text.size(), since the lead byte is read
// without a test.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end of the text.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Reports the first fault as the end of a message, or an empty string when there is none.
std::string SettingTextFault(std::string_view text, TextKind kind) {
  for (size_t at = 0; at < text.size();) {
    size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
      return "is not valid UTF-8 (byte " + std::string(byte) + " at offset " + std::to_string(at) +
             ")";
    }
    // Only one- and two-byte sequences are decoded, as control characters end at U+009F: C2 85
    // gives 0x85. For longer sequences code stays the lead byte, 0xE0 or more, which no test below
    // matches.
    char32_t code = static_cast<unsigned char>(text[at]);
    if (length == 2) code = (code & 0x1F) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
    at += length;
    if (code == 0) return "must not hold a zero character";
    bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    bool kept = kind == TextKind::Display && (code == '\t' || code == '\n' || code == '\r');
    if (control && !kept) return "must not hold the control character " + CodePointName(code);
  }
  return std::string();
}

std::u16string Utf16Of(std::string_view text) {
  std::u16string wide;
  // Enough for valid text: one to three bytes give one unit, and four bytes give two.
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    if (code >= 0x10000) {
      // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D
      // and lower ten bits DE00.
      code -= 0x10000;
      wide += static_cast<char16_t>(0xD800 + (code >> 10));
      wide += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      wide += static_cast<char16_t>(code);
    }
  }
  return wide;
}

// A surrogate without its partner is not joined and comes out as three bytes, a form IsValidUtf8
// refuses.
std::string Utf8Of(std::u16string_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t code = wide[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000) {
      // The increment also consumes the low surrogate, so the loop does not visit it again.
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // For example, U+20AC becomes E2 82 AC.
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}
