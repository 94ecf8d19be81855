// The version information block and one message table per language.
#include <cstdio>
#include <string>

#include "platform/locale.h"
#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"
#include "project/project_file.h"
#include "project/setting_text.h"
#include "script/limits.h"
#include "script/script.h"

namespace {

void WriteLanguage(std::FILE* script, uint32_t languageId) {
  std::fprintf(script, "LANGUAGE %u,%u\n", languageId & 0x3FFu, languageId >> 10);
}

// Used for a language the system cannot name an ANSI code page for: the version texts are
// UTF-16, and 1200 (Unicode) is the code page that describes them.
constexpr uint32_t kUnicodeCodePage = 1200;

}  // namespace

void WriteVersionValue(std::FILE* script, const char* name, const std::u16string& value) {
  if (value.empty()) return;
  std::fprintf(script, "VALUE %s, %s\n", RcString(name).c_str(), RcString(Utf8Of(value)).c_str());
}

void WriteMessageEntry(std::FILE* script, int id, const std::u16string& text) {
  // The entry carries a terminating zero unit of its own.
  if (text.size() > kMessageUnits) {
    // The last guard: messages are checked when they are read, so a user never meets this.
    std::string name = id >= 1 && id <= MessageSet::kCount ? kMessageNames[id - 1] : "?";
    throw RuntimeException("messages." + name +
                           ": is too long for the launcher: " + std::to_string(text.size()) +
                           " UTF-16 units, at most " + std::to_string(kMessageUnits) + ".");
  }
  // The terminating zero is written as part of the text.
  std::fprintf(script, "%d %s\n", id, RcString(Utf8Of(text + u'\0')).c_str());
}

size_t Project::VersionTextUnits() const {
  size_t units = 0;
  for (const std::u16string* text :
       {&CompanyName, &FileDescription, &FileVersion, &InternalName, &LegalCopyright,
        &LegalTrademarks, &ProductName, &ProductVersion, &Comments}) {
    units += text->size();
  }
  return units;
}

void Project::WriteVersionInfo(std::FILE* script, ConsoleInterface* console) const {
  if (IncludeVersion == 0) return;
  size_t units = VersionTextUnits();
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
  for (size_t i = 0; i < MessageSets.size(); ++i) {
    const MessageSet& set = MessageSets[i];
    // The default set is written in the system's language; a set the project names for that same
    // language takes its place (its missing texts are the default ones anyway). Two tables of one
    // language would leave the launcher with either's texts.
    bool replaced = false;
    for (size_t later = i + 1; later < MessageSets.size(); ++later) {
      replaced = replaced || (MessageSets[later].Language & 0xFFFFu) == (set.Language & 0xFFFFu);
    }
    if (replaced) continue;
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
