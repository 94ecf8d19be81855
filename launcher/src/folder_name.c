/*
 * Decodes the hexadecimal main class name, checks UTF-8 and computes the 64-bit hash with its text
 * form. The functions share no state; a hash is continued by passing the previous result back in.
 */
#include "folder_name.h"

#include <string.h>

#include "launcher_contract.h"

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int decode_folder_name(const char* hex, char* out, size_t out_size) {
  static const char key[FOLDER_KEY_SIZE] = FOLDER_KEY;
  size_t length = strlen(hex);
  /* Checked before anything is written. A failure further down leaves `out` partly filled and
     without its zero. */
  if (length % 2 != 0 || length / 2 + 1 > out_size) return -1;
  for (size_t i = 0; i < length / 2; ++i) {
    int high = hex_value(hex[2 * i]);
    int low = hex_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) return -1;
    unsigned char byte =
        (unsigned char)((high << 4 | low) ^ (unsigned char)key[i % FOLDER_KEY_SIZE]);
    /* A zero inside the name would end the text early, so the returned length could differ from
       strlen. */
    if (byte == 0) return -1;
    out[i] = (char)byte;
  }
  out[length / 2] = 0;
  return (int)(length / 2);
}

int is_valid_utf8(const char* bytes, size_t size) {
  const unsigned char* p = (const unsigned char*)bytes;
  size_t i = 0;
  while (i < size) {
    unsigned c = p[i];
    size_t extra;
    unsigned min;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, c &= 0x07;
    } else {
      return 0;
    }
    /* The last byte of the sequence must lie inside the text: E2 82 with size 2 gives 0 + 2 >= 2
       and fails. */
    if (i + extra >= size) return 0;
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return 0;
      c = c << 6 | (p[i + k] & 0x3F);
    }
    /* The minimum catches overlong forms: C0 AF decodes to 0x2F, below 0x80. */
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    i += extra + 1;
  }
  return 1;
}

unsigned long long folder_hash(unsigned long long hash, const void* bytes, size_t size) {
  const unsigned char* p = (const unsigned char*)bytes;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ULL;
  return hash;
}

void folder_hash_text(unsigned long long hash, char out[17]) {
  /* Fills from the last digit backwards, so small values keep their leading zeros. */
  for (int i = 15; i >= 0; --i, hash >>= 4) out[i] = "0123456789abcdef"[hash & 15];
  out[16] = 0;
}
