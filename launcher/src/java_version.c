#include "java_version.h"

#include <string.h>

enum { kMaxParts = 6 };

/* Splits a version into its numbers; returns how many were read. */
static int version_parts(const char* v, unsigned long parts[kMaxParts]) {
  int count = 0;
  memset(parts, 0, sizeof(unsigned long) * kMaxParts);
  while (count < kMaxParts && *v >= '0' && *v <= '9') {
    unsigned long n = 0;
    while (*v >= '0' && *v <= '9') {
      if (n < 100000000UL) n = n * 10 + (unsigned long)(*v - '0');
      ++v;
    }
    parts[count++] = n;
    if ((*v == '.' || *v == '_') && v[1] >= '0' && v[1] <= '9') {
      ++v;
    } else {
      break;
    }
  }
  if (count > 1 && parts[0] == 1) {
    memmove(parts, parts + 1, sizeof(unsigned long) * (kMaxParts - 1));
    parts[kMaxParts - 1] = 0;
    --count;
  }
  return count;
}

int java_version_is_valid(const char* version) {
  return version[0] >= '0' && version[0] <= '9';
}

int java_version_compare(const char* a, const char* b) {
  unsigned long pa[kMaxParts], pb[kMaxParts];
  version_parts(a, pa);
  version_parts(b, pb);
  for (int i = 0; i < kMaxParts; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

int java_version_from_release(const char* text, size_t size, char* out, size_t out_size) {
  static const char key[] = "JAVA_VERSION=";
  const size_t key_length = sizeof key - 1;
  size_t i = 0;
  while (i < size) {
    size_t end = i;
    while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
    if (end - i > key_length && memcmp(text + i, key, key_length) == 0) {
      size_t start = i + key_length, stop = end;
      if (start < stop && text[start] == '"') ++start;
      if (stop > start && text[stop - 1] == '"') --stop;
      while (stop > start && (text[stop - 1] == ' ' || text[stop - 1] == '\t')) --stop;
      if (stop - start + 1 > out_size || stop == start) return 0;
      memcpy(out, text + start, stop - start);
      out[stop - start] = 0;
      return java_version_is_valid(out);
    }
    i = end + 1;
  }
  return 0;
}

/* Writes n in decimal and then `separator` unless it is zero; returns the end. */
static char* put_number(char* p, unsigned n, char separator) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = (char)('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) *p++ = digits[--count];
  if (separator) *p++ = separator;
  return p;
}

static unsigned read_u32(const unsigned char* p) {
  return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}

int java_version_from_resource(const unsigned char* data, size_t size, char* out, size_t out_size) {
  for (size_t i = 0; i + 52 <= size; i += 4) {
    if (read_u32(data + i) != 0xFEEF04BDu) continue;
    unsigned ms = read_u32(data + i + 8), ls = read_u32(data + i + 12);
    unsigned major = ms >> 16, minor = ms & 0xFFFF, build = ls >> 16;
    char buffer[48], *p = buffer;
    if (major < 9) {
      p = put_number(put_number(put_number(p, 1, '.'), major, '.'), minor, '_');
      p = put_number(p, build / 10, 0);
    } else {
      p = put_number(put_number(put_number(p, major, '.'), minor, '.'), build, 0);
    }
    if ((size_t)(p - buffer) + 1 > out_size) return 0;
    memcpy(out, buffer, (size_t)(p - buffer));
    out[p - buffer] = 0;
    return 1;
  }
  return 0;
}
