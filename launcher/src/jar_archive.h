/* Reads the archive of embedded JAR files (raw-data resource 1): an unsigned 32-bit entry count,
 * then per entry a zero-terminated name, an 8-byte FILETIME (low word first), an unsigned 32-bit
 * size and the contents; all integers little-endian. */
#ifndef OSTREL_LAUNCHER_JAR_ARCHIVE_H
#define OSTREL_LAUNCHER_JAR_ARCHIVE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  const char* name;             /* the file name, the leading backslash of folder scans removed */
  unsigned long long file_time; /* 100 ns ticks since 1601-01-01 UTC */
  unsigned long size;
  const unsigned char* contents;
} archive_entry_t;

typedef struct {
  const unsigned char* data;
  size_t size;
  size_t offset;
  unsigned long remaining;
} archive_reader_t;

/// Starts reading `size` bytes; returns 0 when they cannot hold the entry count.
int archive_open(archive_reader_t* reader, const unsigned char* data, size_t size);

/// The next entry: 1 when one was read, 0 after the last, -1 when the archive is damaged (an
/// entry runs past the end) or names a file unsafely (empty, ".", "..", or holding a slash,
/// backslash or colon), so that no entry can be written outside the extraction folder.
int archive_next(archive_reader_t* reader, archive_entry_t* entry);

#ifdef __cplusplus
}
#endif

#endif
