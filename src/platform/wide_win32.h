// UTF-8, the narrow text of the whole program, to and from the UTF-16 of the Windows interfaces.
#pragma once

#include <string>

namespace platform {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text);

}  // namespace platform
