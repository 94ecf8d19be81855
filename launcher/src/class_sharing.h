/* Class-data sharing: the archive of the classes an application loads, which the virtual machine
 * maps on a later start instead of reading, parsing and verifying each class again. How an
 * archive is made depends on the runtime's version; this part decides the options and the names,
 * the operating system layer keeps the files. */
#ifndef OSTREL_LAUNCHER_CLASS_SHARING_H
#define OSTREL_LAUNCHER_CLASS_SHARING_H

#include <stddef.h>

#include "command_line.h"
#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

/// How a runtime makes an application archive.
enum {
  /// None: version 9 and older, or unknown.
  CDS_NONE = 0,
  /// 10 to 12: a start records the classes it loads in a list, and a later process dumps the
  /// archive from it (-Xshare:dump).
  CDS_CLASS_LIST = 1,
  /// 13 to 18: a start writes a dynamic archive at its end (-XX:ArchiveClassesAtExit).
  CDS_AT_EXIT = 2,
  /// 19 and later: the virtual machine makes, checks and remakes its archive itself
  /// (-XX:+AutoCreateSharedArchive).
  CDS_AUTO_CREATE = 3
};

/// What one start does with the archive.
enum {
  /// Maps the archive that is there.
  CDS_USE = 0,
  /// Makes one: the class list (CDS_CLASS_LIST) or the archive (CDS_AT_EXIT) to a name of its
  /// own, which is put in place after the application ends.
  CDS_RECORD = 1,
  /// Dumps the archive from a class list (CDS_CLASS_LIST, the separate process).
  CDS_DUMP = 2
};

/// The first 4 bytes of a usable archive (little-endian): a static archive (10 to 12, dumped
/// from a list) and a dynamic one (13 and later). The virtual machine writes them last.
#define CDS_STATIC_MAGIC 0xf00baba2UL
#define CDS_DYNAMIC_MAGIC 0xf00baba8UL

/// The method for a runtime of `version` ("" when unknown).
int cds_method(const char* version);

/// The option among the `count` options of `options` (UTF-8, each followed by a zero byte) that
/// sets class-data sharing itself (-Xshare:..., -XX:SharedArchiveFile, -XX:ArchiveClassesAtExit,
/// -XX:DumpLoadedClassList, -XX:SharedClassListFile, -XX:[+-]AutoCreateSharedArchive), so that
/// the user's setting wins; null when there is none.
const char* cds_user_setting(const char* options, int count);

/// Appends the options (each followed by a zero byte) for `method` and `step` to `out` and
/// returns their number: `archive` is the archive's name, `work` the class list that CDS_RECORD
/// writes or CDS_DUMP reads, or the name CDS_AT_EXIT writes its archive to. `version` adds
/// -XX:+UseAppCDS for 10, which needs it. A start that records a class list also turns the virtual
/// machine's own output off (-XX:-DisplayVMOutput), where version 11 would name each generated
/// class it leaves out of the list. A rejected archive costs the start nothing: sharing is
/// asked for with -Xshare:auto, never -Xshare:on, and the virtual machine's own class-data
/// messages are kept off standard output (-Xlog:cds*=off), where a rejection would otherwise
/// warn.
int cds_options(int method, int step, const char* version, const char* archive, const char* work,
                text_t* out);

/// An archive's name: 16 lower-case hexadecimal digits of a 64-bit FNV-1a hash of the first
/// part (the launcher's and the runtime's paths), "-", and 16 more of that hash continued over
/// everything else the archive depends on; the names of earlier archives of the same launcher
/// and runtime are known by the first part.
typedef struct {
  unsigned long long first;
  unsigned long long all;
} cds_name_t;

enum { CDS_NAME_LENGTH = 33, CDS_FIRST_PART_LENGTH = 16 };

void cds_name_start(cds_name_t* name);
/// Adds `size` bytes to the first part (and so to the whole); its size goes first, so that
/// two fields never read as one.
void cds_name_add_first(cds_name_t* name, const void* bytes, size_t size);
/// Adds `size` bytes to the second part alone, its size first.
void cds_name_add(cds_name_t* name, const void* bytes, size_t size);
/// Writes the name and a zero byte to `out`.
void cds_name_text(const cds_name_t* name, char out[CDS_NAME_LENGTH + 1]);

/// Whether the files given to the launcher's background process are files of the class-data
/// folder that a launcher makes there: `work` (the class list for CDS_CLASS_LIST, the archive
/// at exit for CDS_AT_EXIT) and `archive` (the final archive; the archive a dump writes when
/// `dump`) must each be `folder` (UTF-16, exactly as the launcher gives it), a backslash and a
/// name of the form <name>.<8 lower-case hexadecimal digits>.classlist or .part for `work`,
/// <name>.jsa or, when `dump`, <name>.<8 digits>.part for `archive`, with one archive's name
/// (CDS_NAME_LENGTH characters, see cds_name_t) for both. Nothing else passes: no other
/// folder, no folder below, no "..", no stream or device name.
int cds_helper_files(const utf16_t* folder, int method, int dump, const utf16_t* work,
                     const utf16_t* archive);

#ifdef __cplusplus
}
#endif

#endif
