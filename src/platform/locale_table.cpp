// Windows locale ids, their language tags and their ANSI code pages: one table for every host.
#include <string>

#include "platform/locale.h"

namespace platform {

namespace {

// One row of the table. The lookups below scan from the top and take the first match, so the order
// of rows matters: nb_NO and no_NO share 0x0414, and that id gives back nb_NO.
struct LocaleEntry {
  const char* tag;  // language_TERRITORY, with @modifier where it matters
  uint32_t lcid;
  uint32_t codePage;  // 0: the language has no ANSI code page
};

// The first entry of each language is its default territory, used for a bare language tag.
constexpr LocaleEntry kLocales[] = {
    {"en_US", 0x0409, 1252},       {"en_GB", 0x0809, 1252}, {"en_AU", 0x0C09, 1252},
    {"en_CA", 0x1009, 1252},       {"en_NZ", 0x1409, 1252}, {"en_IE", 0x1809, 1252},
    {"en_ZA", 0x1C09, 1252},       {"en_IN", 0x4009, 1252}, {"en_SG", 0x4809, 1252},
    {"de_DE", 0x0407, 1252},       {"de_CH", 0x0807, 1252}, {"de_AT", 0x0C07, 1252},
    {"de_LU", 0x1007, 1252},       {"de_LI", 0x1407, 1252}, {"fr_FR", 0x040C, 1252},
    {"fr_BE", 0x080C, 1252},       {"fr_CA", 0x0C0C, 1252}, {"fr_CH", 0x100C, 1252},
    {"fr_LU", 0x140C, 1252},       {"it_IT", 0x0410, 1252}, {"it_CH", 0x0810, 1252},
    {"es_ES", 0x0C0A, 1252},       {"es_MX", 0x080A, 1252}, {"es_AR", 0x2C0A, 1252},
    {"es_CL", 0x340A, 1252},       {"es_CO", 0x240A, 1252}, {"es_PE", 0x280A, 1252},
    {"es_VE", 0x200A, 1252},       {"es_US", 0x540A, 1252}, {"pt_BR", 0x0416, 1252},
    {"pt_PT", 0x0816, 1252},       {"nl_NL", 0x0413, 1252}, {"nl_BE", 0x0813, 1252},
    {"sv_SE", 0x041D, 1252},       {"sv_FI", 0x081D, 1252}, {"da_DK", 0x0406, 1252},
    {"nb_NO", 0x0414, 1252},       {"nn_NO", 0x0814, 1252}, {"no_NO", 0x0414, 1252},
    {"fi_FI", 0x040B, 1252},       {"is_IS", 0x040F, 1252}, {"ca_ES", 0x0403, 1252},
    {"eu_ES", 0x042D, 1252},       {"gl_ES", 0x0456, 1252}, {"id_ID", 0x0421, 1252},
    {"ms_MY", 0x043E, 1252},       {"af_ZA", 0x0436, 1252}, {"fo_FO", 0x0438, 1252},
    {"ga_IE", 0x083C, 1252},       {"sw_KE", 0x0441, 1252}, {"pl_PL", 0x0415, 1250},
    {"cs_CZ", 0x0405, 1250},       {"sk_SK", 0x041B, 1250}, {"hu_HU", 0x040E, 1250},
    {"sl_SI", 0x0424, 1250},       {"hr_HR", 0x041A, 1250}, {"ro_RO", 0x0418, 1250},
    {"sq_AL", 0x041C, 1250},       {"bs_BA", 0x141A, 1250}, {"sr_RS", 0x281A, 1251},
    {"sr_RS@latin", 0x241A, 1250}, {"ru_RU", 0x0419, 1251}, {"uk_UA", 0x0422, 1251},
    {"be_BY", 0x0423, 1251},       {"bg_BG", 0x0402, 1251}, {"mk_MK", 0x042F, 1251},
    {"kk_KZ", 0x043F, 1251},       {"el_GR", 0x0408, 1253}, {"tr_TR", 0x041F, 1254},
    {"he_IL", 0x040D, 1255},       {"ar_SA", 0x0401, 1256}, {"ar_EG", 0x0C01, 1256},
    {"ar_AE", 0x3801, 1256},       {"fa_IR", 0x0429, 1256}, {"ur_PK", 0x0420, 1256},
    {"et_EE", 0x0425, 1257},       {"lv_LV", 0x0426, 1257}, {"lt_LT", 0x0427, 1257},
    {"vi_VN", 0x042A, 1258},       {"th_TH", 0x041E, 874},  {"ja_JP", 0x0411, 932},
    {"zh_CN", 0x0804, 936},        {"zh_SG", 0x1004, 936},  {"zh_TW", 0x0404, 950},
    {"zh_HK", 0x0C04, 950},        {"ko_KR", 0x0412, 949},  {"hi_IN", 0x0439, 0},
    {"bn_IN", 0x0445, 0},          {"ta_IN", 0x0449, 0},    {"hy_AM", 0x042B, 0},
    {"ka_GE", 0x0437, 0},
};

// Cuts at the first territory or modifier mark: "sr_RS@latin" gives "sr". A tag with neither mark
// comes back whole.
std::string Language(const std::string& tag) {
  return tag.substr(0, tag.find_first_of("_@"));
}

}  // namespace

// Tries the whole tag first, compared exactly and with case, then the bare language.
uint32_t LcidOfLanguageTag(const std::string& tag) {
  for (const LocaleEntry& e : kLocales) {
    if (tag == e.tag) return e.lcid;
  }
  // An unknown territory or modifier gives 0 here, not the language's default. The POSIX lookup
  // relies on that: for "de_XX" it gets 0, then asks again with "de" and gets 0x0407.
  if (tag.find_first_of("_@") != std::string::npos) return 0;
  for (const LocaleEntry& e : kLocales) {
    // The first row of the language wins, so "zh" gives zh_CN, 0x0804.
    if (tag == Language(e.tag)) return e.lcid;
  }
  return 0;
}

std::string LanguageTagOfLcid(uint32_t lcid) {
  for (const LocaleEntry& e : kLocales) {
    // The mask drops the sort order held above the low 16 bits: 0x00010407 is found as de_DE.
    if (e.lcid == (lcid & 0xFFFF)) return e.tag;
  }
  return std::string();
}

uint32_t AnsiCodePage(uint32_t languageId) {
  languageId &= 0xFFFF;
  for (const LocaleEntry& e : kLocales) {
    // The full id must be tried before the language alone, since territories can differ in code
    // page: zh_TW (0x0404) has 950, but by its low 10 bits it would match zh_CN first and get 936.
    if (e.lcid == languageId) return e.codePage;
  }
  for (const LocaleEntry& e : kLocales) {
    // The low 10 bits are the primary language, the bits above them the territory. An unlisted id
    // such as 0x2809 reduces to 0x009, matches en_US and gives 1252.
    if ((e.lcid & 0x3FF) == (languageId & 0x3FF)) return e.codePage;
  }
  // Callers cannot tell this 0 from that of a listed language without an ANSI code page, such as
  // hi_IN.
  return 0;
}

}  // namespace platform
