/*
 * Converts between UTF-8 and UTF-16 through the Windows calls, asking for the length first and
 * then filling a string of exactly that size.
 */
#include "platform/wide_win32.h"

#include <windows.h>

namespace platform {

std::wstring Wide(const std::string& text) {
  // The Windows call fails for a length of 0, so an empty text is answered before it.
  if (text.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

std::string Narrow(const wchar_t* text) {
  return text != nullptr ? Narrow(std::wstring(text)) : std::string();
}

std::string NarrowKeepingLoneSurrogates(const std::wstring& text) {
  std::string narrow;
  size_t run = 0;  // start of the text not yet converted
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned code = static_cast<unsigned>(text[i]);
    bool high = code >= 0xD800 && code < 0xDC00;
    bool low = code >= 0xDC00 && code < 0xE000;
    // Both halves are stepped over together; otherwise the low half would look lone on the next
    // pass.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      ++i;  // a pair: converted with its run
      continue;
    }
    if (!high && !low) continue;
    narrow += Narrow(text.substr(run, i - run));
    // Three-byte UTF-8 form, which Narrow would not give for a surrogate: 0xD800 becomes ED A0 80.
    // The run before it is converted first, so the order of the text is kept.
    narrow += static_cast<char>(0xE0 | (code >> 12));
    narrow += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    narrow += static_cast<char>(0x80 | (code & 0x3F));
    run = i + 1;
  }
  return narrow + Narrow(text.substr(run));
}

}  // namespace platform
