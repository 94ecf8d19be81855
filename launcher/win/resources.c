#include "resources.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "launcher_contract.h"
#include "log.h"
#include "wtext.h"

static char* config_values[CFG_LAST - CFG_FIRST + 1];
static wchar_t* message_values[MSG_COUNT + 1];

/* Used when a message is in no table of the launcher, so that a failure is never silent: the
 * texts in id order, each ended by a zero. */
#define DEFAULT_MESSAGE_ITEM(text) text "\0"
static const char default_messages[] = MSG_DEFAULT_TEXTS(DEFAULT_MESSAGE_ITEM);

/* The built-in text of message `id` (1 to MSG_COUNT). */
static const char* default_message(int id) {
  const char* text = default_messages;
  while (--id) text += strlen(text) + 1;
  return text;
}

/* The entry `id` of the string table in language `language`, as a new wide text without the
 * trailing zero units a table may carry; null when the block or the entry is missing. */
static wchar_t* load_string(int id, WORD language) {
  HRSRC found = FindResourceExW(NULL, (LPCWSTR)RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
  if (!found) return NULL;
  HGLOBAL loaded = LoadResource(NULL, found);
  const WORD* p = loaded ? (const WORD*)LockResource(loaded) : NULL;
  if (!p) return NULL;
  const WORD* end = (const WORD*)((const char*)p + SizeofResource(NULL, found));
  for (int i = 0; i < id % 16; ++i) {
    if (p >= end) return NULL;
    p += 1 + *p;
  }
  if (p >= end || (size_t)(end - p - 1) < *p) return NULL;
  size_t length = *p++;
  while (length && p[length - 1] == 0) --length;
  if (length == 0) return NULL;
  wchar_t* text = (wchar_t*)malloc(sizeof(wchar_t) * (length + 1));
  if (!text) return NULL;
  memcpy(text, p, sizeof(wchar_t) * length);
  text[length] = 0;
  return text;
}

int config_load(void) {
  int found = 0;
  for (int id = CFG_FIRST; id <= CFG_LAST; ++id) {
    wchar_t* wide = load_string(id, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    char* value = wide ? wide_to_utf8(wide) : NULL;
    free(wide);
    if (value) ++found;
    if (value && strcmp(value, CFG_EMPTY_MARKER) == 0) value[0] = 0;
    config_values[id - CFG_FIRST] = value;
    char label[] = "config 1000";
    label[7] = (char)('0' + id / 1000);
    label[8] = (char)('0' + id / 100 % 10);
    label[9] = (char)('0' + id / 10 % 10);
    label[10] = (char)('0' + id % 10);
    log_line(label, value ? value : "(missing)");
  }
  return found > 0;
}

/* Called with twenty ids: inlined, its null check cost the launcher 200 bytes. */
__attribute__((noinline)) const char* config_text(int id) {
  if (id < CFG_FIRST || id > CFG_LAST) return "";
  const char* value = config_values[id - CFG_FIRST];
  return value ? value : "";
}

long config_number(int id, long fallback) {
  return text_to_number(config_text(id), fallback);
}

typedef struct {
  int id;
  wchar_t* text;
} any_language_t;

static BOOL CALLBACK take_first_language(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                                         LONG_PTR context) {
  (void)module, (void)type, (void)name;
  any_language_t* search = (any_language_t*)context;
  search->text = load_string(search->id, language);
  return search->text == NULL;
}

const wchar_t* message_text(int id) {
  if (id < 1 || id > MSG_COUNT) return L"";
  if (message_values[id]) return message_values[id];
  LANGID user = GetUserDefaultUILanguage();
  LANGID tried[] = {user, MAKELANGID(PRIMARYLANGID(user), SUBLANG_NEUTRAL),
                    MAKELANGID(PRIMARYLANGID(user), SUBLANG_DEFAULT), GetSystemDefaultUILanguage(),
                    GetSystemDefaultLangID()};
  wchar_t* text = NULL;
  for (size_t i = 0; !text && i < sizeof tried / sizeof tried[0]; ++i) {
    text = load_string(id, tried[i]);
  }
  if (!text) {
    any_language_t search = {id, NULL};
    EnumResourceLanguagesW(NULL, (LPCWSTR)RT_STRING, MAKEINTRESOURCEW(id / 16 + 1),
                           take_first_language, (LONG_PTR)&search);
    text = search.text;
  }
  if (!text) text = utf8_to_wide(default_message(id));
  message_values[id] = text;
  char label[] = "message 00";
  label[8] = (char)('0' + id / 10);
  label[9] = (char)('0' + id % 10);
  log_wide(label, text);
  return text ? text : L"";
}
