// Locale information.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// The system's default Windows locale id (POSIX: from LC_ALL, LC_MESSAGES, LANG; 0x0409 for
/// C, POSIX or an unknown tag).
uint32_t SystemDefaultLcid();
/// The Windows locale id of a language tag written language_TERRITORY (de_DE) or as a bare
/// language (de: its default territory); 0 when no locale has that tag.
uint32_t LcidOfLanguageTag(const std::string& tag);
/// The tag (language_TERRITORY) of a locale id's low 16 bits; empty when unknown.
std::string LanguageTagOfLcid(uint32_t lcid);
/// The default ANSI code page of a Windows language id; 0 when unknown.
uint32_t AnsiCodePage(uint32_t languageId);
/// The code page of this host's narrow texts (POSIX: 65001, UTF-8).
uint32_t NarrowCodePage();

}  // namespace platform
