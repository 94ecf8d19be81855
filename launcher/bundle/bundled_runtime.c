#include "bundled_runtime.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <zlib.h>

#include "advapi.h"
#include "folder_name.h"
#include "launcher_contract.h"
#include "log.h"
#include "private_folder.h"
#include "report.h"
#include "runtime_pack.h"
#include "wtext.h"

/* The resource that holds the pack. */
enum { kBundleResource = 2 };
/* An entry's name: 16 hexadecimal digits of the launcher's path hash, "-", 16 of the content
 * hash; its temporary form adds "." and 8 digits of the process id and ".part". */
enum { kBundlePathPart = 17, kBundleNameLength = 33, kBundlePartLength = kBundleNameLength + 14 };
/* Bytes inflated at a time. */
enum { kBundleBlock = 1 << 16 };

/* The file written last into an entry: it holds the content hash, so a folder without it was
 * never finished. */
static const wchar_t kBundleMarker[] = L"\\.ostrel-complete";

/* What failed: the path, the Windows error and a note (UTF-8, may be null). */
typedef struct {
  wchar_t* path;
  DWORD error;
  const char* note;
} bundle_failure_t;

static void bundle_fail(bundle_failure_t* failure, const wchar_t* path, DWORD error,
                        const char* note) {
  if (failure->path) return; /* the first failure is the one reported */
  failure->path = wide_join(path, NULL, NULL);
  failure->error = error ? error : ERROR_INVALID_DATA;
  failure->note = note;
}

/* The path below `folder` of a name of the pack ("bin/server/jvm.dll"), with backslashes. */
static wchar_t* bundle_path(const wchar_t* folder, const char* name) {
  wchar_t* wide = is_valid_utf8(name, strlen(name)) ? utf8_to_wide(name) : ansi_to_wide(name);
  wchar_t* path = wide ? wide_join(folder, L"\\", wide) : NULL;
  free(wide);
  for (wchar_t* p = path; p && *p; ++p) {
    if (*p == L'/') *p = L'\\';
  }
  return path;
}

/* Removes the folder `path` and everything below it, links as the links themselves, when
 * private_folder_check takes it (and each folder inside) and no launcher holds it: it is opened
 * asking for deletion, sharing it with readers only, which fails while a launcher uses it (each
 * holds its entry open, its deletion not shared). Returns 1 when it is gone. */
static int bundle_remove_tree(const wchar_t* path, PSID user) {
  HANDLE held = CreateFileW(
      path, DELETE | FILE_LIST_DIRECTORY | READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
      NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (held == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  PACL dacl = NULL;
  PSECURITY_DESCRIPTOR found = NULL;
  const char* note = NULL;
  DWORD refused = private_folder_check(path, held, user, &dacl, &found, &note);
  LocalFree(found);
  union {
    FILE_FULL_DIR_INFO entry;
    char bytes[4096];
  } list;
  while (!refused &&
         GetFileInformationByHandleEx(held, FileFullDirectoryInfo, &list, sizeof list)) {
    for (FILE_FULL_DIR_INFO* entry = &list.entry;;
         entry = (FILE_FULL_DIR_INFO*)((char*)entry + entry->NextEntryOffset)) {
      DWORD length = entry->FileNameLength / sizeof(wchar_t);
      int dots = (length == 1 && entry->FileName[0] == L'.') ||
                 (length == 2 && entry->FileName[0] == L'.' && entry->FileName[1] == L'.');
      wchar_t* name = (wchar_t*)malloc((length + 1) * sizeof *name);
      wchar_t* inner = NULL;
      if (name && !dots) {
        memcpy(name, entry->FileName, length * sizeof *name);
        name[length] = 0;
        inner = wide_join(path, L"\\", name);
      }
      if (inner) {
        DWORD attributes = entry->FileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
          bundle_remove_tree(inner, user);
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryW(inner); /* a link: only the link goes */
        } else {
          SetFileAttributesW(inner, FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(inner);
        }
      }
      free(inner);
      free(name);
      if (!entry->NextEntryOffset) break;
    }
  }
  CloseHandle(held);
  return !refused && RemoveDirectoryW(path);
}

/* Makes the folders of `path` below `base` (the folder of the entry), one by one. */
static DWORD bundle_make_folders(wchar_t* path, size_t base) {
  for (wchar_t* p = path + base + 1; *p; ++p) {
    if (*p != L'\\') continue;
    *p = 0;
    DWORD error = CreateDirectoryW(path, NULL) ? 0 : GetLastError();
    *p = L'\\';
    if (error && error != ERROR_ALREADY_EXISTS) return error;
  }
  return 0;
}

/* Writes the `size` bytes at `bytes` whole: a write that takes only a part (a disk that fills
 * up) is followed by one for the rest, which then says why. Returns 0 or the Windows error. */
static DWORD bundle_write_all(HANDLE file, const unsigned char* bytes, DWORD size) {
  while (size) {
    DWORD done = 0;
    if (!WriteFile(file, bytes, size, &done, NULL)) return GetLastError();
    if (!done) return ERROR_DISK_FULL;
    bytes += done;
    size -= done;
  }
  return 0;
}

/* Writes one file of the pack at `path`, inflating its stream through `buffer`. Returns 0, or
 * the Windows error (ERROR_INVALID_DATA for a stream that is not the file it should be). */
static DWORD bundle_unpack_file(const wchar_t* path, const runtime_pack_file_t* file,
                                unsigned char* buffer) {
  HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (out == INVALID_HANDLE_VALUE) return GetLastError();
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  DWORD error = inflateInit(&stream) == Z_OK ? 0 : ERROR_NOT_ENOUGH_MEMORY;
  const unsigned char* next = file->stream;
  unsigned long long left = file->packed_size, written = 0;
  int result = Z_OK;
  while (!error && result != Z_STREAM_END) {
    if (stream.avail_in == 0 && left) {
      uInt chunk = left > (1u << 30) ? (1u << 30) : (uInt)left;
      stream.next_in = (Bytef*)next;
      stream.avail_in = chunk;
      next += chunk;
      left -= chunk;
    }
    stream.next_out = buffer;
    stream.avail_out = kBundleBlock;
    result = inflate(&stream, Z_NO_FLUSH);
    DWORD produced = kBundleBlock - stream.avail_out;
    if ((result != Z_OK && result != Z_STREAM_END) || written + produced > file->size) {
      error = result == Z_MEM_ERROR ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA;
    } else {
      error = bundle_write_all(out, buffer, produced);
    }
    written += produced;
  }
  if (!error && (written != file->size || stream.avail_in || left)) error = ERROR_INVALID_DATA;
  inflateEnd(&stream);
  FILETIME time = {(DWORD)file->file_time, (DWORD)(file->file_time >> 32)};
  if (!error && !SetFileTime(out, NULL, NULL, &time)) error = GetLastError();
  if (!CloseHandle(out) && !error) error = GetLastError();
  return error;
}

/* The text of the content hash, as the marker holds it. */
static void bundle_hash_text(const runtime_pack_t* pack, char out[17]) {
  folder_hash_text(pack->hash, out);
}

/* Unpacks every file of the pack into the new folder `folder` (made owner-only and held in
 * `*hold`), then writes the marker. Returns 1, or 0 with the failure noted. */
static int bundle_unpack(const wchar_t* folder, const runtime_pack_t* pack, PSID user, HANDLE* hold,
                         bundle_failure_t* failure) {
  const char* note = NULL;
  int only_user = 0;
  DWORD error = private_folder_open(folder, user, &only_user, hold, &note);
  if (error) {
    bundle_fail(failure, folder, error, note);
    return 0;
  }
  unsigned char* buffer = (unsigned char*)malloc(kBundleBlock);
  if (!buffer) {
    bundle_fail(failure, folder, ERROR_NOT_ENOUGH_MEMORY, NULL);
    return 0;
  }
  size_t base = wcslen(folder);
  runtime_pack_cursor_t cursor;
  runtime_pack_file_t file;
  runtime_pack_start(&cursor, pack);
  while (runtime_pack_next(&cursor, &file)) {
    wchar_t* path = bundle_path(folder, file.path);
    error = path ? bundle_make_folders(path, base) : ERROR_NOT_ENOUGH_MEMORY;
    if (!error) error = bundle_unpack_file(path, &file, buffer);
    if (error) {
      bundle_fail(
          failure, path ? path : folder, error,
          error == ERROR_INVALID_DATA ? "The Java runtime the launcher carries is damaged." : NULL);
    }
    free(path);
    if (error) break;
  }
  free(buffer);
  if (error) return 0;
  wchar_t* marker = wide_join(folder, kBundleMarker, NULL);
  HANDLE out =
      marker ? CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL)
             : INVALID_HANDLE_VALUE;
  char text[17];
  bundle_hash_text(pack, text);
  error = out == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (!error) error = bundle_write_all(out, (const unsigned char*)text, 16);
  if (out != INVALID_HANDLE_VALUE && !CloseHandle(out) && !error) error = GetLastError();
  if (error)
    bundle_fail(failure, marker ? marker : folder, error ? error : ERROR_WRITE_FAULT, NULL);
  free(marker);
  return !error;
}

/* What a listing of the entry found: each plain file's path (below the entry, with
 * backslashes), size and last-write time. */
typedef struct {
  wchar_t* path;
  unsigned long long size, time;
} bundle_listed_t;

typedef struct {
  bundle_listed_t* files;
  size_t count, capacity;
  int failed;
} bundle_listing_t;

/* Lists the folder `path` (`relative` below the entry) and the folders inside it, through the
 * handle of each, a few files per call: a start reads the sizes and times of a whole runtime in
 * a few dozen calls instead of three for each of its files. A link is listed as nothing, so a
 * file reached through one is missing. */
static void bundle_list(const wchar_t* path, const wchar_t* relative, bundle_listing_t* listing) {
  HANDLE folder = CreateFileW(
      path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (folder == INVALID_HANDLE_VALUE) return;
  union {
    FILE_FULL_DIR_INFO entry;
    char bytes[16384];
  } list;
  while (!listing->failed &&
         GetFileInformationByHandleEx(folder, FileFullDirectoryInfo, &list, sizeof list)) {
    for (FILE_FULL_DIR_INFO* entry = &list.entry;;
         entry = (FILE_FULL_DIR_INFO*)((char*)entry + entry->NextEntryOffset)) {
      DWORD length = entry->FileNameLength / sizeof(wchar_t);
      DWORD attributes = entry->FileAttributes;
      int dots = (length == 1 && entry->FileName[0] == L'.') ||
                 (length == 2 && entry->FileName[0] == L'.' && entry->FileName[1] == L'.');
      if (!dots && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        wchar_t* name = (wchar_t*)malloc((length + 1) * sizeof *name);
        wchar_t* inner = NULL;
        if (name) {
          memcpy(name, entry->FileName, length * sizeof *name);
          name[length] = 0;
          inner = *relative ? wide_join(relative, L"\\", name) : wide_join(name, NULL, NULL);
        }
        free(name);
        if (!inner) {
          listing->failed = 1;
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
          wchar_t* below = wide_join(path, L"\\", inner + (*relative ? wcslen(relative) + 1 : 0));
          if (below) bundle_list(below, inner, listing);
          listing->failed |= !below;
          free(below);
          free(inner);
        } else {
          if (listing->count == listing->capacity) {
            size_t capacity = listing->capacity ? 2 * listing->capacity : 256;
            bundle_listed_t* grown =
                (bundle_listed_t*)realloc(listing->files, capacity * sizeof *grown);
            if (grown) listing->files = grown, listing->capacity = capacity;
          }
          if (listing->count < listing->capacity) {
            bundle_listed_t* file = &listing->files[listing->count++];
            file->path = inner;
            file->size = (unsigned long long)entry->EndOfFile.QuadPart;
            file->time = (unsigned long long)entry->LastWriteTime.QuadPart;
          } else {
            free(inner);
            listing->failed = 1;
          }
        }
      }
      if (!entry->NextEntryOffset) break;
    }
  }
  CloseHandle(folder);
}

/* True when the listing holds `path` (below the entry) as a plain file of `size` bytes and
 * last-write time `time`. */
static int bundle_is_unpacked(const bundle_listing_t* listing, const wchar_t* path,
                              unsigned long long size, unsigned long long time) {
  for (size_t i = 0; i < listing->count; ++i) {
    if (wcscmp(listing->files[i].path, path) == 0)
      return listing->files[i].size == size && listing->files[i].time == time;
  }
  return 0;
}

/* Opens the entry `folder` as the launcher's own (private_folder_open: this user's, no link, no
 * one else admitted) and checks that it is complete and unchanged: the marker names this pack,
 * and every file has its size and time. Such a folder holds only what this user put there, so
 * size and time are trusted as for the embedded JAR files. Returns 1 with the folder held in
 * `*hold`; 0 (and the reason logged) with nothing held. */
static int bundle_take_entry(const wchar_t* folder, const runtime_pack_t* pack, PSID user,
                             HANDLE* hold) {
  const char* note = NULL;
  int only_user = 0;
  DWORD error = private_folder_open(folder, user, &only_user, hold, &note);
  if (!error && !only_user) note = "The folder is open to other users.";
  int taken = !error && !note;
  if (taken) {
    char expected[17], found[17] = {0};
    bundle_hash_text(pack, expected);
    wchar_t* marker = wide_join(folder, kBundleMarker, NULL);
    HANDLE file = marker ? CreateFileW(marker, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT, NULL)
                         : INVALID_HANDLE_VALUE;
    DWORD got = 0;
    taken = file != INVALID_HANDLE_VALUE && ReadFile(file, found, 16, &got, NULL) && got == 16 &&
            memcmp(found, expected, 16) == 0;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    free(marker);
    if (!taken) note = "The folder was never completed.";
  }
  bundle_listing_t listing = {0};
  if (taken) bundle_list(folder, L"", &listing);
  runtime_pack_cursor_t cursor;
  runtime_pack_file_t file;
  runtime_pack_start(&cursor, pack);
  while (taken && runtime_pack_next(&cursor, &file)) {
    wchar_t* path = bundle_path(L"", file.path);
    /* bundle_path puts a backslash before the name: the listing's paths have none. */
    taken = path && !listing.failed &&
            bundle_is_unpacked(&listing, path + 1, file.size, file.file_time);
    if (!taken) {
      wchar_t* full = bundle_path(folder, file.path);
      log_wide("bundled runtime changed", full ? full : L"?");
      free(full);
      note = "A file of the folder was changed.";
    }
    free(path);
  }
  for (size_t i = 0; i < listing.count; ++i) free(listing.files[i].path);
  free(listing.files);
  if (!taken) {
    log_wide("bundled runtime refused", folder);
    if (note) log_line("bundled runtime refused because", note);
    if (error) log_number("bundled runtime folder error", (long)error);
    if (*hold != INVALID_HANDLE_VALUE) CloseHandle(*hold);
    *hold = INVALID_HANDLE_VALUE;
  }
  return taken;
}

/* Removes what other builds of this launcher left in the cache folder `cache`: entries whose
 * name begins with the same hash of the launcher's path (`own`, the entry in use, excepted) and
 * temporary folders of processes that have ended. One a launcher holds stays. */
static void bundle_sweep(const wchar_t* cache, const wchar_t* own, PSID user) {
  HANDLE list_handle = CreateFileW(cache, FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (list_handle == INVALID_HANDLE_VALUE) return;
  union {
    FILE_FULL_DIR_INFO entry;
    char bytes[4096];
  } list;
  wchar_t name[kBundlePartLength + 1];
  while (GetFileInformationByHandleEx(list_handle, FileFullDirectoryInfo, &list, sizeof list)) {
    for (FILE_FULL_DIR_INFO* entry = &list.entry;;
         entry = (FILE_FULL_DIR_INFO*)((char*)entry + entry->NextEntryOffset)) {
      DWORD length = entry->FileNameLength / sizeof(wchar_t);
      int stale = 0;
      if ((length == kBundleNameLength || length == kBundlePartLength) &&
          (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        memcpy(name, entry->FileName, length * sizeof *name);
        name[length] = 0;
        stale = !wcsncmp(name, own, kBundlePathPart) && wcscmp(name, own) != 0;
        if (stale && length == kBundlePartLength) {
          /* Another start may be unpacking into it: only a process that has ended leaves it. */
          unsigned long process = wcstoul(name + kBundleNameLength + 1, NULL, 16);
          HANDLE running = OpenProcess(SYNCHRONIZE, FALSE, process);
          if (running) {
            stale = WaitForSingleObject(running, 0) == WAIT_OBJECT_0;
            CloseHandle(running);
          }
        }
      }
      if (stale) {
        wchar_t* path = wide_join(cache, L"\\", name);
        if (path && bundle_remove_tree(path, user)) log_wide("bundled runtime removed", path);
        free(path);
      }
      if (!entry->NextEntryOffset) break;
    }
  }
  CloseHandle(list_handle);
}

/* The cache folder, made when missing, checked as the class-data folder is and held open in
 * `*hold`; null with the failure noted. */
static wchar_t* bundle_open_cache(PSID user, HANDLE* hold, bundle_failure_t* failure) {
  wchar_t* local = wide_getenv(L"LOCALAPPDATA");
  wchar_t* base = local && *local ? wide_join(local, L"\\Korvane Ostrel", NULL) : NULL;
  wchar_t* cache = base ? wide_join(base, L"\\runtimes", NULL) : NULL;
  free(local);
  if (base) CreateDirectoryW(base, NULL);
  free(base);
  if (!cache) {
    bundle_fail(failure, L"%LOCALAPPDATA%", ERROR_ENVVAR_NOT_FOUND, NULL);
    return NULL;
  }
  const char* note = NULL;
  int only_user = 0;
  DWORD error = private_folder_open(cache, user, &only_user, hold, &note);
  if (!error && !only_user) {
    error = ERROR_ACCESS_DENIED;
    note = "The folder is open to other users.";
    CloseHandle(*hold);
    *hold = INVALID_HANDLE_VALUE;
  }
  if (error) {
    bundle_fail(failure, cache, error, note);
    free(cache);
    return NULL;
  }
  return cache;
}

/* The jvm.dll of the runtime in `folder`, as UTF-8 into `dll`. */
static void bundle_library(const wchar_t* folder, text_t* dll) {
  wchar_t* path = wide_join(folder, L"\\bin\\server\\jvm.dll", NULL);
  if (path && !wide_file_exists(path)) {
    free(path);
    path = wide_join(folder, L"\\bin\\client\\jvm.dll", NULL);
  }
  char* utf8 = path ? wide_to_utf8(path) : NULL;
  if (utf8) text_append(dll, utf8);
  free(utf8);
  free(path);
}

/* Says why the runtime cannot be used: message 3 with the system's text, or, when the launcher
 * may search as usual, a line on standard error. Returns the exit code, or -1. */
static int bundle_report_failure(const bundle_failure_t* failure, int fallback) {
  const wchar_t* path = failure->path ? failure->path : L"";
  wchar_t* note = failure->note ? utf8_to_wide(failure->note) : NULL;
  if (!fallback) {
    int code = report_system_failure(MSG_FILE_WRITE, path, failure->error, note);
    free(note);
    return code;
  }
  free(note);
  wchar_t* system_text = NULL;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      NULL, failure->error, 0, (LPWSTR)&system_text, 0, NULL);
  char* where = wide_to_utf8(path);
  char* reason = system_text ? wide_to_utf8(system_text) : NULL;
  text_t line = {0};
  text_append_all(&line, "The Java runtime this program carries cannot be unpacked into ",
                  where ? where : "?", ": ", NULL);
  if (failure->note) text_append_all(&line, failure->note, " ", NULL);
  if (reason) {
    text_append(&line, reason);
  } else {
    text_append(&line, "System error ");
    text_append_number(&line, (long long)failure->error);
    text_append(&line, ".");
  }
  while (line.size && (line.data[line.size - 1] == '\n' || line.data[line.size - 1] == '\r')) {
    line.data[--line.size] = 0;
  }
  text_append(&line, " Looking for an installed Java instead.");
  report_warning(text_str(&line));
  text_free(&line);
  free(reason);
  free(where);
  LocalFree(system_text);
  return -1;
}

int bundled_runtime_prepare(text_t* dll) {
  HRSRC found = FindResourceW(NULL, MAKEINTRESOURCEW(kBundleResource), (LPCWSTR)RT_RCDATA);
  if (!found) return -1;
  HGLOBAL loaded = LoadResource(NULL, found);
  const unsigned char* data = loaded ? (const unsigned char*)LockResource(loaded) : NULL;
  DWORD size = SizeofResource(NULL, found);
  wchar_t* self = wide_module_path();
  runtime_pack_t pack;
  const char* bad_path = NULL;
  int fault = data && self ? runtime_pack_open(&pack, data, size, &bad_path) : RUNTIME_PACK_DAMAGED;
  if (fault) {
    text_t details = {0};
    text_append(&details, fault == RUNTIME_PACK_DAMAGED
                              ? "The Java runtime the launcher carries is damaged."
                              : "The Java runtime the launcher carries names a file that cannot "
                                "be used on Windows: ");
    if (bad_path) text_append(&details, bad_path);
    wchar_t* wide = utf8_to_wide(text_str(&details));
    int code = report_failure(MSG_FILE_ACCESS, self ? self : L"", wide ? wide : L"");
    free(wide);
    text_free(&details);
    free(self);
    return code;
  }
  int fallback = (pack.flags & RUNTIME_PACK_FALLBACK) != 0;
  PSID user = advapi_current_user();
  bundle_failure_t failure = {NULL, 0, NULL};
  HANDLE cache_hold = INVALID_HANDLE_VALUE, hold = INVALID_HANDLE_VALUE;
  wchar_t* cache = user ? bundle_open_cache(user, &cache_hold, &failure) : NULL;
  if (!user) bundle_fail(&failure, L"%LOCALAPPDATA%", GetLastError(), NULL);
  wchar_t* entry = NULL;
  wchar_t* part = NULL;
  wchar_t* used = NULL;
  wchar_t name[kBundlePartLength + 1];
  if (cache) {
    char path_digits[17], digits[17];
    folder_hash_text(folder_hash(FOLDER_HASH_START, self, wcslen(self) * sizeof *self),
                     path_digits);
    folder_hash_text(pack.hash, digits);
    _snwprintf(name, kBundlePartLength + 1, L"%hs-%hs.%08lx.part", path_digits, digits,
               GetCurrentProcessId());
    name[kBundlePartLength] = 0;
    part = wide_join(cache, L"\\", name);
    name[kBundleNameLength] = 0;
    entry = wide_join(cache, L"\\", name);
    log_wide("bundled runtime", entry);
  }
  if (cache && (!entry || !part)) bundle_fail(&failure, cache, ERROR_NOT_ENOUGH_MEMORY, NULL);
  if (entry && part) {
    if (wide_folder_exists(entry) && bundle_take_entry(entry, &pack, user, &hold)) {
      used = entry;
    } else {
      /* A damaged or unfinished entry goes, unless a running launcher holds it. */
      if (wide_folder_exists(entry)) bundle_remove_tree(entry, user);
      bundle_remove_tree(part, user); /* left by an ended process of the same id */
      log_wide("bundled runtime unpacking", part);
      if (bundle_unpack(part, &pack, user, &hold, &failure)) {
        CloseHandle(hold);
        hold = INVALID_HANDLE_VALUE;
        if (MoveFileExW(part, entry, 0)) {
          log_wide("bundled runtime unpacked", entry);
        } else {
          /* Another start was first, or a refused folder keeps the name: the winner's folder is
           * used when it passes, else this start's own. */
          log_number("bundled runtime move error", (long)GetLastError());
        }
        /* Checked only when it is there: opening it would make an empty one. */
        if (wide_folder_exists(entry) && bundle_take_entry(entry, &pack, user, &hold)) {
          used = entry;
          bundle_remove_tree(part, user);
        } else if (bundle_take_entry(part, &pack, user, &hold)) {
          used = part;
        } else {
          bundle_fail(&failure, entry, ERROR_ACCESS_DENIED,
                      "The unpacked Java runtime was changed before it could be used.");
        }
      } else {
        if (hold != INVALID_HANDLE_VALUE) CloseHandle(hold);
        hold = INVALID_HANDLE_VALUE;
        bundle_remove_tree(part, user);
      }
    }
  }
  int code = 0;
  if (used) {
    /* The folder stays open, its deletion not shared, for as long as the launcher runs. */
    log_wide("bundled runtime used", used);
    bundle_library(used, dll);
    name[kBundleNameLength] = 0;
    bundle_sweep(cache, name, user);
  } else {
    code = bundle_report_failure(&failure, fallback);
  }
  if (cache_hold != INVALID_HANDLE_VALUE) CloseHandle(cache_hold);
  free(failure.path);
  free(part);
  free(entry);
  free(cache);
  free(user);
  free(self);
  return code;
}
