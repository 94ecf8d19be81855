// The system default locale comes from the locale environment: LC_ALL, else LC_MESSAGES, else
// LANG, the first one set and not empty. Its language tag (such as de_DE.UTF-8 or sr_RS@latin)
// is looked up in the table of Windows locale ids. C, POSIX and every tag
// the table does not know give English (United States), 0x0409.
#include <cstdlib>
#include <string>

#include "platform/locale.h"

namespace platform {

namespace {

constexpr uint32_t kEnglishUnitedStates = 0x0409;

// The tag without its code set: "de_DE.UTF-8@euro" gives "de_DE@euro".
std::string WithoutCodeSet(const std::string& tag) {
  size_t dot = tag.find('.');
  if (dot == std::string::npos) return tag;
  size_t at = tag.find('@', dot);
  return tag.substr(0, dot) + (at == std::string::npos ? std::string() : tag.substr(at));
}

uint32_t LcidOfTag(const std::string& rawTag) {
  std::string tag = WithoutCodeSet(rawTag);
  for (const std::string& candidate :
       {tag, tag.substr(0, tag.find('@')), tag.substr(0, tag.find_first_of("_@"))}) {
    if (uint32_t lcid = LcidOfLanguageTag(candidate)) return lcid;
  }
  return kEnglishUnitedStates;
}

}  // namespace

uint32_t SystemDefaultLcid() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return LcidOfTag(value);
  }
  return kEnglishUnitedStates;
}

uint32_t NarrowCodePage() {
  return 65001;
}

}  // namespace platform
