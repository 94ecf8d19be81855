#include "embedded_jars.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "folder_name.h"
#include "jar_archive.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "resources.h"
#include "wtext.h"

/* The folder the entries go to: the launcher's folder (0), a folder named after the encoded main
 * class below it (1) or below the temporary folder (2 and any other value). */
static wchar_t* extraction_folder(const wchar_t* folder, const char* folder_name) {
  long where = config_number(CFG_EXTRACT_JARS_LOCAL, 2);
  if (where == 0) return wide_join(folder, NULL, NULL);
  wchar_t* name = utf8_to_wide(*folder_name ? folder_name : "embedded");
  wchar_t* result = NULL;
  if (where == 1) {
    result = wide_join(folder, L"\\", name);
  } else {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length > 0 && length <= MAX_PATH) result = wide_join(temp, name, NULL);
  }
  free(name);
  return result;
}

static int same_file(const wchar_t* path, const archive_entry_t* entry) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
  unsigned long long time = (unsigned long long)data.ftLastWriteTime.dwHighDateTime << 32 |
                            data.ftLastWriteTime.dwLowDateTime;
  return data.nFileSizeHigh == 0 && data.nFileSizeLow == entry->size && time == entry->file_time;
}

/* Writes the entry beside its final name first, so that a file cut short never takes its
 * place. */
static int write_entry(const wchar_t* path, const archive_entry_t* entry) {
  wchar_t* partial = wide_join(path, L".part", NULL);
  if (!partial) return 0;
  HANDLE file =
      CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  int ok = file != INVALID_HANDLE_VALUE;
  if (ok) {
    DWORD written = 0;
    ok = (entry->size == 0 ||
          WriteFile(file, entry->contents, (DWORD)entry->size, &written, NULL)) &&
         written == entry->size;
    FILETIME time = {(DWORD)entry->file_time, (DWORD)(entry->file_time >> 32)};
    ok = SetFileTime(file, NULL, NULL, &time) && ok;
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileW(partial);
  }
  free(partial);
  return ok;
}

static wchar_t* entry_name(const char* name) {
  if (is_valid_utf8(name, strlen(name))) return utf8_to_wide(name);
  return ansi_to_wide(name);
}

int extract_embedded_jars(const wchar_t* folder, const char* folder_name, text_t* class_path) {
  HRSRC found = FindResourceW(NULL, MAKEINTRESOURCEW(RES_ID), (LPCWSTR)RT_RCDATA);
  if (!found) return 0;
  HGLOBAL loaded = LoadResource(NULL, found);
  const unsigned char* data = loaded ? (const unsigned char*)LockResource(loaded) : NULL;
  archive_reader_t reader;
  wchar_t* target = extraction_folder(folder, folder_name);
  int code = 0;
  log_wide("embedded folder", target);
  if (!data || !target || !archive_open(&reader, data, SizeofResource(NULL, found))) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    code = report_failure(MSG_FILE_ACCESS, self, L"The embedded JAR archive cannot be read.");
    goto done;
  }
  if (!CreateDirectoryW(target, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
    code = report_failure(MSG_FILE_WRITE, target, NULL);
    goto done;
  }
  archive_entry_t entry;
  int result;
  while ((result = archive_next(&reader, &entry)) == 1) {
    wchar_t* name = entry_name(entry.name);
    wchar_t* path = name ? wide_join(target, L"\\", name) : NULL;
    free(name);
    if (!path) continue;
    if (same_file(path, &entry)) {
      log_wide("embedded unchanged", path);
    } else if (write_entry(path, &entry)) {
      log_wide("embedded written", path);
    } else {
      code = report_failure(MSG_FILE_WRITE, path, NULL);
      free(path);
      goto done;
    }
    char* utf8 = wide_to_utf8(path);
    if (utf8) {
      text_append_char(class_path, ';');
      text_append(class_path, utf8);
    }
    free(utf8);
    free(path);
  }
  if (result < 0) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    code =
        report_failure(MSG_FILE_ACCESS, self,
                       L"The embedded JAR archive is damaged or names a file outside its folder.");
  }
done:
  free(target);
  return code;
}
