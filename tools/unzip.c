/* The installation's archive extractor: prints members of a ZIP archive (a JAR) to standard
 * output, as Info-ZIP's "unzip -p" does and with its exit codes, for the one way the generator
 * uses it:
 *
 *   unzip.exe -o -p archive [member ...]
 *
 * The file name part of archive and each member are wildcard patterns, read by unzip's rules:
 * "*" matches any run of characters ("/" included), "?" any one character, "[...]" one character
 * of a set ("[!...]" or "[^...]" one outside it, "a-z" a range), and in a member pattern "\"
 * takes the next character as it is. An archive pattern that matches no file is taken as a plain
 * name. Stored and deflated members are read, from archives with a prefix (a launch script) or
 * with ZIP64 records too. Messages go to standard error. */
#include <errno.h>
#include <inttypes.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "host.h"

/* Exit codes, as unzip gives them. */
enum {
  kOk = 0,
  kWarning = 1,    /* went on and finished: bytes before the archive, an empty archive */
  kError = 2,      /* a member's data is damaged (bad CRC, invalid compressed data) */
  kBadArchive = 3, /* the archive's directory is damaged */
  kNoMemory = 4,
  kNoArchive = 9, /* no such file, or not an archive */
  kUsage = 10,
  kNotFound = 11,    /* a member pattern matched nothing */
  kWriteFailed = 50, /* standard output could not be written */
  kEndOfFile = 51,   /* the archive ends inside a member */
  kUnsupported = 81, /* an encrypted member or an unsupported compression method */
};

static int worse(int a, int b) {
  return a > b ? a : b;
}

/* ---- Wildcards ---- */

/* Whether text matches pattern. escapes: a backslash takes the next pattern character as it is
 * (member patterns); otherwise a backslash is an ordinary character (file names, where it can
 * be a folder separator). */
static int wildcard_match(const char* pattern, const char* text, int escapes) {
  for (;;) {
    char p = *pattern++;
    switch (p) {
      case '\0':
        return *text == '\0';
      case '*':
        while (*pattern == '*') ++pattern;
        if (*pattern == '\0') return 1;
        for (const char* rest = text;; ++rest) {
          if (wildcard_match(pattern, rest, escapes)) return 1;
          if (*rest == '\0') return 0;
        }
      case '?':
        if (*text++ == '\0') return 0;
        break;
      case '[': {
        /* A set without its closing bracket matches nothing. */
        const char* end = pattern;
        if (*end == '!' || *end == '^') ++end;
        for (; *end != '\0' && *end != ']'; ++end) {
          if (escapes && *end == '\\' && end[1] != '\0') ++end;
        }
        if (*end != ']') return 0;
        if (*text == '\0') return 0;
        unsigned char c = (unsigned char)*text++;
        int negate = *pattern == '!' || *pattern == '^';
        if (negate) ++pattern;
        int found = 0;
        while (pattern < end) {
          unsigned char low = (unsigned char)*pattern++;
          if (escapes && low == '\\' && pattern < end) low = (unsigned char)*pattern++;
          unsigned char high = low;
          if (*pattern == '-' && pattern + 1 < end) {
            high = (unsigned char)pattern[1];
            pattern += 2;
            if (escapes && high == '\\' && pattern < end) high = (unsigned char)*pattern++;
          }
          if (c >= low && c <= high) found = 1;
        }
        pattern = end + 1;
        if (found == negate) return 0;
        break;
      }
      case '\\':
        if (escapes && *pattern != '\0') p = *pattern++;
        /* fall through */
      default:
        if (*text++ != p) return 0;
        break;
    }
  }
}

static int has_wildcards(const char* name) {
  return strpbrk(name, "*?[") != NULL;
}

/* ---- Reading the archive ---- */

static uint16_t get16(const unsigned char* p) {
  return (uint16_t)(p[0] | p[1] << 8);
}

static uint32_t get32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint64_t get64(const unsigned char* p) {
  return (uint64_t)get32(p) | (uint64_t)get32(p + 4) << 32;
}

typedef struct {
  FILE* file;
  const char* path;
  uint64_t size;
} Archive;

/* Reads exactly count bytes at offset; 0 on success. */
static int read_at(Archive* archive, uint64_t offset, void* buffer, size_t count) {
  if (offset > archive->size || count > archive->size - offset) return -1;
  if (host_seek(archive->file, offset) != 0) return -1;
  return fread(buffer, 1, count, archive->file) == count ? 0 : -1;
}

/* Where the central directory lies, once the archive's own offsets are corrected for bytes
 * placed before it. */
typedef struct {
  uint64_t entries;
  uint64_t offset; /* in the file, prefix included */
  uint64_t size;
  uint64_t prefix; /* bytes before the archive proper */
} Directory;

enum { kEndRecord = 22, kZip64Locator = 20, kZip64EndRecord = 56, kMaxComment = 0xFFFF };

/* Finds the end of central directory record and, when there is one, the ZIP64 record.
 * Returns kOk or an exit code, with the message printed. */
static int find_directory(Archive* archive, Directory* dir) {
  uint64_t tail =
      archive->size < kEndRecord + kMaxComment ? archive->size : kEndRecord + kMaxComment;
  unsigned char* buffer = malloc(tail > 0 ? tail : 1);
  if (buffer == NULL) return kNoMemory;
  uint64_t base = archive->size - tail;
  if (read_at(archive, base, buffer, tail) != 0) {
    free(buffer);
    fprintf(stderr, "unzip:  cannot read %s: %s\n", archive->path, strerror(errno));
    return kNoArchive;
  }
  int64_t found = -1;
  for (int64_t at = (int64_t)tail - kEndRecord; at >= 0; --at) {
    const unsigned char* p = buffer + at;
    if (get32(p) == 0x06054b50 && (uint64_t)at + kEndRecord + get16(p + 20) <= tail) {
      found = at;
      break;
    }
  }
  if (found < 0) {
    free(buffer);
    fprintf(stderr,
            "End-of-central-directory signature not found.  Either this file is not\n"
            "a zipfile, or it constitutes one disk of a multi-part archive.\n"
            "unzip:  cannot find zipfile directory in %s.\n",
            archive->path);
    return kNoArchive;
  }
  const unsigned char* end = buffer + found;
  uint64_t end_at = base + (uint64_t)found;
  dir->entries = get16(end + 10);
  dir->size = get32(end + 12);
  uint64_t stated_offset = get32(end + 16);
  free(buffer);
  /* The directory ends where the next record begins: the ZIP64 record when there is one. */
  uint64_t directory_end = end_at;

  unsigned char locator[kZip64Locator];
  if (end_at >= kZip64Locator &&
      read_at(archive, end_at - kZip64Locator, locator, kZip64Locator) == 0 &&
      get32(locator) == 0x07064b50) {
    unsigned char record[kZip64EndRecord];
    uint64_t stated_record = get64(locator + 8);
    /* The record lies right before its locator, unless it carries extensible data; then the
     * locator's offset finds it, corrected by the prefix. */
    uint64_t record_at = end_at - kZip64Locator - kZip64EndRecord;
    if (end_at < kZip64Locator + kZip64EndRecord ||
        read_at(archive, record_at, record, sizeof record) != 0 || get32(record) != 0x06064b50) {
      record_at = stated_record;
      if (read_at(archive, record_at, record, sizeof record) != 0 || get32(record) != 0x06064b50) {
        fprintf(stderr, "error [%s]:  the ZIP64 end of central directory record is missing\n",
                archive->path);
        return kBadArchive;
      }
    }
    dir->entries = get64(record + 32);
    dir->size = get64(record + 40);
    stated_offset = get64(record + 48);
    directory_end = record_at;
  }

  if (stated_offset > directory_end || dir->size > directory_end - stated_offset) {
    fprintf(stderr, "error [%s]:  the central directory lies outside the file\n", archive->path);
    return kBadArchive;
  }
  dir->prefix = directory_end - dir->size - stated_offset;
  dir->offset = stated_offset + dir->prefix;
  return kOk;
}

/* One member, as the central directory describes it. */
typedef struct {
  char* name;
  uint16_t flags;
  uint16_t method;
  uint32_t crc;
  uint64_t compressed;
  uint64_t uncompressed;
  uint64_t header; /* offset of the local header, prefix included */
} Member;

/* Takes the 64-bit values that the ZIP64 extra field holds in place of saturated ones. */
static void apply_zip64(Member* member, const unsigned char* extra, size_t length,
                        uint32_t stated_header) {
  size_t at = 0;
  while (at + 4 <= length) {
    uint16_t id = get16(extra + at);
    uint16_t size = get16(extra + at + 2);
    const unsigned char* field = extra + at + 4;
    if (at + 4 + size > length) return;
    if (id == 0x0001) {
      size_t used = 0;
      if (member->uncompressed == 0xFFFFFFFF && used + 8 <= size) {
        member->uncompressed = get64(field + used);
        used += 8;
      }
      if (member->compressed == 0xFFFFFFFF && used + 8 <= size) {
        member->compressed = get64(field + used);
        used += 8;
      }
      if (stated_header == 0xFFFFFFFF && used + 8 <= size) member->header = get64(field + used);
      return;
    }
    at += 4 + (size_t)size;
  }
}

/* Writes bytes to standard output; 0 on success. */
static int put(const unsigned char* data, size_t count) {
  return fwrite(data, 1, count, stdout) == count ? 0 : -1;
}

enum { kChunk = 1 << 16 };

/* One inflate call into out (kChunk bytes): prints what it produced and counts it into crc and
 * written; sets ended at the end of the stream. kOk, kWriteFailed, or kError for damaged data. */
static int inflate_chunk(z_stream* stream, int flush, unsigned char* out, uLong* crc,
                         uint64_t* written, int* ended) {
  stream->next_out = out;
  stream->avail_out = kChunk;
  int status = inflate(stream, flush);
  size_t produced = kChunk - stream->avail_out;
  *crc = crc32(*crc, out, (uInt)produced);
  *written += produced;
  if (put(out, produced) != 0) return kWriteFailed;
  if (status == Z_STREAM_END) {
    *ended = 1;
  } else if ((status != Z_OK && status != Z_BUF_ERROR) ||
             (produced == 0 && (status == Z_BUF_ERROR || flush == Z_FINISH))) {
    return kError;
  }
  return kOk;
}

/* Prints one member's data. Returns kOk or an exit code, with the message printed. */
static int print_member(Archive* archive, const Directory* dir, const Member* member) {
  if (member->flags & 1) {
    fprintf(stderr, "   skipping: %-22s  encrypted (not supported)\n", member->name);
    return kUnsupported;
  }
  if (member->method != 0 && member->method != 8) {
    fprintf(stderr, "   skipping: %-22s  unsupported compression method %u\n", member->name,
            member->method);
    return kUnsupported;
  }
  unsigned char local[30];
  uint64_t header = member->header + dir->prefix;
  if (header < member->header || read_at(archive, header, local, sizeof local) != 0 ||
      get32(local) != 0x04034b50) {
    fprintf(stderr, "file #%s:  bad zipfile offset (local header sig)\n", member->name);
    return kError;
  }
  uint64_t data = header + sizeof local + get16(local + 26) + get16(local + 28);
  if (data > archive->size || member->compressed > archive->size - data) {
    fprintf(stderr, "error [%s]:  %s ends beyond the end of the file\n", archive->path,
            member->name);
    return kEndOfFile;
  }
  if (host_seek(archive->file, data) != 0) return kEndOfFile;

  unsigned char* in = malloc(kChunk);
  unsigned char* out = malloc(kChunk);
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  int result = kOk;
  int inflating = 0;
  if (in == NULL || out == NULL) {
    result = kNoMemory;
    goto done;
  }
  if (member->method == 8) {
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
      result = kNoMemory;
      goto done;
    }
    inflating = 1;
  }

  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t written = 0;
  uint64_t left = member->compressed;
  int ended = member->method == 0;
  while (left > 0) {
    size_t want = left < kChunk ? (size_t)left : kChunk;
    if (fread(in, 1, want, archive->file) != want) {
      fprintf(stderr, "error [%s]:  unexpected end of file in %s\n", archive->path, member->name);
      result = kEndOfFile;
      goto done;
    }
    left -= want;
    if (member->method == 0) {
      crc = crc32(crc, in, (uInt)want);
      written += want;
      if (put(in, want) != 0) {
        result = kWriteFailed;
        goto done;
      }
      continue;
    }
    stream.next_in = in;
    stream.avail_in = (uInt)want;
    while (stream.avail_in > 0 && !ended) {
      result = inflate_chunk(&stream, Z_NO_FLUSH, out, &crc, &written, &ended);
      if (result != kOk) goto done;
    }
    if (ended) break;
  }
  /* Input may run out with output still held back. */
  while (!ended && member->method == 8) {
    result = inflate_chunk(&stream, Z_FINISH, out, &crc, &written, &ended);
    if (result != kOk) goto done;
  }
  if (crc != member->crc || written != member->uncompressed) {
    fprintf(stderr, "%s  bad CRC %08" PRIx32 "  (should be %08" PRIx32 ")\n", member->name,
            (uint32_t)crc, member->crc);
    result = kError;
  }

done:
  /* A damaged stream ends before its end; a wrong CRC was named above. */
  if (result == kError && !ended) {
    fprintf(stderr, "  error:  invalid compressed data to inflate %s\n", member->name);
  }
  if (inflating) inflateEnd(&stream);
  free(in);
  free(out);
  if (result == kWriteFailed)
    fprintf(stderr, "unzip:  cannot write the output: %s\n", strerror(errno));
  return result;
}

/* Prints every member that one of the patterns matches, in the archive's order. matched[i] is set
 * for each pattern that matched a member. */
static int print_members(Archive* archive, char** patterns, int pattern_count, int* matched) {
  Directory dir;
  int result = find_directory(archive, &dir);
  if (result != kOk) return result;
  if (dir.prefix > 0) {
    fprintf(stderr,
            "warning [%s]:  %" PRIu64
            " extra bytes at beginning or within zipfile\n"
            "  (attempting to process anyway)\n",
            archive->path, dir.prefix);
    result = kWarning;
  }
  if (dir.entries == 0) {
    fprintf(stderr, "warning [%s]:  zipfile is empty\n", archive->path);
    return worse(result, kWarning);
  }

  uint64_t at = dir.offset;
  uint64_t directory_end = dir.offset + dir.size;
  unsigned char fixed[46];
  char* name = malloc(0xFFFF + 1);
  unsigned char* extra = malloc(0xFFFF);
  if (name == NULL || extra == NULL) {
    free(name);
    free(extra);
    return kNoMemory;
  }
  for (uint64_t index = 0; index < dir.entries; ++index) {
    if (at + sizeof fixed > directory_end || read_at(archive, at, fixed, sizeof fixed) != 0 ||
        get32(fixed) != 0x02014b50) {
      fprintf(stderr,
              "error [%s]:  expected central file header signature not found (file #%" PRIu64
              ").\n",
              archive->path, index + 1);
      result = worse(result, kBadArchive);
      break;
    }
    uint16_t name_length = get16(fixed + 28);
    uint16_t extra_length = get16(fixed + 30);
    uint16_t comment_length = get16(fixed + 32);
    uint64_t next = at + sizeof fixed + name_length + extra_length + comment_length;
    if (next > directory_end || fread(name, 1, name_length, archive->file) != name_length ||
        fread(extra, 1, extra_length, archive->file) != extra_length) {
      fprintf(stderr, "error [%s]:  the central directory is cut short (file #%" PRIu64 ").\n",
              archive->path, index + 1);
      result = worse(result, kBadArchive);
      break;
    }
    name[name_length] = '\0';
    at = next;

    int wanted = pattern_count == 0;
    for (int i = 0; i < pattern_count; ++i) {
      if (wildcard_match(patterns[i], name, 1)) {
        matched[i] = 1;
        wanted = 1;
      }
    }
    /* A folder entry holds no data; its name may still match. */
    if (!wanted || (name_length > 0 && name[name_length - 1] == '/')) continue;

    Member member = {name,
                     get16(fixed + 8),
                     get16(fixed + 10),
                     get32(fixed + 16),
                     get32(fixed + 20),
                     get32(fixed + 24),
                     get32(fixed + 42)};
    apply_zip64(&member, extra, extra_length, get32(fixed + 42));
    int printed = print_member(archive, &dir, &member);
    result = worse(result, printed);
    if (printed == kWriteFailed || printed == kNoMemory) break;
  }
  free(name);
  free(extra);
  return result;
}

/* ---- The command ---- */

typedef struct {
  const char* pattern;
  char** names;
  size_t count;
  size_t capacity;
  int failed;
} FolderMatches;

static void collect_match(const char* name, void* context) {
  FolderMatches* matches = context;
  if (matches->failed || !wildcard_match(matches->pattern, name, 0)) return;
  if (matches->count == matches->capacity) {
    size_t capacity = matches->capacity == 0 ? 4 : matches->capacity * 2;
    char** names = realloc(matches->names, capacity * sizeof *names);
    if (names == NULL) {
      matches->failed = 1;
      return;
    }
    matches->names = names;
    matches->capacity = capacity;
  }
  size_t length = strlen(name);
  char* copy = malloc(length + 1);
  if (copy == NULL) {
    matches->failed = 1;
    return;
  }
  memcpy(copy, name, length + 1);
  matches->names[matches->count++] = copy;
}

static int compare_names(const void* a, const void* b) {
  return strcmp(*(char* const*)a, *(char* const*)b);
}

static int extract_from(const char* path, char** patterns, int pattern_count, int* matched) {
  Archive archive = {host_open_read(path), path, 0};
  if (archive.file == NULL) {
    fprintf(stderr, "unzip:  cannot find or open %s.\n", path);
    return kNoArchive;
  }
  int64_t size = host_file_size(archive.file);
  int result;
  if (size < 0) {
    fprintf(stderr, "unzip:  cannot read %s: %s\n", path, strerror(errno));
    result = kNoArchive;
  } else {
    archive.size = (uint64_t)size;
    result = print_members(&archive, patterns, pattern_count, matched);
  }
  fclose(archive.file);
  return result;
}

static int usage(void) {
  fputs(
      "usage: unzip.exe -o -p archive [member ...]\n"
      "Prints the members of a ZIP archive that the member patterns match to standard output.\n",
      stderr);
  return kUsage;
}

int tool_main(int argc, char** argv) {
  int pipe_mode = 0;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0'; ++arg) {
    for (const char* option = argv[arg] + 1; *option != '\0'; ++option) {
      if (*option == 'p') {
        pipe_mode = 1;
      } else if (*option != 'o') {
        fprintf(stderr, "unzip.exe: unknown option -%c\n", *option);
        return usage();
      }
    }
  }
  if (!pipe_mode || arg >= argc) return usage();
  const char* archive_spec = argv[arg++];
  char** patterns = argv + arg;
  int pattern_count = argc - arg;
  int* matched = calloc((size_t)pattern_count + 1, sizeof *matched);
  if (matched == NULL) return kNoMemory;
  host_binary_stdout();

  /* The folder part is a plain name; the file name part is a pattern, taken as a plain name when
   * it matches no file. */
  size_t name_start = host_name_start(archive_spec);
  const char* name_pattern = archive_spec + name_start;
  FolderMatches matches = {name_pattern, NULL, 0, 0, 0};
  if (has_wildcards(name_pattern)) {
    char* folder = malloc(name_start + 1);
    if (folder == NULL) return kNoMemory;
    memcpy(folder, archive_spec, name_start);
    folder[name_start] = '\0';
    host_list_folder(folder, collect_match, &matches);
    free(folder);
    if (matches.failed) return kNoMemory;
    qsort(matches.names, matches.count, sizeof *matches.names, compare_names);
  }

  int result = kOk;
  if (matches.count == 0) {
    result = extract_from(archive_spec, patterns, pattern_count, matched);
  } else {
    for (size_t i = 0; i < matches.count; ++i) {
      size_t length = strlen(matches.names[i]);
      char* path = malloc(name_start + length + 1);
      if (path == NULL) return kNoMemory;
      memcpy(path, archive_spec, name_start);
      memcpy(path + name_start, matches.names[i], length + 1);
      result = worse(result, extract_from(path, patterns, pattern_count, matched));
      free(path);
      free(matches.names[i]);
    }
  }
  free(matches.names);

  if (result < kNoArchive) {
    for (int i = 0; i < pattern_count; ++i) {
      if (!matched[i]) {
        fprintf(stderr, "caution: filename not matched:  %s\n", patterns[i]);
        result = worse(result, kNotFound);
      }
    }
  }
  free(matched);
  if (fflush(stdout) != 0) result = worse(result, kWriteFailed);
  return result;
}
