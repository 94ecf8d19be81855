/* A growable, zero-terminated byte text for the runtime's small string work. */
#ifndef OSTREL_LAUNCHER_TEXT_H
#define OSTREL_LAUNCHER_TEXT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Starts zeroed ({0}); `data` is null until the first append. When memory runs out `failed`
/// is set and later appends do nothing; the holder releases `data` with text_free.
typedef struct {
  char* data;
  size_t size;
  size_t capacity;
  int failed;
} text_t;

void text_append_n(text_t* text, const char* bytes, size_t count);
void text_append(text_t* text, const char* s);
void text_append_char(text_t* text, char c);
/// Appends each of the texts that follow, up to the null pointer that ends the list.
#if defined(__GNUC__)
__attribute__((sentinel))
#endif
void text_append_all(text_t* text, ...);
/// Appends `value` in decimal, with a "-" when it is negative.
void text_append_number(text_t* text, long long value);
/// The text so far, never null ("" before the first append).
const char* text_str(const text_t* text);
void text_free(text_t* text);

/// True for the blanks around configuration values and between option words: codes 1 to 32.
static inline int text_is_blank(char c) {
  return c >= 1 && c <= 32;
}
/// True for a space or a tab, the blanks of a command line and of an options file's lines.
static inline int text_is_space(int c) {
  return c == ' ' || c == '\t';
}
/// Moves `*first` past the blanks (text_is_blank) at the start and `*last` before those at the
/// end of the text from `*first` to `*last`.
static inline void text_trim(const char** first, const char** last) {
  while (*first < *last && text_is_blank(**first)) ++*first;
  while (*last > *first && text_is_blank((*last)[-1])) --*last;
}
/// The unsigned 32-bit little-endian number at `p`.
static inline unsigned long read_u32(const unsigned char* p) {
  return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 |
         (unsigned long)p[3] << 24;
}

/// The decimal number `s` (an optional "-", then digits and nothing else) when it lies within
/// the signed 32-bit range, else `fallback`.
long text_to_number(const char* s, long fallback);

#ifdef __cplusplus
}
#endif

#endif
