/*
 * Builds strings in a heap buffer that doubles as it fills. The other appends end in
 * text_append_n, which alone grows the buffer and keeps a zero after the last byte. A failed
 * allocation stops later appends, so a caller can chain them and test failed once at the end.
 */
#include "text.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

void text_append_n(text_t* text, const char* bytes, size_t count) {
  if (text->failed) return;
  if (text->size + count + 1 > text->capacity) {
    size_t capacity = text->capacity ? text->capacity : 64;
    while (text->size + count + 1 > capacity) capacity *= 2;
    /* The old block stays in text->data until realloc succeeds, so text_free can still release it
       after a failure. */
    char* grown = (char*)realloc(text->data, capacity);
    if (!grown) {
      text->failed = 1;
      return;
    }
    text->data = grown;
    text->capacity = capacity;
  }
  if (count) memcpy(text->data + text->size, bytes, count);
  text->size += count;
  text->data[text->size] = 0;
}

void text_append(text_t* text, const char* s) {
  text_append_n(text, s, strlen(s));
}

void text_append_all(text_t* text, ...) {
  va_list parts;
  va_start(parts, text);
  for (const char* part; (part = va_arg(parts, const char*)) != NULL;) text_append(text, part);
  va_end(parts);
}

void text_append_char(text_t* text, char c) {
  text_append_n(text, &c, 1);
}

void text_append_number(text_t* text, long long value) {
  char digits[24];
  char* p = digits + sizeof digits;
  /* Negating as unsigned also works for the smallest long long, whose magnitude a signed value
     cannot hold. */
  unsigned long long magnitude =
      value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
  *--p = 0;
  do {
    *--p = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--p = '-';
  text_append(text, p);
}

/* Called from everywhere: inlined, its null check cost the launcher 300 bytes. */
__attribute__((noinline)) const char* text_str(const text_t* text) {
  return text->data ? text->data : "";
}

void text_free(text_t* text) {
  free(text->data);
  text->data = NULL;
  text->size = text->capacity = 0;
  text->failed = 0;
}

long text_to_number(const char* s, long fallback) {
  int negative = *s == '-';
  if (negative) ++s;
  if (*s < '0' || *s > '9') return fallback;
  long long value = 0;
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  for (; *s >= '0' && *s <= '9'; ++s) {
    value = value * 10 + (*s - '0');
    /* Testing after each digit keeps value far from overflow, however long the digits run on. */
    if (value > limit) return fallback;
  }
  if (*s) return fallback;
  return (long)(negative ? -value : value);
}
