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
/// The text so far, never null ("" before the first append).
const char* text_str(const text_t* text);
void text_free(text_t* text);

/// The decimal number `s` (an optional "-", then digits and nothing else) when it lies within
/// the signed 32-bit range, else `fallback`.
long text_to_number(const char* s, long fallback);

#ifdef __cplusplus
}
#endif

#endif
