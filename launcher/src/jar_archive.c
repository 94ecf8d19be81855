#include "jar_archive.h"

#include <string.h>

static unsigned long read_u32(const unsigned char* p) {
  return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 |
         (unsigned long)p[3] << 24;
}

int archive_open(archive_reader_t* reader, const unsigned char* data, size_t size) {
  memset(reader, 0, sizeof *reader);
  if (size < 4) return 0;
  reader->data = data;
  reader->size = size;
  reader->offset = 4;
  reader->remaining = read_u32(data);
  return 1;
}

static int is_safe_name(const char* name) {
  if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
  return strpbrk(name, "/\\:") == NULL;
}

int archive_next(archive_reader_t* reader, archive_entry_t* entry) {
  if (reader->remaining == 0) return 0;
  const unsigned char* start = reader->data + reader->offset;
  size_t left = reader->size - reader->offset;
  const unsigned char* end = (const unsigned char*)memchr(start, 0, left);
  if (!end) return -1;
  size_t name_size = (size_t)(end - start) + 1;
  if (left - name_size < 12) return -1;
  const unsigned char* fields = start + name_size;
  entry->file_time = (unsigned long long)read_u32(fields) | (unsigned long long)read_u32(fields + 4)
                                                                << 32;
  entry->size = read_u32(fields + 8);
  if (left - name_size - 12 < entry->size) return -1;
  entry->contents = fields + 12;
  entry->name = (const char*)start;
  if (entry->name[0] == '\\') ++entry->name;
  if (!is_safe_name(entry->name)) return -1;
  reader->offset += name_size + 12 + entry->size;
  --reader->remaining;
  return 1;
}
