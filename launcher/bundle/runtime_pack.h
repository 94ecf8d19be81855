/* Reads the Java runtime a launcher carries (raw-data resource 2): a header, a table of the
 * runtime's files and one zlib stream per file, all integers little-endian.
 *
 *   header (40 bytes): "OSTRELRT", format version (u32, 1), flags (u32: RUNTIME_PACK_FALLBACK),
 *     file count (u32), 0 (u32), total unpacked size (u64), content hash (u64: 64-bit FNV-1a of
 *     every byte after the header)
 *   table, per file: path length (u16, the zero not counted), the path and a zero (UTF-8,
 *     folders separated by "/"), size (u64), packed size (u64), last-write time (u64, 100 ns
 *     ticks since 1601-01-01 UTC)
 *   streams: per file in table order, its packed size of zlib data (RFC 1950) */
#ifndef OSTREL_LAUNCHER_RUNTIME_PACK_H
#define OSTREL_LAUNCHER_RUNTIME_PACK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RUNTIME_PACK_MAGIC "OSTRELRT"
enum {
  RUNTIME_PACK_VERSION = 1,
  RUNTIME_PACK_HEADER_SIZE = 40,
  RUNTIME_PACK_FALLBACK = 1,     /* flag: search as usual when the runtime cannot be unpacked */
  RUNTIME_PACK_PATH_LIMIT = 4096 /* bytes of a path, the zero not counted */
};

typedef struct {
  unsigned long flags;
  unsigned long count;
  unsigned long long total;
  unsigned long long hash;
  const unsigned char* table; /* the first table entry */
  const unsigned char* streams;
  size_t streams_size;
} runtime_pack_t;

typedef struct {
  const char* path; /* zero-terminated, inside the pack */
  size_t path_length;
  unsigned long long size;
  unsigned long long packed_size;
  unsigned long long file_time;
  const unsigned char* stream; /* packed_size bytes */
} runtime_pack_file_t;

typedef struct {
  const runtime_pack_t* pack;
  const unsigned char* entry;
  const unsigned char* stream;
  unsigned long left;
} runtime_pack_cursor_t;

/// Why a pack cannot be used (runtime_pack_open).
enum {
  RUNTIME_PACK_OK,
  RUNTIME_PACK_DAMAGED,  /* not a pack of this format, cut short, or its sizes do not add up */
  RUNTIME_PACK_BAD_PATH, /* a path that cannot be unpacked safely: see runtime_path_fault */
  RUNTIME_PACK_TWICE     /* two paths the same once ASCII letter case is ignored */
};

/// Reads the header and checks the whole table of the `size` bytes at `data`: every entry
/// complete, every path safe (runtime_path_fault), no path named twice (ASCII letter case
/// ignored), the packed sizes adding up to the streams and the sizes to the total. Returns
/// RUNTIME_PACK_OK, or the fault with `*bad_path` the path at fault (null for DAMAGED).
int runtime_pack_open(runtime_pack_t* pack, const unsigned char* data, size_t size,
                      const char** bad_path);

/// Walks the files of a pack that runtime_pack_open accepted: start, then next until it returns 0.
void runtime_pack_start(runtime_pack_cursor_t* cursor, const runtime_pack_t* pack);
int runtime_pack_next(runtime_pack_cursor_t* cursor, runtime_pack_file_t* file);

/// 0 for a relative path whose every folder and file name, between single "/", lands below the
/// folder as exactly that name (archive_name_fault: no "\", ":", "..", device names, trailing
/// dots, ...); else the first fault archive_name_fault finds, or ARCHIVE_NAME_EMPTY for an empty
/// path, an empty part ("a//b", "/a", "a/") or a path longer than RUNTIME_PACK_PATH_LIMIT.
int runtime_path_fault(const char* path);

/// The little-endian 64-bit number at `p`.
unsigned long long runtime_pack_u64(const unsigned char* p);

#ifdef __cplusplus
}
#endif

#endif
