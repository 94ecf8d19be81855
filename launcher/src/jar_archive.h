/* Reads the archive of embedded JAR files (raw-data resource 1): an unsigned 32-bit entry count,
 * then per entry a zero-terminated name, an 8-byte FILETIME (low word first), an unsigned 32-bit
 * size and the contents; all integers little-endian. */
#ifndef OSTREL_LAUNCHER_JAR_ARCHIVE_H
#define OSTREL_LAUNCHER_JAR_ARCHIVE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The time given to an entry whose own time Windows cannot store or reads as "no change":
 * 1980-01-01 00:00:00 UTC, in 100 ns ticks since 1601-01-01 UTC. */
#define ARCHIVE_SUBSTITUTE_TIME 119600064000000000ULL
/* Entry times from 1980-01-01 up to the end of the year 9999 are kept as they are. */
#define ARCHIVE_LATEST_TIME 2650467743999999999ULL

/* The part the extraction adds to a name while the file is written: "." and eight hexadecimal
 * digits of the process id, then ".part". Names must leave room for it within 255 UTF-16 units. */
#define ARCHIVE_PART_SUFFIX_LENGTH 14
#define ARCHIVE_NAME_LIMIT (255 - ARCHIVE_PART_SUFFIX_LENGTH)

typedef struct {
  const char* name;             /* the file name, the leading backslash of folder scans removed */
  unsigned long long file_time; /* 100 ns ticks since 1601-01-01 UTC, substituted when unusable */
  unsigned long size;
  const unsigned char* contents;
} archive_entry_t;

typedef struct {
  const unsigned char* data;
  size_t size;
  size_t offset;
  unsigned long remaining;
  const char* bad_name; /* after -1: the entry whose name was refused, null when cut short */
} archive_reader_t;

/// Starts reading `size` bytes; returns 0 when they cannot hold the entry count.
int archive_open(archive_reader_t* reader, const unsigned char* data, size_t size);

/// The next entry: 1 when one was read, 0 after the last, -1 when the archive is damaged (an
/// entry runs past the end; `bad_name` is null) or names a file that cannot be written safely on
/// Windows (`bad_name` is that name): see archive_name_is_safe.
int archive_next(archive_reader_t* reader, archive_entry_t* entry);

/* Why a name cannot be extracted as it is written (archive_name_fault). */
enum {
  ARCHIVE_NAME_SAFE,
  ARCHIVE_NAME_EMPTY,     /* empty, "." or ".." */
  ARCHIVE_NAME_CHARACTER, /* "/", "\", ":", a control character or any of <>"|?* */
  ARCHIVE_NAME_END,       /* a trailing dot or blank, which Windows drops */
  ARCHIVE_NAME_PART,      /* ending in ".part", the extraction's own temporary names */
  ARCHIVE_NAME_DEVICE,    /* a device name */
  ARCHIVE_NAME_LONG       /* longer than ARCHIVE_NAME_LIMIT */
};

/// ARCHIVE_NAME_SAFE (0) for a name that lands inside the extraction folder as exactly that file:
/// not empty, "." or "..", no "/", "\", ":", control character or any of <>"|?*, no trailing dot
/// or blank, not a device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, COM and LPT with
/// a superscript 1 to 3, CONIN$, CONOUT$, with or without an extension), not ending in ".part",
/// and at most ARCHIVE_NAME_LIMIT UTF-16 units long (bytes, when the name is not UTF-8); else
/// the first of these rules it breaks. The generator refuses such names at build time with it.
int archive_name_fault(const char* name);

/// True for a name archive_name_fault finds no fault in.
static inline int archive_name_is_safe(const char* name) {
  return archive_name_fault(name) == ARCHIVE_NAME_SAFE;
}

/// Reads the whole archive: 1 when every entry is readable, safely named, and no two names are
/// the same once ASCII letter case is ignored (Windows would make them one file). Otherwise 0,
/// with `*bad_name` the refused (or second of the duplicate) name, or null when the archive is
/// cut short. Takes O(n log n) time for n entries.
int archive_check(const unsigned char* data, size_t size, const char** bad_name);

#ifdef __cplusplus
}
#endif

#endif
