// UTF-8, the narrow text of the whole program, to and from the UTF-16 of the Windows interfaces.
#pragma once

#include <string>

namespace platform {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text);
/// As Narrow, but a lone surrogate (which a command line can hold) becomes the three bytes of its
/// code point instead of U+FFFD: no UTF-8 reader takes them, so whoever checks the text refuses it
/// rather than work on with a changed one.
std::string NarrowKeepingLoneSurrogates(const std::wstring& text);

}  // namespace platform
