/*
 * Converts strings between UTF-16 and byte encodings and wraps the Windows calls for environment
 * variables, paths and file attributes. The functions that return a string allocate it with
 * malloc, so the caller frees it, and return null on failure. Conversions and environment reads
 * ask for the size first and then fill a buffer of that size.
 */
#include "wtext.h"

#include <stdlib.h>
#include <string.h>

static wchar_t* to_wide(UINT code_page, const char* s) {
  /* The length -1 takes in the terminating zero, so "abc" gives 4 and the result is terminated. */
  int count = MultiByteToWideChar(code_page, 0, s, -1, NULL, 0);
  if (count <= 0) return NULL;
  wchar_t* out = (wchar_t*)malloc(sizeof(wchar_t) * (size_t)count);
  if (out) MultiByteToWideChar(code_page, 0, s, -1, out, count);
  return out;
}

wchar_t* utf8_to_wide(const char* s) {
  return to_wide(CP_UTF8, s);
}

wchar_t* ansi_to_wide(const char* s) {
  return to_wide(CP_ACP, s);
}

/* UTF-16 to `code_page`; with `lossy`, set when a character had no equivalent (never for UTF-8,
 * which takes no flags and no default character). */
static char* from_wide(UINT code_page, const wchar_t* s, int* lossy) {
  /* Without this flag a similar-looking character may be substituted without being reported as a
     loss. */
  DWORD flags = lossy ? WC_NO_BEST_FIT_CHARS : 0;
  BOOL used_default = FALSE;
  int count = WideCharToMultiByte(code_page, flags, s, -1, NULL, 0, NULL, NULL);
  if (count <= 0) return NULL;
  char* out = (char*)malloc((size_t)count);
  if (out) {
    WideCharToMultiByte(code_page, flags, s, -1, out, count, NULL, lossy ? &used_default : NULL);
  }
  /* Not reached when the size query fails, so `lossy` is meaningful only with a non-null result. */
  if (lossy) *lossy = used_default != FALSE;
  return out;
}

char* wide_to_utf8(const wchar_t* s) {
  return from_wide(CP_UTF8, s, NULL);
}

char* wide_to_ansi(const wchar_t* s, int* lossy) {
  return from_wide(CP_ACP, s, lossy);
}

wchar_t* wide_join(const wchar_t* a, const wchar_t* b, const wchar_t* c) {
  /* Null parts count as empty, so two strings are joined by passing NULL as the third. */
  size_t la = a ? wcslen(a) : 0, lb = b ? wcslen(b) : 0, lc = c ? wcslen(c) : 0;
  wchar_t* out = (wchar_t*)malloc(sizeof(wchar_t) * (la + lb + lc + 1));
  if (!out) return NULL;
  if (la) memcpy(out, a, sizeof(wchar_t) * la);
  if (lb) memcpy(out + la, b, sizeof(wchar_t) * lb);
  if (lc) memcpy(out + la + lb, c, sizeof(wchar_t) * lc);
  out[la + lb + lc] = 0;
  return out;
}

wchar_t* wide_getenv(const wchar_t* name) {
  /* This size includes the terminating zero, so a variable set to nothing gives 1 and yields an
     empty string, while an unset one gives 0 and null. */
  DWORD size = GetEnvironmentVariableW(name, NULL, 0);
  if (size == 0) return NULL;
  wchar_t* out = (wchar_t*)malloc(sizeof(wchar_t) * size);
  /* On success the length excludes the zero and is below `size`; otherwise the value grew between
     the two calls. */
  if (out && GetEnvironmentVariableW(name, out, size) >= size) {
    free(out);
    return NULL;
  }
  return out;
}

/* Returns 1 for a variable that is set, even to nothing; for an unset one returns 0 and leaves
   `out` as it was. */
int environment_lookup(void* context, const char* name, text_t* out) {
  (void)context;
  wchar_t* wide_name = utf8_to_wide(name);
  wchar_t* value = wide_name ? wide_getenv(wide_name) : NULL;
  char* utf8 = value ? wide_to_utf8(value) : NULL;
  if (utf8) text_append(out, utf8);
  free(wide_name);
  free(value);
  free(utf8);
  return utf8 != NULL;
}

void wide_strip_last(wchar_t* path) {
  /* The later of the two separators counts: "C:\app/bin\x.exe" becomes "C:\app/bin". A path
     without one is unchanged. */
  wchar_t* slash = wcsrchr(path, L'\\');
  wchar_t* other = wcsrchr(path, L'/');
  if (other > slash) slash = other;
  if (slash) *slash = 0;
}

int wide_file_exists(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int wide_folder_exists(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

wchar_t* wide_module_path(void) {
  /* Tries 260 characters, then 520, 1040 and so on. A path that does not fit is cut and its length
     equals the capacity, which leads to the next size. */
  for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
    wchar_t* path = (wchar_t*)malloc(sizeof(wchar_t) * capacity);
    if (!path) return NULL;
    DWORD length = GetModuleFileNameW(NULL, path, capacity);
    if (length > 0 && length < capacity) return path;
    free(path);
    if (length == 0) return NULL;
  }
  return NULL;
}

wchar_t* wide_user_folder(void) {
  wchar_t* base = wide_getenv(L"LOCALAPPDATA");
  wchar_t* self = wide_module_path();
  wchar_t* result = NULL;
  /* An empty variable is treated like an unset one, as the folder would otherwise start at the
     root. */
  if (base && *base && self) {
    wchar_t* name = wcsrchr(self, L'\\');
    name = name ? name + 1 : self;
    wchar_t* dot = wcsrchr(name, L'.');
    /* Cuts only the last extension: "Tool.v2.exe" gives "Tool.v2". A name whose only dot comes
       first is kept, so it never becomes empty. `name` points into `self`, which is therefore
       freed after the join. */
    if (dot && dot != name) *dot = 0;
    result = wide_join(base, L"\\", name);
  }
  free(base);
  free(self);
  return result;
}
