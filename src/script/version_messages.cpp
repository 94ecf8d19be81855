// The version information block and one message table per language.
#include <cstdio>
#include <string>

#include "platform/locale.h"
#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"
#include "script/limits.h"

namespace {

// Every UTF-16 code unit as "\x" and four lower-case hex digits: nothing is written plainly, so
// quotes, backslashes, percent signs and non-Latin letters all reach the launcher unchanged.
std::string EscapeWide(const std::u16string& text) {
  std::string escaped;
  escaped.reserve(text.size() * 6);
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "\\x%04x", static_cast<unsigned>(c));
    escaped += unit;
  }
  return escaped;
}

void WriteLanguage(std::FILE* script, uint32_t languageId) {
  std::fprintf(script, "LANGUAGE %u,%u\n", languageId & 0x3FFu, languageId >> 10);
}

// Used for a language the system cannot name an ANSI code page for: the version texts are
// UTF-16, and 1200 (Unicode) is the code page that describes them.
constexpr uint32_t kUnicodeCodePage = 1200;

}  // namespace

void Project::WriteVersionValue(std::FILE* script, const char* name, const std::u16string& value) {
  if (value.empty()) return;
  std::fprintf(script, "VALUE \"%s\", L\"%s\"\n", name, EscapeWide(value).c_str());
}

void Project::WriteMessageEntry(std::FILE* script, int id, const std::u16string& text) {
  // The entry carries a terminating zero unit of its own.
  if (text.size() + 1 > kStringEntryUnits) {
    throw RuntimeException("Message " + std::to_string(id) +
                           " is too long for the launcher: " + std::to_string(text.size()) +
                           " UTF-16 units, at most " + std::to_string(kStringEntryUnits - 1) + ".");
  }
  std::fprintf(script, "%d L\"%s\\x0000\"\n", id, EscapeWide(text).c_str());
}

void Project::WriteVersionInfo(std::FILE* script, ConsoleInterface* console) const {
  if (IncludeVersion == 0) return;
  // The whole version resource states its size in 16 bits, as bytes: the resource compiler
  // wraps a larger one around without a word. With the names, headers and fixed part, texts of
  // this many UTF-16 units together stay well below 65,535 bytes.
  constexpr size_t kVersionTextUnits = 32000;
  size_t units = 0;
  for (const std::u16string* text :
       {&CompanyName, &FileDescription, &FileVersion, &InternalName, &LegalCopyright,
        &LegalTrademarks, &ProductName, &ProductVersion, &Comments}) {
    units += text->size();
  }
  if (units > kVersionTextUnits) {
    throw RuntimeException(
        "The version information is too long for the launcher: " + std::to_string(units) +
        " UTF-16 units in its texts, at most " + std::to_string(kVersionTextUnits) + ".");
  }
  if (console != nullptr) console->Print("Adding version information ...");
  uint32_t language = VerLang & 0xFFFFu;
  uint32_t codePage = platform::AnsiCodePage(language) & 0xFFFFu;
  if (codePage == 0) codePage = kUnicodeCodePage;

  WriteLanguage(script, language);
  std::fprintf(script, "1 VERSIONINFO\n");
  std::fprintf(script, "FILEVERSION %d,%d,%d,%d\n", FileVer[0], FileVer[1], FileVer[2], FileVer[3]);
  std::fprintf(script, "PRODUCTVERSION %d,%d,%d,%d\n", ProductVer[0], ProductVer[1], ProductVer[2],
               ProductVer[3]);
  std::fprintf(script, "FILEFLAGSMASK 0x3FL\n");
  std::fprintf(script, "FILEFLAGS 0x0L\n");
  std::fprintf(script, "FILEOS 0x40004L\n");
  std::fprintf(script, "FILETYPE 0x1L\n");
  std::fprintf(script, "FILESUBTYPE 0x0L\n");
  std::fprintf(script, "BEGIN\n");
  std::fprintf(script, "BLOCK \"StringFileInfo\"\n");
  std::fprintf(script, "BEGIN\n");
  std::fprintf(script, "BLOCK \"%04X%04X\"\n", language, codePage);
  std::fprintf(script, "BEGIN\n");
  WriteVersionValue(script, "CompanyName", CompanyName);
  WriteVersionValue(script, "FileDescription", FileDescription);
  WriteVersionValue(script, "FileVersion", FileVersion);
  WriteVersionValue(script, "InternalName", InternalName);
  WriteVersionValue(script, "LegalCopyright", LegalCopyright);
  WriteVersionValue(script, "LegalTrademarks", LegalTrademarks);
  WriteVersionValue(script, "ProductName", ProductName);
  WriteVersionValue(script, "ProductVersion", ProductVersion);
  WriteVersionValue(script, "Comments", Comments);
  std::fprintf(script, "END\n");
  std::fprintf(script, "END\n");
  std::fprintf(script, "BLOCK \"VarFileInfo\"\n");
  std::fprintf(script, "BEGIN\n");
  std::fprintf(script, "VALUE \"Translation\", 0x%04X, 0x%04X\n", language, codePage);
  std::fprintf(script, "END\n");
  std::fprintf(script, "END\n");
}

void Project::WriteMessageTables(std::FILE* script) const {
  for (const MessageSet& set : MessageSets) {
    WriteLanguage(script, set.Language & 0xFFFFu);
    std::fprintf(script, "STRINGTABLE DISCARDABLE\n");
    std::fprintf(script, "BEGIN\n");
    for (size_t n = 0; n < MessageSet::kCount; ++n) {
      const std::u16string& own = set.Texts[n];
      WriteMessageEntry(script, static_cast<int>(n + 1),
                        own.empty() ? DefaultMessages.Texts[n] : own);
    }
    std::fprintf(script, "END\n");
  }
}
