/*
 * Reduces both Java version schemes to one list of numbers, so that 1.8.0_291 and 8.0.291 compare
 * as equal. Validation is separate from comparison: comparing accepts any text and stops at the
 * first thing that is not a number, so callers that need a real version must validate first. The
 * two readers obtain a runtime's version, one from the text of a release file and one from a
 * binary version resource, and write it zero-terminated into the caller's buffer. Nothing is kept
 * between calls.
 */
#include "java_version.h"

#include <string.h>

#include "text.h"

enum { kMaxParts = 6 };

/* Splits a version into its numbers; returns how many were read. */
static int version_parts(const char* v, unsigned long parts[kMaxParts]) {
  int count = 0;
  memset(parts, 0, sizeof(unsigned long) * kMaxParts);
  while (count < kMaxParts && *v >= '0' && *v <= '9') {
    unsigned long n = 0;
    while (*v >= '0' && *v <= '9') {
      /* Once n has nine digits, further digits are skipped, so it stays at most 999999999 and
         cannot overflow a 32-bit unsigned long. */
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
  /* 1.8.0_291 is read as 1, 8, 0, 291 and becomes 8, 0, 291; a lone "1" stays as it is. */
  if (count > 1 && parts[0] == 1) {
    memmove(parts, parts + 1, sizeof(unsigned long) * (kMaxParts - 1));
    parts[kMaxParts - 1] = 0;
    --count;
  }
  return count;
}

static int is_digit(char c) {
  return c >= '0' && c <= '9';
}

int java_version_is_valid(const char* version) {
  const char* v = version;
  if (!is_digit(*v)) return 0;
  for (;;) {
    while (is_digit(*v)) ++v;
    /* A separator counts only with a digit after it, so "17." stops at the dot and is refused
       below. */
    if ((*v == '.' || *v == '_') && is_digit(v[1])) {
      ++v;
      continue;
    }
    return *v == 0 || *v == '-' || *v == '+';
  }
}

/* The check reads all of `out`, so `out` must be empty on entry. */
int java_minimum_version(const char* value, text_t* out) {
  const char* last = value + strlen(value);
  text_trim(&value, &last);
  text_append_n(out, value, (size_t)(last - value));
  return last == value || java_version_is_valid(text_str(out));
}

int java_version_compare(const char* a, const char* b) {
  unsigned long pa[kMaxParts], pb[kMaxParts];
  version_parts(a, pa);
  version_parts(b, pb);
  /* Unread places are zero, which makes 17 equal to 17.0.0; numbers after the sixth are not
     compared. */
  for (int i = 0; i < kMaxParts; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

/* Blanks of a properties file: space, tab and form feed. */
static int is_property_blank(char c) {
  return c == ' ' || c == '\t' || c == '\f';
}

int java_version_from_release(const char* text, size_t size, char* out, size_t out_size) {
  static const char key[] = "JAVA_VERSION";
  const size_t key_length = sizeof key - 1;
  const char* value = NULL;
  size_t value_length = 0;
  size_t i = 0;
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) i = 3;
  int continued = 0; /* this line goes on from the one before */
  while (i < size) {
    size_t end = i;
    while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
    /* CR LF is taken as one line end. On an unterminated last line this is size + 1, which still
       ends the loop. */
    size_t next = end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n'
                      ? end + 2
                      : end + 1;
    size_t start = i;
    while (start < end && is_property_blank(text[start])) ++start;
    int comment = !continued && start < end && (text[start] == '#' || text[start] == '!');
    /* The strict comparison guarantees a character after the key within the line; checking it
       keeps JAVA_VERSION_DATE from matching. */
    if (!continued && !comment && end - start > key_length &&
        memcmp(text + start, key, key_length) == 0) {
      size_t at = start + key_length;
      char after = text[at];
      if (after == '=' || after == ':' || is_property_blank(after)) {
        while (at < end && is_property_blank(text[at])) ++at;
        if (at < end && (text[at] == '=' || text[at] == ':')) ++at;
        while (at < end && is_property_blank(text[at])) ++at;
        value = text + at;
        value_length = end - at;
      }
    }
    size_t backslashes = 0;
    while (backslashes < end - start && text[end - 1 - backslashes] == '\\') ++backslashes;
    /* An even run of backslashes is escaped pairs and ends the line normally. */
    continued = !comment && backslashes % 2 == 1;
    i = next;
  }
  if (!value) return 0;
  while (value_length && is_property_blank(value[value_length - 1])) --value_length;
  if (value_length >= 2 && value[0] == '"' && value[value_length - 1] == '"') {
    ++value;
    value_length -= 2;
  }
  while (value_length && is_property_blank(*value)) ++value, --value_length;
  while (value_length && is_property_blank(value[value_length - 1])) --value_length;
  /* One byte is reserved for the terminating zero. After this point `out` is written even if the
     value then proves invalid. */
  if (value_length == 0 || value_length + 1 > out_size) return 0;
  memcpy(out, value, value_length);
  out[value_length] = 0;
  return java_version_is_valid(out);
}

/* Writes n in decimal and then `separator` unless it is zero; returns the end. */
static char* put_number(char* p, unsigned n, char separator) {
  char digits[10];
  int count = 0;
  /* The digits come out lowest first and are copied in reverse; zero still yields one digit. */
  do {
    digits[count++] = (char)('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) *p++ = digits[--count];
  if (separator) *p++ = separator;
  return p;
}

int java_version_from_resource(const unsigned char* data, size_t size, char* out, size_t out_size) {
  /* The bound keeps the whole 52-byte structure inside the data, so the reads at offsets 8 and 12
     need no check. */
  for (size_t i = 0; i + 52 <= size; i += 4) {
    if (read_u32(data + i) != 0xFEEF04BDu) continue;
    unsigned ms = (unsigned)read_u32(data + i + 8), ls = (unsigned)read_u32(data + i + 12);
    unsigned major = ms >> 16, minor = ms & 0xFFFF, build = ls >> 16;
    char buffer[48], *p = buffer;
    if (major < 9) {
      p = put_number(put_number(put_number(p, 1, '.'), major, '.'), minor, '_');
      /* The build field carries the update number times ten: 2910 gives 291. */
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
