// Locale information.
#pragma once

#include <cstdint>

namespace platform {

/// The system's default Windows locale id (POSIX: from LC_ALL, LC_MESSAGES, LANG; 0x0409 for
/// C, POSIX or an unknown tag).
uint32_t SystemDefaultLcid();
/// The default ANSI code page of a Windows language id; 0 when unknown.
uint32_t AnsiCodePage(uint32_t languageId);
/// The code page of this host's narrow texts (POSIX: 65001, UTF-8).
uint32_t NarrowCodePage();

}  // namespace platform
