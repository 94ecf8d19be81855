/*
 * Chooses how a runtime of a given version shares class data, writes the matching virtual machine
 * options, and names and recognizes the files involved. cds_method turns the version into a
 * method, which cds_options combines with a step into options. An archive name comes from two
 * running hashes in cds_name_t: start them, add the fields in a fixed order, then write the text.
 * cds_helper_files accepts a pair of paths only when both have that name form and share one name.
 */
#include "class_sharing.h"

#include <string.h>

#include "folder_name.h"
#include "java_version.h"

int cds_method(const char* version) {
  /* A null or malformed version is turned away before any comparison is made. */
  if (!version || !java_version_is_valid(version) || java_version_compare(version, "10") < 0)
    return CDS_NONE;
  if (java_version_compare(version, "13") < 0) return CDS_CLASS_LIST;
  if (java_version_compare(version, "19") < 0) return CDS_AT_EXIT;
  return CDS_AUTO_CREATE;
}

/* Returns a pointer into `options`, not a copy, so it lives only as long as that block. */
const char* cds_user_setting(const char* options, int count) {
  /* Each with what may follow: "=" for a value, ":" for -Xshare's mode, nothing for a flag. */
  static const char* const kSettings[] = {"-Xshare:",
                                          "-XX:SharedArchiveFile=",
                                          "-XX:ArchiveClassesAtExit=",
                                          "-XX:DumpLoadedClassList=",
                                          "-XX:SharedClassListFile=",
                                          "-XX:+AutoCreateSharedArchive",
                                          "-XX:-AutoCreateSharedArchive"};
  for (int i = 0; i < count; ++i, options += strlen(options) + 1) {
    for (size_t k = 0; k < sizeof kSettings / sizeof *kSettings; ++k) {
      /* Only the beginning is compared, so "-Xshare:" finds "-Xshare:off" as well as any other
         mode. */
      if (strncmp(options, kSettings[k], strlen(kSettings[k])) == 0) return options;
    }
  }
  return NULL;
}

/* Appends one option made of `a` and `b`. The second append copies the zero byte of the empty
   literal, which separates the options; the returned 1 lets callers add up their count. */
static int add(text_t* out, const char* a, const char* b) {
  text_append_all(out, a, b, NULL);
  text_append_n(out, "", 1);
  return 1;
}

int cds_options(int method, int step, const char* version, const char* archive, const char* work,
                text_t* out) {
  int count = 0;
  /* Matters only in the class list method, which starts at version 10, so there it means version
     10 alone. */
  int app_cds = version && java_version_compare(version, "11") < 0;
  switch (method) {
    case CDS_CLASS_LIST:
      if (step == CDS_RECORD) {
        /* Version 11 tells standard output of each generated class it leaves out of the list,
         * on the virtual machine's own output, which only this turns off. */
        count += add(out, "-XX:DumpLoadedClassList=", work);
        count += add(out, "-XX:+UnlockDiagnosticVMOptions", "");
        /* Leaves early: a recording start gets exactly these three options, without -Xshare, an
           archive name or the -Xlog option below. */
        return count + add(out, "-XX:-DisplayVMOutput", "");
      }
      count += add(out, step == CDS_DUMP ? "-Xshare:dump" : "-Xshare:auto", "");
      if (app_cds) count += add(out, "-XX:+UseAppCDS", "");
      if (step == CDS_DUMP) count += add(out, "-XX:SharedClassListFile=", work);
      count += add(out, "-XX:SharedArchiveFile=", archive);
      break;
    case CDS_AT_EXIT:
      count += add(out, "-Xshare:auto", "");
      /* Recording writes to `work`, so an archive already at `archive` is not the target of the
         running application. */
      count += step == CDS_RECORD ? add(out, "-XX:ArchiveClassesAtExit=", work)
                                  : add(out, "-XX:SharedArchiveFile=", archive);
      break;
    case CDS_AUTO_CREATE:
      count += add(out, "-Xshare:auto", "");
      count += add(out, "-XX:+AutoCreateSharedArchive", "");
      count += add(out, "-XX:SharedArchiveFile=", archive);
      break;
    default:
      return 0;
  }
  /* A dump goes without this option. For version 10, CDS_USE gives four options: -Xshare:auto,
     -XX:+UseAppCDS, the archive and this one. */
  if (step != CDS_DUMP) count += add(out, "-Xlog:cds*=off", "");
  return count;
}

void cds_name_start(cds_name_t* name) {
  name->first = name->all = FOLDER_HASH_START;
}

/* Hashes the size as eight bytes, lowest first, then the bytes, so "ab","c" and "a","bc" give
   different input. The size is widened before the shift, since shifting a 32-bit size_t by 32 or
   more is undefined. */
static unsigned long long hash_field(unsigned long long hash, const void* bytes, size_t size) {
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = (unsigned char)((unsigned long long)size >> (8 * i));
  return folder_hash(folder_hash(hash, length, sizeof length), bytes, size);
}

void cds_name_add_first(cds_name_t* name, const void* bytes, size_t size) {
  name->first = hash_field(name->first, bytes, size);
  name->all = hash_field(name->all, bytes, size);
}

void cds_name_add(cds_name_t* name, const void* bytes, size_t size) {
  name->all = hash_field(name->all, bytes, size);
}

void cds_name_text(const cds_name_t* name, char out[CDS_NAME_LENGTH + 1]) {
  folder_hash_text(name->first, out);
  /* Replaces the zero that folder_hash_text has just put at index 16, so the first part must be
     written before the dash. The second part fills 17 to 32 and its zero lands on 33. */
  out[CDS_FIRST_PART_LENGTH] = '-';
  folder_hash_text(name->all, out + CDS_FIRST_PART_LENGTH + 1);
}

/* The length of `folder` and the backslash after it at the start of `path`; 0 when `path` does
 * not start so. */
static size_t in_folder(const utf16_t* folder, const utf16_t* path) {
  size_t i = 0;
  for (; folder[i]; ++i) {
    if (path[i] != folder[i]) return 0;
  }
  /* An empty folder also gives 0, so it can never match. */
  return i && path[i] == '\\' ? i + 1 : 0;
}

static int is_digit_of_name(utf16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

/* Whether `name` is an archive's name, then "." and 8 hexadecimal digits when `numbered`, then
 * `suffix` and nothing more. */
static int is_file_name(const utf16_t* name, int numbered, const char* suffix) {
  for (int i = 0; i < CDS_NAME_LENGTH; ++i, ++name) {
    /* A name that is too short fails here at its zero, before anything behind it is read. */
    if (i == CDS_FIRST_PART_LENGTH ? *name != '-' : !is_digit_of_name(*name)) return 0;
  }
  if (numbered && *name++ != '.') return 0;
  for (int i = 0; numbered && i < 8; ++i) {
    if (!is_digit_of_name(*name++)) return 0;
  }
  for (; *suffix; ++suffix, ++name) {
    if (*name != (unsigned char)*suffix) return 0;
  }
  return *name == 0;
}

int cds_helper_files(const utf16_t* folder, int method, int dump, const utf16_t* work,
                     const utf16_t* archive) {
  size_t w = in_folder(folder, work), a = in_folder(folder, archive);
  /* The comparison of the two names comes last: by then both are known to hold CDS_NAME_LENGTH
     characters, so memcmp stays inside them. */
  return w && a && is_file_name(work + w, 1, method == CDS_CLASS_LIST ? ".classlist" : ".part") &&
         is_file_name(archive + a, dump, dump ? ".part" : ".jsa") &&
         memcmp(work + w, archive + a, CDS_NAME_LENGTH * sizeof *work) == 0;
}
