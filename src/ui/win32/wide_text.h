// The windows speak UTF-16; the generator's core speaks UTF-8.
#pragma once

#include <string>

/// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring Widen(const std::string& text);
/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(const std::wstring& text);
