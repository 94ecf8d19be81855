#include "embedded_jars.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "advapi.h"
#include "folder_name.h"
#include "jar_archive.h"
#include "launcher_contract.h"
#include "log.h"
#include "private_folder.h"
#include "report.h"
#include "resources.h"
#include "wtext.h"

/* How far the files already in the extraction folder are trusted. */
enum { kCompareContent = 0, kTrustSizeAndTime = 1 };

/* Length of an extraction folder's name, and of its part that names the launcher's path. */
enum { kFolderNameLength = 40, kPathPartLength = 24 };

/* The folder the entries go to: the launcher's folder (0), or a folder below it (1) or below
 * the temporary folder (2 and any other value) named after this launcher: "ostrel-", a hash of
 * its path, "-" and a hash of its path and its archive, so that no other application shares it,
 * the folders of earlier builds at the same path are known by the first part, and the name
 * stays short. */
static wchar_t* extraction_folder(long where, const wchar_t* folder, const wchar_t* self,
                                  const unsigned char* data, DWORD size) {
  if (where == 0) return wide_join(folder, NULL, NULL);
  unsigned long long hash = folder_hash(FOLDER_HASH_START, self, wcslen(self) * sizeof *self);
  char path_digits[17], digits[17];
  folder_hash_text(hash, path_digits);
  folder_hash_text(folder_hash(hash, data, size), digits);
  wchar_t name[kFolderNameLength + 1];
  _snwprintf(name, kFolderNameLength + 1, L"ostrel-%hs-%hs", path_digits, digits);
  name[kFolderNameLength] = 0;
  if (where == 1) return wide_join(folder, L"\\", name);
  wchar_t temp[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  return length > 0 && length <= MAX_PATH ? wide_join(temp, name, NULL) : NULL;
}

/* Creates the folder below the temporary folder so that only this user can use it, or checks
 * the one already there (see private_folder_check; message 3). Sets the trust its files deserve
 * and opens it in `hold`, which the caller keeps open, so that it cannot be renamed or removed
 * while the files are checked and written and the application runs. Returns 0 or the exit code
 * of the failure. */
static int prepare_private_folder(const wchar_t* path, PSID user, int* trust, HANDLE* hold) {
  const char* note = NULL;
  int only_user = 0;
  DWORD error = private_folder_open(path, user, &only_user, hold, &note);
  if (!error) {
    *trust = only_user ? kTrustSizeAndTime : kCompareContent;
    return 0;
  }
  wchar_t* wide_note = note ? utf8_to_wide(note) : NULL;
  int code = report_system_failure(MSG_FILE_WRITE, path, error, wide_note);
  free(wide_note);
  return code;
}

static void remove_folder(const wchar_t* path, PSID user);

/* Removes what earlier builds of this launcher left in the folder open as `folder` (listing
 * allowed) at `path`. With `own`, the name of the extraction folder: each folder whose name
 * differs from it only after the hash of the launcher's path (see extraction_folder) is removed
 * with remove_folder. Without: each file, a link as the link itself. */
static void sweep(HANDLE folder, const wchar_t* path, const wchar_t* own, PSID user) {
  union {
    FILE_FULL_DIR_INFO entry;
    char bytes[2048];
  } list;
  wchar_t name[MAX_PATH];
  while (GetFileInformationByHandleEx(folder, FileFullDirectoryInfo, &list, sizeof list)) {
    for (FILE_FULL_DIR_INFO* entry = &list.entry;;
         entry = (FILE_FULL_DIR_INFO*)((char*)entry + entry->NextEntryOffset)) {
      DWORD length = entry->FileNameLength / sizeof(wchar_t);
      wchar_t* entry_path = NULL;
      if (length < MAX_PATH) {
        memcpy(name, entry->FileName, entry->FileNameLength);
        name[length] = 0;
        entry_path = wide_join(path, L"\\", name);
      }
      int is_folder = entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      if (entry_path && !own && !is_folder) DeleteFileW(entry_path);
      if (entry_path && own && is_folder && length == kFolderNameLength &&
          !memcmp(name, own, kPathPartLength * sizeof *name) &&
          memcmp(name, own, kFolderNameLength * sizeof *name)) {
        remove_folder(entry_path, user);
      }
      free(entry_path);
      if (!entry->NextEntryOffset) break;
    }
  }
}

/* Removes the folder `path` of an earlier build of this launcher, and its files, when
 * private_folder_check takes it and no running launcher holds it. It is opened asking for deletion
 * and sharing it with no one but readers, which fails while a launcher runs in it (each keeps its
 * folder open, its deletion not shared), and keeps it in place, and every launcher out, while its
 * files go. A folder inside it, or a file that cannot go, keeps it. */
static void remove_folder(const wchar_t* path, PSID user) {
  HANDLE held = CreateFileW(
      path, DELETE | FILE_LIST_DIRECTORY | READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
      NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (held == INVALID_HANDLE_VALUE) return;
  PACL dacl = NULL;
  PSECURITY_DESCRIPTOR found = NULL;
  const char* note = NULL;
  DWORD refused = private_folder_check(path, held, user, &dacl, &found, &note);
  if (!refused) sweep(held, path, NULL, user);
  LocalFree(found);
  CloseHandle(held);
  if (!refused) RemoveDirectoryW(path);
}

/* Removes the folders that earlier builds of this launcher at the same path left beside its
 * extraction folder `target` in the temporary folder. */
static void remove_stale_folders(wchar_t* target, PSID user) {
  size_t name = wcslen(target) - kFolderNameLength;
  target[name - 1] = 0;
  HANDLE temp = CreateFileW(target, FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (temp != INVALID_HANDLE_VALUE) {
    sweep(temp, target, target + name, user);
    CloseHandle(temp);
  }
  target[name - 1] = L'\\';
}

/* Opens an existing file for reading without following a link; INVALID_HANDLE_VALUE when it is
 * missing, a folder or a link. */
static HANDLE open_plain_file(const wchar_t* path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (file == INVALID_HANDLE_VALUE) return file;
  if (!GetFileInformationByHandle(file, info) ||
      (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

/* True when the file at `path` is already the entry: the same size and last-write time when the
 * folder is trusted, else the same bytes. */
static int is_entry(const wchar_t* path, const archive_entry_t* entry, int trust) {
  BY_HANDLE_FILE_INFORMATION info;
  HANDLE file = open_plain_file(path, &info);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int same = info.nFileSizeHigh == 0 && info.nFileSizeLow == entry->size;
  if (same && trust == kTrustSizeAndTime) {
    unsigned long long time = (unsigned long long)info.ftLastWriteTime.dwHighDateTime << 32 |
                              info.ftLastWriteTime.dwLowDateTime;
    same = time == entry->file_time;
  } else if (same) {
    enum { kBlock = 65536 };
    unsigned char* block = (unsigned char*)malloc(kBlock);
    unsigned long done = 0;
    same = block != NULL;
    while (same && done < entry->size) {
      DWORD want = entry->size - done < kBlock ? (DWORD)(entry->size - done) : kBlock, got = 0;
      same = ReadFile(file, block, want, &got, NULL) && got == want &&
             memcmp(block, entry->contents + done, want) == 0;
      done += want;
    }
    free(block);
  }
  CloseHandle(file);
  return same;
}

/* Writes the entry beside its final name under a name of this process first, so that a file cut
 * short never takes its place and two launchers starting at once never share one. When the move
 * fails because another instance has just put the same file in place, that is success. Returns 0
 * or the Windows error. */
static DWORD write_entry(const wchar_t* path, const archive_entry_t* entry) {
  wchar_t suffix[ARCHIVE_PART_SUFFIX_LENGTH + 1];
  _snwprintf(suffix, ARCHIVE_PART_SUFFIX_LENGTH + 1, L".%08lx.part", GetCurrentProcessId());
  suffix[ARCHIVE_PART_SUFFIX_LENGTH] = 0;
  wchar_t* partial = wide_join(path, suffix, NULL);
  if (!partial) return ERROR_NOT_ENOUGH_MEMORY;
  /* A second try after removing a file left by an earlier process of the same id. */
  HANDLE file;
  for (int tries = 2; (file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, NULL)) == INVALID_HANDLE_VALUE &&
                      GetLastError() == ERROR_FILE_EXISTS && --tries;) {
    DeleteFileW(partial);
  }
  DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (!error) {
    DWORD written = 0;
    if (entry->size && (!WriteFile(file, entry->contents, (DWORD)entry->size, &written, NULL) ||
                        written != entry->size)) {
      error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    }
    FILETIME time = {(DWORD)entry->file_time, (DWORD)(entry->file_time >> 32)};
    if (!error && !SetFileTime(file, NULL, NULL, &time)) error = GetLastError();
    if (!CloseHandle(file) && !error) error = GetLastError();
    if (!error && !MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING)) {
      error = GetLastError();
      if (is_entry(path, entry, kCompareContent)) error = 0;
    }
    DeleteFileW(partial);
  }
  free(partial);
  return error;
}

static wchar_t* entry_name(const char* name) {
  if (is_valid_utf8(name, strlen(name))) return utf8_to_wide(name);
  return ansi_to_wide(name);
}

/* Message 4 about the embedded archive: `details`, then the entry name `bad_name` when given. */
static int refuse_archive(const wchar_t* self, const char* details, const char* bad_name) {
  wchar_t* text = utf8_to_wide(details);
  wchar_t* name = bad_name ? entry_name(bad_name) : NULL;
  wchar_t* joined = wide_join(text, name ? name : bad_name ? L"?" : NULL, NULL);
  int code = report_failure(MSG_FILE_ACCESS, self, joined);
  free(joined);
  free(name);
  free(text);
  return code;
}

int extract_embedded_jars(const wchar_t* folder, text_t* extracted, int* count) {
  HRSRC found = FindResourceW(NULL, MAKEINTRESOURCEW(RES_ID), (LPCWSTR)RT_RCDATA);
  if (!found) return 0;
  HGLOBAL loaded = LoadResource(NULL, found);
  const unsigned char* data = loaded ? (const unsigned char*)LockResource(loaded) : NULL;
  DWORD size = SizeofResource(NULL, found);
  wchar_t* self = wide_module_path();
  long where = config_number(CFG_EXTRACT_JARS_LOCAL, 2);
  wchar_t* target = self && data ? extraction_folder(where, folder, self, data, size) : NULL;
  HANDLE hold = INVALID_HANDLE_VALUE;
  PSID user = where != 0 && where != 1 ? advapi_current_user() : NULL;
  int trust = kCompareContent;
  int code = 0;
  const char* bad_name = NULL;
  wchar_t* path = NULL;
  const wchar_t* failed = NULL; /* where a system failure happened, with its error */
  DWORD error = 0;
  log_wide("embedded folder", target);
  if (!target) {
    code = refuse_archive(self ? self : L"", "The embedded JAR archive cannot be read.", NULL);
    goto done;
  }
  if (!archive_check(data, size, &bad_name)) {
    code = refuse_archive(self,
                          bad_name ? "The embedded JAR archive holds a file name that cannot be "
                                     "used on Windows (a device name, a character or ending "
                                     "Windows does not keep, too long, or the same as another "
                                     "but for letter case): "
                                   : "The embedded JAR archive is damaged.",
                          bad_name);
    goto done;
  }
  if (where != 0 && where != 1) {
    code = prepare_private_folder(target, user, &trust, &hold);
    if (code) goto done;
    log_line("embedded trust", trust == kTrustSizeAndTime ? "size and time" : "content");
  } else if (!CreateDirectoryW(target, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
    error = GetLastError();
    failed = target;
    goto done;
  }
  archive_reader_t reader;
  archive_entry_t entry;
  archive_open(&reader, data, size);
  while (archive_next(&reader, &entry) == 1) {
    free(path);
    wchar_t* name = entry_name(entry.name);
    path = name ? wide_join(target, L"\\", name) : NULL;
    free(name);
    if (!path) continue;
    if (is_entry(path, &entry, trust)) {
      log_wide("embedded unchanged", path);
    } else if ((error = write_entry(path, &entry)) == 0) {
      log_wide("embedded written", path);
    } else {
      failed = path;
      break;
    }
    char* utf8 = wide_to_utf8(path);
    if (utf8) {
      text_append_n(extracted, utf8, strlen(utf8) + 1);
      ++*count;
    }
    free(utf8);
  }
  /* The folder stays open, its deletion not shared, for as long as the launcher runs: a later
   * build of it does not take it for stale while the application uses its files. */
  if (!failed && hold != INVALID_HANDLE_VALUE) remove_stale_folders(target, user);
done:
  if (failed) code = report_system_failure(MSG_FILE_WRITE, failed, error, NULL);
  free(path);
  free(user);
  free(target);
  free(self);
  return code;
}
