#include "java_search.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "advapi.h"
#include "candidate_report.h"
#include "file_path.h"
#include "java_version.h"
#include "launch_options.h"
#include "log.h"
#include "pe_image.h"
#include "search_places.h"
#include "wtext.h"

/* The longest release file read: the JDK writes a few kilobytes. */
enum { kMaxReleaseSize = 4 << 20 };

typedef struct {
  const char* minimum;
  java_runtime_t* runtime;
  int explicit_dll;       /* the library named by the configuration: an unknown version passes */
  const char* source;     /* where the candidates now tried come from, for the failure details */
  int kind;               /* JAVA_SERVICE, JAVA_CONSOLE or JAVA_WINDOWED */
  wchar_t* other;         /* the java.exe or javaw.exe of the first runtime of the other bitness
                             that passed the other checks */
  char other_version[64]; /* the version that runtime states */
} search_t;

static void note_skip(search_t* search, const wchar_t* path, const char* reason) {
  char* utf8 = wide_to_utf8(path);
  candidate_report_add(&search->runtime->tried, search->source, utf8 ? utf8 : "?", reason);
  log_line("skipped", reason);
  free(utf8);
}

/* note_skip with the reason made of four parts. */
static void note_skip_parts(search_t* search, const wchar_t* path, const char* a, const char* b,
                            const char* c, const char* d) {
  text_t reason = {0};
  text_append_all(&reason, a, b, c, d, NULL);
  note_skip(search, path, text_str(&reason));
  text_free(&reason);
}

/* Up to `limit` bytes from the start of the file at `path`, allocated, their count in `count`;
 * null when it is empty or cannot be read. */
static char* read_start(const wchar_t* path, DWORD limit, DWORD* count) {
  *count = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return NULL;
  LARGE_INTEGER size;
  char* data = NULL;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    DWORD want = size.QuadPart < limit ? (DWORD)size.QuadPart : limit;
    data = (char*)malloc(want);
    if (data && !ReadFile(file, data, want, count, NULL)) *count = 0;
  }
  CloseHandle(file);
  return data;
}

/* The version the release file of the runtime at `home` states; a file too long is not read. */
static int version_from_release(const wchar_t* home, char* out, size_t out_size) {
  wchar_t* path = wide_join(home, L"\\release", NULL);
  DWORD count = 0;
  char* text = path ? read_start(path, kMaxReleaseSize + 1, &count) : NULL;
  int found = count > 0 && count <= kMaxReleaseSize &&
              java_version_from_release(text, count, out, out_size);
  free(text);
  free(path);
  return found;
}

static int version_from_library(const wchar_t* path, char* out, size_t out_size) {
  if (!wide_file_exists(path)) return 0;
  HMODULE module = LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 0;
  int found = 0;
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), (LPCWSTR)RT_VERSION);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : NULL;
  const unsigned char* data = loaded ? (const unsigned char*)LockResource(loaded) : NULL;
  if (data) {
    found = java_version_from_resource(data, SizeofResource(module, resource), out, out_size);
  }
  FreeLibrary(module);
  return found;
}

static int ends_with(const wchar_t* text, const wchar_t* tail) {
  size_t lt = wcslen(text), ll = wcslen(tail);
  return lt >= ll && _wcsicmp(text + lt - ll, tail) == 0;
}

/* The version a runtime states for the library at `dll`: its home's release file (the home is
 * three folders up: home\bin\server\jvm.dll), a JDK's above its jre\, then bin\java.dll and
 * jvm.dll's own version resource. */
static int runtime_version(const wchar_t* dll, char* out, size_t out_size) {
  wchar_t* home = wide_join(dll, NULL, NULL);
  if (!home) return 0;
  wide_strip_last(home);
  wide_strip_last(home);
  wchar_t* java_dll = wide_join(home, L"\\java.dll", NULL);
  wide_strip_last(home);
  int found = version_from_release(home, out, out_size);
  if (!found && ends_with(home, L"\\jre")) {
    wide_strip_last(home);
    found = version_from_release(home, out, out_size);
  }
  if (!found) found = java_dll && version_from_library(java_dll, out, out_size);
  if (!found) found = version_from_library(dll, out, out_size);
  free(home);
  free(java_dll);
  return found;
}

/* `path` as a full path: relative to the current folder when it is relative, with "." and ".."
 * resolved and "/" made "\\", so that no later call searches for it. Null, the candidate noted
 * as skipped, when it has none. */
static wchar_t* candidate_full_path(search_t* search, const wchar_t* path) {
  DWORD size = *path ? GetFullPathNameW(path, 0, NULL, NULL) : 0;
  wchar_t* full = size ? (wchar_t*)malloc(sizeof(wchar_t) * size) : NULL;
  if (full && GetFullPathNameW(path, size, full, NULL) >= size) {
    free(full);
    full = NULL;
  }
  if (!full) note_skip(search, *path ? path : L"(empty)", "not a usable path");
  return full;
}

/* Why a library of `machine` does not suit this launcher. */
static void note_machine(search_t* search, const wchar_t* dll, int machine) {
  const int bits64 = sizeof(void*) == 8;
  if (machine < 0) {
    note_skip(search, dll, "not a Windows library");
  } else if (machine == (bits64 ? PE_MACHINE_I386 : PE_MACHINE_AMD64)) {
    note_skip_parts(search, dll, bits64 ? "not a 64-bit library" : "not a 32-bit library",
                    search->kind < 0 ? ", which a service needs" : ", and no ",
                    search->kind < 0 ? NULL
                    : search->kind   ? "javaw.exe"
                                     : "java.exe",
                    search->kind < 0 ? NULL : " beside it to start it with");
  } else {
    char number[16];
    const char* name = pe_machine_name(machine);
    if (!name) {
      _snprintf(number, sizeof number, "machine 0x%04X", machine);
      name = number;
    }
    note_skip_parts(search, dll, "a library for ", name, ", not for ", bits64 ? "x64" : "x86");
  }
}

/* Applies the checks to one library, whose path is full; on success the runtime takes it. */
static int check_library(search_t* search, const wchar_t* dll) {
  log_wide("candidate", dll);
  if (!wide_file_exists(dll)) {
    note_skip(search, dll, "no such file");
    return 0;
  }
  DWORD count;
  char* head = read_start(dll, PE_HEAD_SIZE, &count);
  int machine = count > 0 ? pe_machine((const unsigned char*)head, count) : -1;
  free(head);
  int wanted = sizeof(void*) == 8 ? PE_MACHINE_AMD64 : PE_MACHINE_I386;
  /* A runtime of the other bitness cannot be loaded, but its java.exe can be started. */
  int other = machine == (sizeof(void*) == 8 ? PE_MACHINE_I386 : PE_MACHINE_AMD64) &&
              search->kind != JAVA_SERVICE;
  if (machine != wanted && !other) {
    note_machine(search, dll, machine);
    return 0;
  }
  char* version = search->runtime->version;
  if (runtime_version(dll, version, sizeof search->runtime->version)) {
    log_line("version", version);
    if (*search->minimum && java_version_compare(version, search->minimum) < 0) {
      note_skip_parts(search, dll, "version ", version, " is below ", search->minimum);
      return 0;
    }
  } else if (!search->explicit_dll) {
    note_skip(search, dll, "version unknown");
    return 0;
  } else {
    *version = 0;
    log_line("version", "unknown");
  }
  wchar_t* bin = wide_join(dll, NULL, NULL);
  if (bin) {
    wide_strip_last(bin);
    wide_strip_last(bin);
    if (!ends_with(bin, L"\\bin") || !wide_folder_exists(bin)) {
      free(bin);
      bin = NULL;
    }
  }
  if (other) {
    /* Taken only when no runtime of the launcher's own bitness passes; the first one counts. */
    wchar_t* program =
        bin ? wide_join(bin, search->kind ? L"\\javaw.exe" : L"\\java.exe", NULL) : NULL;
    free(bin);
    if (program && wide_file_exists(program)) {
      log_wide("other bitness", program);
      if (!search->other) {
        search->other = program, program = NULL;
        memcpy(search->other_version, version, sizeof search->other_version);
      }
    } else {
      note_machine(search, dll, machine);
    }
    free(program);
    return 0;
  }
  search->runtime->dll = wide_join(dll, NULL, NULL);
  search->runtime->bin = bin;
  log_wide("accepted", dll);
  return search->runtime->dll != NULL;
}

static int try_library(search_t* search, const wchar_t* dll) {
  wchar_t* full = candidate_full_path(search, dll);
  int done = full && check_library(search, full);
  free(full);
  return done;
}

static int try_home(search_t* search, const wchar_t* given) {
  /* Below the home, then below its jre\ folder. */
  static const wchar_t layouts[] = L"\\bin\\server\\jvm.dll\0\\bin\\client\\jvm.dll\0";
  wchar_t* base = candidate_full_path(search, given);
  if (!base) return 0;
  size_t length = wcslen(base);
  if (length && (base[length - 1] == L'\\' || base[length - 1] == L'/')) base[length - 1] = 0;
  log_wide("home", base);
  int done = 0;
  int seen = 0;
  for (int jre = 0; jre < 2 && !done; ++jre) {
    for (const wchar_t* layout = layouts; !done && *layout; layout += wcslen(layout) + 1) {
      wchar_t* dll = wide_join(base, jre ? L"\\jre" : L"", layout);
      if (dll && wide_file_exists(dll)) {
        seen = 1;
        done = try_library(search, dll);
      }
      free(dll);
    }
  }
  if (!seen) note_skip(search, base, "no jvm.dll below this folder");
  free(base);
  return done;
}

/* A registry string value as a new wide text, or null; variables in a REG_EXPAND_SZ value are
 * expanded (the system does it unless asked not to). */
static wchar_t* registry_text(HKEY key, const wchar_t* name) {
  DWORD size = 0;
  wchar_t* value = NULL;
  if (advapi.RegGetValueW(key, NULL, name, RRF_RT_REG_SZ, NULL, NULL, &size) == ERROR_SUCCESS) {
    size += sizeof(wchar_t); /* room for the ending zero even when the value has none */
    value = (wchar_t*)malloc(size);
  }
  if (value &&
      advapi.RegGetValueW(key, NULL, name, RRF_RT_REG_SZ, NULL, value, &size) != ERROR_SUCCESS) {
    free(value);
    value = NULL;
  }
  return value;
}

/* The key `path` below `parent` in the launcher's own view of the registry, or null. */
static HKEY open_registry_key(HKEY parent, const wchar_t* path) {
  HKEY key;
  REGSAM view = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
  return advapi.RegOpenKeyExW(parent, path, 0, KEY_READ | view, &key) == ERROR_SUCCESS ? key : NULL;
}

/* `source` names the parent key ("registry HKLM\\...\\"); the version is added for the time its
 * candidates are tried. */
static int try_registry_version(search_t* search, HKEY parent, const wchar_t* version,
                                text_t* source) {
  HKEY key = open_registry_key(parent, version);
  if (!key) return 0;
  int done = 0;
  const size_t kept = source->size;
  char* version_utf8 = wide_to_utf8(version);
  text_append(source, version_utf8 ? version_utf8 : "?");
  free(version_utf8);
  search->source = text_str(source);
  wchar_t* library = registry_text(key, L"RuntimeLib");
  if (library) {
    done = try_library(search, library);
    free(library);
  } else {
    wchar_t* home = registry_text(key, L"JavaHome");
    if (home) done = try_home(search, home);
    free(home);
  }
  source->size = kept;
  if (source->data) source->data[kept] = 0;
  advapi.RegCloseKey(key);
  return done;
}

static int try_registry_key(search_t* search, HKEY root, const wchar_t* path) {
  HKEY key = advapi_load() ? open_registry_key(root, path) : NULL;
  if (!key) return 0;
  log_wide("registry", path);
  char* path_utf8 = wide_to_utf8(path);
  text_t name_text = {0};
  text_append(&name_text, root == HKEY_CURRENT_USER ? "registry HKCU\\" : "registry HKLM\\");
  text_append(&name_text, path_utf8 ? path_utf8 : "?");
  text_append(&name_text, "\\");
  free(path_utf8);
  wchar_t* current = registry_text(key, L"CurrentVersion");
  int done = current && try_registry_version(search, key, current, &name_text);
  wchar_t name[256];
  for (DWORD i = 0; !done; ++i) {
    DWORD length = sizeof name / sizeof name[0];
    if (advapi.RegEnumKeyExW(key, i, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    if (current && _wcsicmp(current, name) == 0) continue;
    done = try_registry_version(search, key, name, &name_text);
  }
  text_free(&name_text);
  free(current);
  advapi.RegCloseKey(key);
  return done;
}

/* The keys of the runtimes (JRE) and then of the development kits (JDK), below
 * SOFTWARE\\JavaSoft\\; tries `count` of them from `first`. */
static int try_registry(search_t* search, HKEY root, int first, int count) {
  static const wchar_t* const keys[] = {L"Java Runtime Environment", L"JRE",
                                        L"Java Development Kit", L"JDK"};
  int done = 0;
  for (int i = first; !done && i < first + count; ++i) {
    wchar_t* path = wide_join(L"SOFTWARE\\JavaSoft\\", keys[i], NULL);
    done = path && try_registry_key(search, root, path);
    free(path);
  }
  return done;
}

/* Each java.exe in the folders of PATH, in their order: the home is the folder above its bin,
 * after every link to it is followed. The current folder and relative entries are not searched;
 * a home reached twice is tried once. */
static int try_path(search_t* search) {
  wchar_t* value = wide_getenv(L"PATH");
  char* entries = value ? wide_to_utf8(value) : NULL;
  free(value);
  text_t folder = {0};
  wchar_t** homes = NULL;
  size_t home_count = 0;
  int done = 0;
  for (const char* cursor = entries ? entries : ""; !done && path_next_folder(&cursor, &folder);) {
    size_t length = folder.size;
    if (folder.data[length - 1] == '\\' || folder.data[length - 1] == '/') {
      folder.data[--folder.size] = 0;
    }
    wchar_t* wide = utf8_to_wide(text_str(&folder));
    wchar_t* java = wide ? wide_join(wide, L"\\java.exe", NULL) : NULL;
    free(wide);
    wchar_t* home = NULL;
    if (java && wide_file_exists(java)) {
      log_wide("java.exe", java);
      home = file_final_path(java);
      if (!home) home = candidate_full_path(search, java);
    }
    free(java);
    if (!home) continue;
    wide_strip_last(home); /* bin */
    wide_strip_last(home); /* home */
    int seen = 0;
    for (size_t i = 0; i < home_count && !seen; ++i) seen = _wcsicmp(homes[i], home) == 0;
    wchar_t** grown = seen ? NULL : (wchar_t**)realloc(homes, sizeof(wchar_t*) * (home_count + 1));
    if (grown) {
      homes = grown;
      homes[home_count++] = home;
      done = try_home(search, home);
    } else {
      free(home);
    }
  }
  for (size_t i = 0; i < home_count; ++i) free(homes[i]);
  free(homes);
  text_free(&folder);
  free(entries);
  return done;
}

static int try_digit(search_t* search, const wchar_t* folder, char digit) {
  char label[2] = {digit, 0};
  log_line("search", label);
  switch (digit) {
    case '0': {
      search->source = "bundled";
      int done = 0;
      for (const wchar_t* name = L"\\jre\0\\runtime\0"; !done && *name; name += wcslen(name) + 1) {
        wchar_t* home = wide_join(folder, name, NULL);
        done = home && wide_folder_exists(home) && try_home(search, home);
        free(home);
      }
      return done;
    }
    case '1': {
      search->source = "JAVA_HOME";
      wchar_t* value = wide_getenv(L"JAVA_HOME");
      char* utf8 = value ? wide_to_utf8(value) : NULL;
      text_t entry = {0};
      if (utf8) home_variable_folder(utf8, &entry);
      wchar_t* home = entry.size ? utf8_to_wide(text_str(&entry)) : NULL;
      int done = home && try_home(search, home);
      free(home);
      text_free(&entry);
      free(utf8);
      free(value);
      return done;
    }
    case '2':
      return try_registry(search, HKEY_LOCAL_MACHINE, 0, 2);
    case '3':
      return try_registry(search, HKEY_LOCAL_MACHINE, 2, 2);
    case '4':
      search->source = "PATH";
      return try_path(search);
    case '5':
      return try_registry(search, HKEY_CURRENT_USER, 0, 4);
    default:
      return 0;
  }
}

/* Replaces the lines of the candidates passed over with the failure details. */
static void finish_report(java_runtime_t* runtime, const char* places) {
  text_t lines = runtime->tried;
  memset(&runtime->tried, 0, sizeof runtime->tried);
  candidate_report_text(text_str(&lines), places, &runtime->tried);
  if (lines.failed) runtime->tried.failed = 1;
  text_free(&lines);
}

int java_search(const wchar_t* folder, const char* jvm_dll, const char* order, const char* minimum,
                int kind, java_runtime_t* runtime) {
  search_t search = {minimum, runtime, 0, "jvm.dll setting", kind, NULL, ""};
  char places[7] = "";
  int done = 0;
  if (*jvm_dll) {
    text_t path = {0};
    expand_variables(jvm_dll, &path, environment_lookup, NULL);
    wchar_t* wide = utf8_to_wide(text_str(&path));
    wchar_t* full = NULL;
    if (wide && !is_absolute_path(text_str(&path))) full = wide_join(folder, L"\\", wide);
    search.explicit_dll = 1;
    done = try_library(&search, full ? full : wide ? wide : L"");
    free(full);
    free(wide);
    text_free(&path);
  } else {
    search_places(order, places);
    for (const char* digit = places; !done && *digit; ++digit) {
      done = try_digit(&search, folder, *digit);
    }
  }
  if (!done && search.other) {
    runtime->java = search.other;
    memcpy(runtime->version, search.other_version, sizeof runtime->version);
    search.other = NULL;
    log_wide("accepted", runtime->java);
    done = 1;
  }
  free(search.other);
  if (!done) finish_report(runtime, places);
  return done;
}

void java_runtime_free(java_runtime_t* runtime) {
  free(runtime->dll);
  free(runtime->bin);
  free(runtime->java);
  text_free(&runtime->tried);
  runtime->dll = runtime->bin = runtime->java = NULL;
}
