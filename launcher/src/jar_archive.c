/*
 * Reads an archive held in memory: a count, then for each entry a zero-terminated name, an 8-byte
 * time, a 4-byte size and the contents. archive_open sets the reader up and archive_next moves it
 * on by one entry, checking bounds and name before it reports the entry. archive_check walks the
 * whole archive this way and then looks for names that differ at most in ASCII letter case. Names
 * and contents are pointers into the caller's data, which must outlive them.
 */
#include "jar_archive.h"

#include <stdlib.h>
#include <string.h>

#include "folder_name.h"
#include "text.h"

int archive_open(archive_reader_t* reader, const unsigned char* data, size_t size) {
  /* Cleared before the size test, so after a failed open archive_next sees no entries and returns
     0. */
  memset(reader, 0, sizeof *reader);
  if (size < 4) return 0;
  reader->data = data;
  reader->size = size;
  reader->offset = 4;
  reader->remaining = read_u32(data);
  return 1;
}

static char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/* True when the `length` bytes at `name` are `word`, ASCII letter case ignored. */
static int same_word(const char* name, size_t length, const char* word) {
  if (strlen(word) != length) return 0;
  for (size_t i = 0; i < length; ++i) {
    /* Only `name` is folded, so `word` must be given in lower case. */
    if (lower_ascii(name[i]) != word[i]) return 0;
  }
  return 1;
}

/* Windows opens a device for these names, whatever extension follows them. */
static int is_device_name(const char* name) {
  /* The literal's own zero follows the last written one and forms the empty text that ends the
     loop below. */
  static const char devices[] = "con\0prn\0aux\0nul\0conin$\0conout$\0";
  const char* dot = strchr(name, '.');
  /* The stem ends at the first dot, not the last: "nul.tar.jar" is judged as "nul". */
  size_t stem = dot ? (size_t)(dot - name) : strlen(name);
  while (stem > 0 && name[stem - 1] == ' ') --stem; /* "NUL .jar" is NUL as well */
  for (const char* device = devices; *device; device += strlen(device) + 1) {
    if (same_word(name, stem, device)) return 1;
  }
  if (stem == 4 && (same_word(name, 3, "com") || same_word(name, 3, "lpt"))) {
    unsigned char digit = (unsigned char)name[3];
    if (digit >= '0' && digit <= '9') return 1;
  }
  /* COM¹ to COM³ and LPT¹ to LPT³: superscript digits, two bytes in UTF-8 */
  if (stem == 5 && (same_word(name, 3, "com") || same_word(name, 3, "lpt")) &&
      (unsigned char)name[3] == 0xC2) {
    unsigned char digit = (unsigned char)name[4];
    if (digit == 0xB9 || digit == 0xB2 || digit == 0xB3) return 1;
  }
  return 0;
}

/* The name's length in UTF-16 units when it is UTF-8, else its length in bytes (an ANSI code
 * page never gives more units than bytes). */
static size_t wide_length(const char* name) {
  size_t bytes = strlen(name);
  if (!is_valid_utf8(name, bytes)) return bytes;
  size_t units = 0;
  for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
    /* Continuation bytes count nothing; a four-byte sequence counts two, as it becomes a surrogate
       pair. */
    if ((*p & 0xC0) != 0x80) units += (*p & 0xF8) == 0xF0 ? 2 : 1;
  }
  return units;
}

int archive_name_fault(const char* name) {
  size_t length = strlen(name);
  /* Comes first because the test of the last character below needs a length of at least 1. */
  if (length == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return ARCHIVE_NAME_EMPTY;
  for (const unsigned char* p = (const unsigned char*)name; *p; ++p) {
    if (*p < 32 || *p == 127 || strchr("/\\:<>\"|?*", *p)) return ARCHIVE_NAME_CHARACTER;
  }
  if (name[length - 1] == '.' || name[length - 1] == ' ') return ARCHIVE_NAME_END;
  if (length >= 5 && same_word(name + length - 5, 5, ".part")) return ARCHIVE_NAME_PART;
  if (is_device_name(name)) return ARCHIVE_NAME_DEVICE;
  return wide_length(name) > ARCHIVE_NAME_LIMIT ? ARCHIVE_NAME_LONG : ARCHIVE_NAME_SAFE;
}

/* Returns 1 with an entry, 0 when none remain and -1 on bad data. `bad_name` tells the failures
   apart: it is set when the name is refused and null when the data is cut short. The reader does
   not move on after a failure. */
int archive_next(archive_reader_t* reader, archive_entry_t* entry) {
  reader->bad_name = NULL;
  if (reader->remaining == 0) return 0;
  const unsigned char* start = reader->data + reader->offset;
  size_t left = reader->size - reader->offset;
  const unsigned char* end = (const unsigned char*)memchr(start, 0, left);
  if (!end) return -1;
  size_t name_size = (size_t)(end - start) + 1;
  /* This test and the one on the contents subtract from what is left instead of adding to the
     offset, so a huge size field cannot overflow the sum. */
  if (left - name_size < 12) return -1;
  const unsigned char* fields = start + name_size;
  entry->file_time = (unsigned long long)read_u32(fields) | (unsigned long long)read_u32(fields + 4)
                                                                << 32;
  /* A time outside the accepted range is replaced, not treated as an error. */
  if (entry->file_time < ARCHIVE_SUBSTITUTE_TIME || entry->file_time > ARCHIVE_LATEST_TIME) {
    entry->file_time = ARCHIVE_SUBSTITUTE_TIME;
  }
  entry->size = read_u32(fields + 8);
  if (left - name_size - 12 < entry->size) return -1;
  entry->contents = fields + 12;
  entry->name = (const char*)start;
  /* One leading backslash is dropped before the check, so "\a.jar" becomes "a.jar"; a second one
     would be refused. The offset below still counts from `start`. */
  if (entry->name[0] == '\\') ++entry->name;
  if (archive_name_fault(entry->name)) {
    reader->bad_name = entry->name;
    return -1;
  }
  reader->offset += name_size + 12 + entry->size;
  --reader->remaining;
  return 1;
}

static int compare_folded(const void* a, const void* b) {
  const char* x = *(const char* const*)a;
  const char* y = *(const char* const*)b;
  while (*x && lower_ascii(*x) == lower_ascii(*y)) ++x, ++y;
  /* Compared as unsigned bytes, so the order does not depend on whether char is signed. */
  int difference = (unsigned char)lower_ascii(*x) - (unsigned char)lower_ascii(*y);
  if (difference) return difference;
  /* qsort promises no order for equal elements, so the address in the archive decides. */
  return x < y ? -1 : x > y; /* equal names keep their archive order */
}

int archive_check(const unsigned char* data, size_t size, const char** bad_name) {
  *bad_name = NULL;
  archive_reader_t reader;
  if (!archive_open(&reader, data, size)) return 0;
  archive_entry_t entry;
  int result;
  size_t count = 0;
  while ((result = archive_next(&reader, &entry)) == 1) ++count;
  if (result < 0) {
    *bad_name = reader.bad_name;
    return 0;
  }
  if (count < 2) return 1;
  const char** names = (const char**)malloc(count * sizeof *names);
  /* Running out of memory also gives 0 with a null `bad_name`, just as cut-off data does. */
  if (!names) return 0;
  /* Starts again from the first entry; the same data gives the same entries, so `names` is filled
     exactly. */
  archive_open(&reader, data, size);
  for (size_t i = 0; archive_next(&reader, &entry) == 1; ++i) names[i] = entry.name;
  qsort(names, count, sizeof *names, compare_folded);
  int ok = 1;
  for (size_t i = 1; i < count && ok; ++i) {
    const char *x = names[i - 1], *y = names[i];
    while (*x && lower_ascii(*x) == lower_ascii(*y)) ++x, ++y;
    /* Sorting has made equal names neighbours. "A.jar" and "a.jar" collide here, and the one later
       in the archive is reported. */
    if (!*x && !*y) {
      ok = 0;
      *bad_name = names[i];
    }
  }
  free(names);
  return ok;
}
