/*
 * Turns a block of bytes in memory into a checked view of a packed runtime and then walks its
 * files without copying anything. Opening goes over the whole table once and adds up the sizes;
 * the walk afterwards repeats the same pointer steps with no checks, so it may only follow a
 * successful open. Paths and streams handed out point into the caller's bytes, which must outlive
 * the pack and its cursors.
 */
#include "runtime_pack.h"

#include <stdlib.h>
#include <string.h>

#include "jar_archive.h"
#include "text.h"

/* Bytes of a table entry besides its path and the path's zero. */
enum { kPackEntryFields = 2 + 3 * 8 };

/* The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. */
unsigned long long runtime_pack_u64(const unsigned char* p) {
  return (unsigned long long)read_u32(p) | (unsigned long long)read_u32(p + 4) << 32;
}

static unsigned pack_read_u16(const unsigned char* p) {
  return (unsigned)p[0] | (unsigned)p[1] << 8;
}

int runtime_path_fault(const char* path) {
  size_t length = strlen(path);
  /* The length limit also keeps each part, with its zero, inside the buffer below. */
  if (length == 0 || length > RUNTIME_PACK_PATH_LIMIT) return ARCHIVE_NAME_EMPTY;
  char part[RUNTIME_PACK_PATH_LIMIT + 1];
  for (const char* p = path;;) {
    const char* slash = strchr(p, '/');
    size_t part_length = slash ? (size_t)(slash - p) : strlen(p);
    memcpy(part, p, part_length);
    part[part_length] = 0;
    int fault = archive_name_fault(part);
    if (fault != ARCHIVE_NAME_SAFE) return fault;
    if (!slash) return ARCHIVE_NAME_SAFE;
    /* After a trailing slash this points at the final zero, so "lib/" gets one more round with an
       empty part. */
    p = slash + 1;
  }
}

static int pack_lower_ascii(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

static int pack_compare_folded(const void* a, const void* b) {
  const unsigned char* x = *(const unsigned char* const*)a;
  const unsigned char* y = *(const unsigned char* const*)b;
  while (*x && pack_lower_ascii(*x) == pack_lower_ascii(*y)) ++x, ++y;
  /* The loop stops at the first difference or at the end of x, so "bin/Java" and "bin/java" give 0
     and a prefix sorts first. */
  return pack_lower_ascii(*x) - pack_lower_ascii(*y);
}

int runtime_pack_open(runtime_pack_t* pack, const unsigned char* data, size_t size,
                      const char** bad_path) {
  *bad_path = NULL;
  memset(pack, 0, sizeof *pack);
  if (size < RUNTIME_PACK_HEADER_SIZE || memcmp(data, RUNTIME_PACK_MAGIC, 8) != 0 ||
      read_u32(data + 8) != RUNTIME_PACK_VERSION || read_u32(data + 20) != 0) {
    return RUNTIME_PACK_DAMAGED;
  }
  pack->flags = read_u32(data + 12);
  pack->count = read_u32(data + 16);
  pack->total = runtime_pack_u64(data + 24);
  pack->hash = runtime_pack_u64(data + 32);
  pack->table = data + RUNTIME_PACK_HEADER_SIZE;
  /* Every entry takes at least its fields and a one-byte path: a count the data cannot hold is
   * refused before anything is allocated for it. */
  size_t left = size - RUNTIME_PACK_HEADER_SIZE;
  /* The smallest entry is 26 + 2 = 28 bytes, so 100 bytes after the header allow a count of 3 at
     most. */
  if (pack->count > left / (kPackEntryFields + 2)) return RUNTIME_PACK_DAMAGED;
  /* An empty pack still asks for one element, because malloc(0) may return null, which would look
     like a failure. */
  const char** paths = (const char**)malloc((pack->count ? pack->count : 1) * sizeof *paths);
  if (!paths) return RUNTIME_PACK_DAMAGED;
  const unsigned char* at = pack->table;
  unsigned long long packed = 0, total = 0;
  int fault = RUNTIME_PACK_OK;
  for (unsigned long i = 0; i < pack->count && !fault; ++i) {
    left = size - (size_t)(at - data);
    /* With under two bytes left the length counts as 0, and the next test then fails before it
       reads the entry. */
    unsigned length = left >= 2 ? pack_read_u16(at) : 0;
    if (left < (size_t)kPackEntryFields + length + 1 || at[2 + length] != 0 ||
        memchr(at + 2, 0, length)) {
      fault = RUNTIME_PACK_DAMAGED;
      break;
    }
    const char* path = (const char*)at + 2;
    paths[i] = path;
    if (runtime_path_fault(path) != ARCHIVE_NAME_SAFE) {
      *bad_path = path;
      fault = RUNTIME_PACK_BAD_PATH;
      break;
    }
    const unsigned char* fields = at + 2 + length + 1;
    unsigned long long file_size = runtime_pack_u64(fields);
    unsigned long long file_packed = runtime_pack_u64(fields + 8);
    /* Each packed size is held against the data size before it is added, and the last test keeps
       the total from wrapping past 64 bits. */
    if (file_packed > size || packed + file_packed > size || file_size > ~0ULL - total) {
      fault = RUNTIME_PACK_DAMAGED;
      break;
    }
    packed += file_packed;
    total += file_size;
    at = fields + 24;
  }
  if (!fault) {
    pack->streams = at;
    pack->streams_size = size - (size_t)(at - data);
    /* The streams must fill the rest exactly, so surplus bytes at the end are refused too. */
    if (packed != pack->streams_size || total != pack->total) fault = RUNTIME_PACK_DAMAGED;
  }
  if (!fault && pack->count > 1) {
    /* Sorting puts equal paths side by side, so comparing neighbours finds each repeat. */
    qsort(paths, pack->count, sizeof *paths, pack_compare_folded);
    for (unsigned long i = 1; i < pack->count && !fault; ++i) {
      if (pack_compare_folded(&paths[i - 1], &paths[i]) == 0) {
        *bad_path = paths[i];
        fault = RUNTIME_PACK_TWICE;
      }
    }
  }
  free(paths);
  return fault;
}

void runtime_pack_start(runtime_pack_cursor_t* cursor, const runtime_pack_t* pack) {
  cursor->pack = pack;
  cursor->entry = pack->table;
  cursor->stream = pack->streams;
  cursor->left = pack->count;
}

int runtime_pack_next(runtime_pack_cursor_t* cursor, runtime_pack_file_t* file) {
  if (!cursor->left) return 0;
  --cursor->left;
  const unsigned char* at = cursor->entry;
  file->path_length = pack_read_u16(at);
  file->path = (const char*)at + 2;
  const unsigned char* fields = at + 2 + file->path_length + 1;
  file->size = runtime_pack_u64(fields);
  file->packed_size = runtime_pack_u64(fields + 8);
  file->file_time = runtime_pack_u64(fields + 16);
  file->stream = cursor->stream;
  cursor->entry = fields + 24;
  /* Streams have no offsets of their own: after packed sizes 10 and 5, the third starts at byte
     15. */
  cursor->stream += file->packed_size;
  return 1;
}
