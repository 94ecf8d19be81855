#include "class_archive.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "advapi.h"
#include "class_sharing.h"
#include "launcher_contract.h"
#include "log.h"
#include "private_folder.h"
#include "resources.h"
#include "wtext.h"

/* The fields of the helper variable, in order, separated by line feeds. */
enum {
  kFieldParent, /* the process to wait for (decimal id); 0: dump the archive now */
  kFieldMethod, /* CDS_CLASS_LIST or CDS_AT_EXIT */
  kFieldVersion,
  kFieldWork,    /* the class list or the archive the start wrote */
  kFieldArchive, /* where the archive goes */
  kFieldBin,     /* the runtime's bin folder, may be empty */
  kFieldDll,
  kFieldClassPath, /* the class-path option as the application's virtual machine got it */
  kFieldCount
};

/* The archive this start gave the virtual machine to map (folder\name, no extension); null when
 * there is nothing to check. */
static wchar_t* given_base;
/* The class-data folder, open for as long as the launcher runs (set by private_folder_open). */
static HANDLE folder_hold;
/* Whether the folder holds this start's `<name>.rejected` (seen by remove_stale). */
static int rejected_before;

static wchar_t* with_extension(const wchar_t* base, const wchar_t* extension) {
  return wide_join(base, extension, NULL);
}

/* Deletes the file at `path`: the virtual machine writes archives read-only, which would keep
 * them. */
static int remove_file(const wchar_t* path) {
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path);
}

/* Creates an empty file at `path` unless one is there. */
static void touch(const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

/* True when `path` is a plain file (no link, no folder) that starts with `magic`: an archive the
 * virtual machine finished writing. */
static int is_complete_archive(const wchar_t* path, unsigned long magic) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info;
  unsigned char start[4];
  DWORD got = 0;
  int complete =
      GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      ReadFile(file, start, sizeof start, &got, NULL) && got == sizeof start &&
      read_u32(start) == magic;
  CloseHandle(file);
  return complete;
}

static unsigned long magic_of(int method) {
  return method == CDS_CLASS_LIST ? CDS_STATIC_MAGIC : CDS_DYNAMIC_MAGIC;
}

/* %LOCALAPPDATA%\\Korvane Ostrel\\cds, whose parent is made when `make` is set; null when
 * LOCALAPPDATA is not set. */
static wchar_t* folder_path(int make) {
  wchar_t* local = wide_getenv(L"LOCALAPPDATA");
  wchar_t* base = local ? wide_join(local, L"\\Korvane Ostrel", NULL) : NULL;
  wchar_t* folder = base ? wide_join(base, L"\\cds", NULL) : NULL;
  free(local);
  if (base && make) CreateDirectoryW(base, NULL);
  free(base);
  return folder;
}

/* Makes or checks the class-data folder `folder` and holds it open as folder_hold. Returns null
 * when it may be used; else why not, with nothing held (and the error logged). */
static const char* hold_folder(const wchar_t* folder) {
  PSID user = advapi_current_user();
  const char* note = NULL;
  int only_user = 0;
  DWORD error =
      user ? private_folder_open(folder, user, &only_user, &folder_hold, &note) : GetLastError();
  free(user);
  if (error) {
    log_number("cds folder error", (long)error);
    return note ? note : "The folder cannot be made or opened.";
  }
  if (only_user) return NULL;
  CloseHandle(folder_hold);
  return "The folder is open to other users.";
}

/* The class-data folder below %LOCALAPPDATA%, made when missing and held open; null (with the
 * reason logged) when it cannot be used: missing, a link, another user's, or open to others, whose
 * files this user must not map. */
static wchar_t* open_folder(void) {
  wchar_t* folder = folder_path(1);
  if (!folder) {
    log_line("cds off", "LOCALAPPDATA is not set");
    return NULL;
  }
  log_wide("cds folder", folder);
  const char* note = hold_folder(folder);
  if (note) {
    log_line("cds off", note);
    free(folder);
    return NULL;
  }
  return folder;
}

/* The folder as the virtual machine can be given it in the ANSI code page, as UTF-8: as it is,
 * or its short form; null when neither fits the code page. */
static char* ansi_safe(const wchar_t* folder) {
  int lossy = 0;
  char* ansi = wide_to_ansi(folder, &lossy);
  int fits = ansi && !lossy;
  free(ansi);
  if (fits) return wide_to_utf8(folder);
  wchar_t shorter[MAX_PATH];
  DWORD length = GetShortPathNameW(folder, shorter, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return NULL;
  ansi = wide_to_ansi(shorter, &lossy);
  fits = ansi && !lossy;
  free(ansi);
  return fits ? wide_to_utf8(shorter) : NULL;
}

/* Adds the size and last-write time of each class-path item of `items` (UTF-8, joined with ";"). */
static void add_item_stamps(cds_name_t* name, const char* items) {
  while (*items) {
    const char* end = strchr(items, ';');
    size_t length = end ? (size_t)(end - items) : strlen(items);
    text_t item = {0};
    text_append_n(&item, items, length);
    wchar_t* wide = utf8_to_wide(text_str(&item));
    WIN32_FILE_ATTRIBUTE_DATA data;
    memset(&data, 0, sizeof data);
    if (!wide || !GetFileAttributesExW(wide, GetFileExInfoStandard, &data))
      memset(&data, 0, sizeof data);
    unsigned long stamp[4] = {data.nFileSizeHigh, data.nFileSizeLow,
                              data.ftLastWriteTime.dwHighDateTime,
                              data.ftLastWriteTime.dwLowDateTime};
    cds_name_add(name, stamp, sizeof stamp);
    free(wide);
    text_free(&item);
    items += length;
    if (*items) ++items;
  }
}

/* The archive's name for this launcher, runtime and options (see cds_name_t): the runtime's
 * version, every option (the class path among them) and each class-path file's size and time
 * complete it. Returns 0 when memory ran out. */
static int archive_name(const java_runtime_t* runtime, const jvm_options_t* options,
                        char out[CDS_NAME_LENGTH + 1]) {
  wchar_t* self = wide_module_path();
  if (!self) return 0;
  cds_name_t name;
  cds_name_start(&name);
  cds_name_add_first(&name, self, wcslen(self) * sizeof *self);
  cds_name_add_first(&name, runtime->dll, wcslen(runtime->dll) * sizeof *runtime->dll);
  cds_name_add(&name, runtime->version, strlen(runtime->version));
  const char* option = text_str(&options->utf8);
  for (int i = 0; i < options->count; ++i, option += strlen(option) + 1) {
    cds_name_add(&name, option, strlen(option));
    if (strncmp(option, JVM_CLASS_PATH_OPTION, sizeof JVM_CLASS_PATH_OPTION - 1) == 0)
      add_item_stamps(&name, option + sizeof JVM_CLASS_PATH_OPTION - 1);
  }
  cds_name_text(&name, out);
  free(self);
  return 1;
}

/* Deletes the files of earlier archives of this launcher and runtime in `folder` (open as
 * folder_hold): the same first part as `own`, another second part. A file in use stays. Notes in
 * rejected_before whether `own` was rejected before. */
static void remove_stale(const wchar_t* folder, const char* own) {
  union {
    FILE_FULL_DIR_INFO entry;
    char bytes[4096];
  } list;
  while (GetFileInformationByHandleEx(folder_hold, FileFullDirectoryInfo, &list, sizeof list)) {
    for (FILE_FULL_DIR_INFO* entry = &list.entry;;
         entry = (FILE_FULL_DIR_INFO*)((char*)entry + entry->NextEntryOffset)) {
      const wchar_t* name = entry->FileName;
      int same_first = entry->FileNameLength / sizeof *name > CDS_NAME_LENGTH &&
                       !(entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                       name[CDS_FIRST_PART_LENGTH] == L'-';
      int same_all = same_first;
      for (int i = 0; i < CDS_NAME_LENGTH && same_first; ++i) {
        if (i < CDS_FIRST_PART_LENGTH && name[i] != (wchar_t)own[i]) same_first = 0;
        if (name[i] != (wchar_t)own[i]) same_all = 0;
      }
      static const wchar_t kRejected[] = L".rejected";
      enum { kRejectedLength = sizeof kRejected / sizeof *kRejected - 1 };
      if (same_all && entry->FileNameLength / sizeof *name == CDS_NAME_LENGTH + kRejectedLength &&
          memcmp(name + CDS_NAME_LENGTH, kRejected, sizeof kRejected - sizeof *kRejected) == 0)
        rejected_before = 1;
      if (same_first && !same_all) {
        wchar_t file[CDS_NAME_LENGTH + 32];
        size_t length = entry->FileNameLength / sizeof *name;
        if (length < sizeof file / sizeof *file) {
          memcpy(file, name, length * sizeof *name);
          file[length] = 0;
          wchar_t* path = wide_join(folder, L"\\", file);
          if (path && remove_file(path)) log_wide("cds removed", path);
          free(path);
        }
      }
      if (!entry->NextEntryOffset) break;
    }
  }
}

enum { kVariableLength = sizeof CLASS_ARCHIVE_HELPER_VARIABLE / sizeof(wchar_t) - 1 };

/* The helper variable's entry of the environment: its name, "=" and the fields joined with line
 * feeds; null when a field holds a line feed itself. */
static wchar_t* helper_entry(const wchar_t* const fields[kFieldCount]) {
  size_t size = kVariableLength + 1;
  for (int i = 0; i < kFieldCount; ++i) {
    if (wcschr(fields[i], L'\n')) return NULL;
    size += wcslen(fields[i]) + 1;
  }
  wchar_t* entry = (wchar_t*)malloc(size * sizeof *entry);
  if (!entry) return NULL;
  memcpy(entry, CLASS_ARCHIVE_HELPER_VARIABLE, kVariableLength * sizeof *entry);
  wchar_t* at = entry + kVariableLength;
  for (int i = 0; i < kFieldCount; ++i) {
    size_t length = wcslen(fields[i]);
    *at++ = i ? L'\n' : L'=';
    memcpy(at, fields[i], length * sizeof *at);
    at += length;
  }
  *at = 0;
  return entry;
}

/* This process's environment with `entry` (see helper_entry) in place of any helper variable. */
static wchar_t* helper_environment(const wchar_t* entry) {
  wchar_t* own = GetEnvironmentStringsW();
  size_t entry_size = wcslen(entry) + 1;
  size_t size = entry_size + 1;
  for (const wchar_t* other = own; other && *other; other += wcslen(other) + 1)
    size += wcslen(other) + 1;
  wchar_t* block = (wchar_t*)malloc(size * sizeof *block);
  wchar_t* at = block;
  for (const wchar_t* other = own; block && other && *other;) {
    size_t length = wcslen(other) + 1;
    /* The name and "=", in any letter case, as the system compares names. */
    if (_wcsnicmp(other, entry, kVariableLength + 1) != 0) {
      memcpy(at, other, length * sizeof *at);
      at += length;
    }
    other += length;
  }
  if (block) {
    memcpy(at, entry, entry_size * sizeof *at);
    at[entry_size] = 0;
  }
  if (own) FreeEnvironmentStringsW(own);
  return block;
}

/* Starts the launcher itself as a helper with `fields`: detached from the console, at a low
 * priority, outside the launcher's job where that is allowed, with no handle of this process,
 * in `folder`. Returns the process handle, or null. */
static HANDLE start_helper(const wchar_t* const fields[kFieldCount], const wchar_t* folder) {
  wchar_t* value = helper_entry(fields);
  wchar_t* environment = value ? helper_environment(value) : NULL;
  wchar_t* self = wide_module_path();
  wchar_t* line = self ? wide_join(L"\"", self, L"\"") : NULL;
  HANDLE process = NULL;
  if (environment && line) {
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS | BELOW_NORMAL_PRIORITY_CLASS;
    BOOL ok = CreateProcessW(self, line, NULL, NULL, FALSE, flags | CREATE_BREAKAWAY_FROM_JOB,
                             environment, folder, &startup, &started);
    if (!ok) {
      ok = CreateProcessW(self, line, NULL, NULL, FALSE, flags, environment, folder, &startup,
                          &started);
    }
    if (ok) {
      CloseHandle(started.hThread);
      process = started.hProcess;
    } else {
      log_number("cds helper error", (long)GetLastError());
    }
  }
  free(line);
  free(self);
  free(environment);
  free(value);
  return process;
}

/* The class-path option of `options` as the virtual machine gets it, in UTF-16; "" when there
 * is none. */
static wchar_t* class_path_text(const jvm_options_t* options) {
  const char* text = text_str(&options->texts);
  for (int i = 0; i < options->count; ++i, text += strlen(text) + 1) {
    if (strncmp(text, JVM_CLASS_PATH_OPTION, sizeof JVM_CLASS_PATH_OPTION - 1) == 0)
      return ansi_to_wide(text);
  }
  return ansi_to_wide("");
}

/* Starts the helper that waits for this process and puts the archive that `work` becomes in
 * place at `archive`. Returns 1 when it runs. */
static int start_waiter(const java_runtime_t* runtime, const jvm_options_t* options, int method,
                        const wchar_t* folder, const char* work, const char* archive) {
  wchar_t parent[16], method_text[4];
  _snwprintf(parent, 16, L"%lu", GetCurrentProcessId());
  parent[15] = 0;
  _snwprintf(method_text, 4, L"%d", method);
  method_text[3] = 0;
  wchar_t* version = utf8_to_wide(runtime->version);
  wchar_t* work_wide = utf8_to_wide(work);
  wchar_t* archive_wide = utf8_to_wide(archive);
  wchar_t* class_path = class_path_text(options);
  int started = 0;
  if (version && work_wide && archive_wide && class_path) {
    const wchar_t* fields[kFieldCount] = {parent,       method_text,
                                          version,      work_wide,
                                          archive_wide, runtime->bin ? runtime->bin : L"",
                                          runtime->dll, class_path};
    HANDLE helper = start_helper(fields, folder);
    if (helper) CloseHandle(helper);
    started = helper != NULL;
  }
  free(class_path);
  free(archive_wide);
  free(work_wide);
  free(version);
  return started;
}

int class_archive_options(const java_runtime_t* runtime, jvm_options_t* options,
                          option_encode_fn encode) {
  int method = cds_method(runtime->version);
  const char* user_setting = cds_user_setting(text_str(&options->utf8), options->count);
  if (config_number(CFG_CLASS_DATA_SHARING, 1) == 0) {
    log_line("cds off", "The configuration turns it off.");
    return 1;
  }
  if (method == CDS_NONE) {
    log_line("cds off", "The runtime's version is below 10 or unknown.");
    return 1;
  }
  if (runtime->java) {
    log_line("cds off", "The runtime is started as a child.");
    return 1;
  }
  if (user_setting) {
    log_line("cds off (set by an option)", user_setting);
    return 1;
  }
  char name[CDS_NAME_LENGTH + 1];
  wchar_t* folder = open_folder();
  char* safe = folder ? ansi_safe(folder) : NULL;
  wchar_t* wide_name = NULL;
  wchar_t* base = NULL;
  wchar_t* archive = NULL;
  wchar_t* failed = NULL;
  text_t archive_utf8 = {0}, work = {0}, list = {0};
  int result = 1;
  if (!folder) goto done;
  if (!safe || !archive_name(runtime, options, name)) {
    log_line("cds off", "The folder's path does not fit the ANSI code page.");
    goto done;
  }
  remove_stale(folder, name);
  wide_name = utf8_to_wide(name);
  base = wide_name ? wide_join(folder, L"\\", wide_name) : NULL;
  archive = base ? with_extension(base, L".jsa") : NULL;
  failed = base ? with_extension(base, L".failed") : NULL;
  if (!failed) goto done;
  if (wide_file_exists(failed)) {
    log_wide("cds off (making it failed before)", failed);
    goto done;
  }
  text_append_all(&archive_utf8, safe, "\\", name, ".jsa", NULL);
  int step = CDS_USE;
  if (method != CDS_AUTO_CREATE && !is_complete_archive(archive, magic_of(method))) {
    if (wide_file_exists(archive) && remove_file(archive)) log_wide("cds damaged", archive);
    step = CDS_RECORD;
    /* ".<process id, 8 hexadecimal digits>." */
    char id[11] = ".";
    for (int i = 0; i < 8; ++i)
      id[1 + i] = "0123456789abcdef"[GetCurrentProcessId() >> (28 - 4 * i) & 15];
    id[9] = '.';
    id[10] = 0;
    text_append_all(&work, safe, "\\", name, id, method == CDS_CLASS_LIST ? "classlist" : "part",
                    NULL);
    if (work.failed || archive_utf8.failed ||
        !start_waiter(runtime, options, method, folder, text_str(&work), text_str(&archive_utf8))) {
      log_line("cds off", "The helper cannot be started.");
      goto done;
    }
  }
  int count =
      cds_options(method, step, runtime->version, text_str(&archive_utf8), text_str(&work), &list);
  if (list.failed || archive_utf8.failed) goto done;
  result = jvm_options_add(options, text_str(&list), count, OPTION_TEXT, encode, NULL);
  if (step == CDS_RECORD) {
    log_line(method == CDS_CLASS_LIST ? "cds recording class list" : "cds recording archive",
             text_str(&work));
  } else {
    log_wide(method == CDS_AUTO_CREATE ? "cds automatic archive" : "cds archive", archive);
    if (method != CDS_AUTO_CREATE) given_base = base, base = NULL;
  }
done:
  text_free(&archive_utf8);
  text_free(&work);
  text_free(&list);
  free(failed);
  free(archive);
  free(base);
  free(wide_name);
  free(safe);
  free(folder);
  return result;
}

void class_archive_check(JavaVM* vm) {
  if (!given_base) return;
  JNIEnv* env = NULL;
  if ((*vm)->GetEnv(vm, (void**)&env, JNI_VERSION_1_2) != JNI_OK || !env) return;
  /* java -version shows it too: "sharing" in java.vm.info once an archive is mapped. */
  jclass system = (*env)->FindClass(env, "java/lang/System");
  jmethodID get = system ? (*env)->GetStaticMethodID(env, system, "getProperty",
                                                     "(Ljava/lang/String;)Ljava/lang/String;")
                         : NULL;
  jstring key = get ? (*env)->NewStringUTF(env, "java.vm.info") : NULL;
  jstring value = key ? (jstring)(*env)->CallStaticObjectMethod(env, system, get, key) : NULL;
  const char* info = value ? (*env)->GetStringUTFChars(env, value, NULL) : NULL;
  int known = info != NULL;
  int shared = info && strstr(info, "sharing") != NULL;
  if (info) (*env)->ReleaseStringUTFChars(env, value, info);
  (*env)->ExceptionClear(env);
  if (value) (*env)->DeleteLocalRef(env, value);
  if (key) (*env)->DeleteLocalRef(env, key);
  if (system) (*env)->DeleteLocalRef(env, system);
  wchar_t* archive = with_extension(given_base, L".jsa");
  if (!known || !archive) {
    free(archive);
    return;
  }
  if (shared) {
    log_wide("cds mapped", archive);
    /* An archive of this name was rejected before and this one is mapped: the rejected one was
     * made from files that changed after it, such as a JAR that a class-path JAR names in its
     * Class-Path, which the runtime checks and the name does not cover. Only a rejection right
     * after another gives up on the name. */
    wchar_t* rejected = rejected_before ? with_extension(given_base, L".rejected") : NULL;
    if (rejected && DeleteFileW(rejected)) log_wide("cds rejection cleared", rejected);
    free(rejected);
  } else {
    /* A second rejection in a row of an archive of the same name gives up on it: each new one
     * would be rejected the same way. */
    wchar_t* rejected = with_extension(given_base, L".rejected");
    wchar_t* failed = with_extension(given_base, L".failed");
    log_wide("cds rejected", archive);
    remove_file(archive);
    if (rejected && failed) touch(wide_file_exists(rejected) ? failed : rejected);
    free(failed);
    free(rejected);
  }
  free(archive);
}

/* Waits for the process `id` to end, when it is the one that started this process: one made
 * after this process has the same id only because that one has ended. */
static void wait_for_parent(DWORD id) {
  HANDLE parent = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!parent) return;
  FILETIME parent_start, own_start, unused[3];
  if (GetProcessTimes(parent, &parent_start, &unused[0], &unused[1], &unused[2]) &&
      GetProcessTimes(GetCurrentProcess(), &own_start, &unused[0], &unused[1], &unused[2]) &&
      CompareFileTime(&parent_start, &own_start) <= 0) {
    WaitForSingleObject(parent, INFINITE);
  }
  CloseHandle(parent);
}

/* The options of a dump in the ANSI code page, for JavaVMOption. */
static int dump_archive(wchar_t* fields[kFieldCount]) {
  if (*fields[kFieldBin]) SetDllDirectoryW(fields[kFieldBin]);
  HMODULE library = LoadLibraryExW(fields[kFieldDll], NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  jint(JNICALL * create)(JavaVM**, void**, void*) =
      library ? (jint(JNICALL*)(JavaVM**, void**, void*))(void (*)(void))GetProcAddress(
                    library, "JNI_CreateJavaVM")
              : NULL;
  char* version = wide_to_utf8(fields[kFieldVersion]);
  char* work = wide_to_utf8(fields[kFieldWork]);
  char* archive = wide_to_utf8(fields[kFieldArchive]);
  text_t list = {0}, ansi = {0};
  int count = version && work && archive
                  ? cds_options(CDS_CLASS_LIST, CDS_DUMP, version, archive, work, &list)
                  : 0;
  JavaVMOption options[8];
  int used = 0;
  int lossy = 0;
  const char* option = text_str(&list);
  /* Each option in the code page, one after the other in `ansi`; pointers are set once the text
   * stops growing. */
  for (int i = 0; i < count && i < 7; ++i, option += strlen(option) + 1) {
    wchar_t* wide = utf8_to_wide(option);
    char* text = wide ? wide_to_ansi(wide, &lossy) : NULL;
    if (text) text_append_n(&ansi, text, strlen(text) + 1);
    free(text);
    free(wide);
    ++used;
  }
  if (*fields[kFieldClassPath]) {
    char* text = wide_to_ansi(fields[kFieldClassPath], &lossy);
    if (text) text_append_n(&ansi, text, strlen(text) + 1);
    free(text);
    ++used;
  }
  int code = 1;
  if (create && !lossy && !ansi.failed && !list.failed &&
      used == count + (*fields[kFieldClassPath] != 0)) {
    char* text = ansi.data;
    for (int i = 0; i < used; ++i, text += strlen(text) + 1) {
      options[i].optionString = text;
      options[i].extraInfo = NULL;
    }
    JavaVMInitArgs init;
    memset(&init, 0, sizeof init);
    init.version = JNI_VERSION_1_2;
    init.nOptions = used;
    init.options = options;
    init.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = NULL;
    JNIEnv* env = NULL;
    /* The virtual machine ends the process once the archive is written, with exit code 0. */
    create(&vm, (void**)&env, &init);
  }
  text_free(&list);
  text_free(&ansi);
  free(archive);
  free(work);
  free(version);
  return code;
}

/* After the application's process ended: puts the archive in place, or dumps it from the class
 * list in a process of its own and then puts it in place. */
static int finish_archive(wchar_t* fields[kFieldCount], int method) {
  const wchar_t* work = fields[kFieldWork];
  const wchar_t* archive = fields[kFieldArchive];
  size_t length = wcslen(archive);
  wchar_t* base = wide_join(archive, NULL, NULL);
  if (!base || length < 4) return 1;
  base[length - 4] = 0; /* without ".jsa" */
  wchar_t* failed = with_extension(base, L".failed");
  wchar_t* part = NULL;
  int code = 1;
  if (method == CDS_AT_EXIT) {
    part = wide_join(work, NULL, NULL);
  } else if (wide_file_exists(work)) {
    wchar_t suffix[24];
    _snwprintf(suffix, 24, L".%08lx.part", GetCurrentProcessId());
    suffix[23] = 0;
    part = wide_join(base, suffix, NULL);
    wchar_t zero[] = L"0";
    wchar_t* dump[kFieldCount];
    memcpy(dump, fields, sizeof dump);
    dump[kFieldParent] = zero;
    dump[kFieldArchive] = part;
    HANDLE process = part ? start_helper((const wchar_t* const*)dump, NULL) : NULL;
    DWORD exit_code = 1;
    if (process) {
      WaitForSingleObject(process, INFINITE);
      GetExitCodeProcess(process, &exit_code);
      CloseHandle(process);
    }
    log_number("cds dump exit code", (long)exit_code);
    if (exit_code != 0 && part) remove_file(part);
    if (exit_code != 0 && failed) touch(failed);
    remove_file(work);
  }
  if (part && is_complete_archive(part, magic_of(method))) {
    SetFileAttributesW(archive, FILE_ATTRIBUTE_NORMAL);
    if (MoveFileExW(part, archive, MOVEFILE_REPLACE_EXISTING)) {
      log_wide("cds made", archive);
      code = 0;
    } else {
      log_number("cds move error", (long)GetLastError());
    }
  }
  if (part) remove_file(part);
  free(part);
  free(failed);
  free(base);
  return code;
}

int class_archive_helper(int* code) {
  wchar_t* value = wide_getenv(CLASS_ARCHIVE_HELPER_VARIABLE);
  if (!value) return 0;
  wchar_t* fields[kFieldCount];
  int count = 0;
  for (wchar_t* at = value; at; ++count) {
    wchar_t* next = wcschr(at, L'\n');
    if (next) *next++ = 0;
    if (count < kFieldCount) fields[count] = at;
    at = next;
  }
  wchar_t* end = NULL;
  unsigned long parent = count == kFieldCount ? wcstoul(fields[kFieldParent], &end, 10) : 0;
  int method = count == kFieldCount ? (int)wcstol(fields[kFieldMethod], NULL, 10) : 0;
  /* Anything but what the launcher sets is no helper's work: the launcher then runs as ever. */
  if (count != kFieldCount || !end || *end || (method != CDS_CLASS_LIST && method != CDS_AT_EXIT) ||
      (parent == 0 && method != CDS_CLASS_LIST) || !*fields[kFieldWork] ||
      !*fields[kFieldArchive] || !*fields[kFieldDll]) {
    free(value);
    return 0;
  }
  log_wide(parent ? "cds helper waits for" : "cds helper dumps",
           parent ? fields[kFieldParent] : fields[kFieldWork]);
  /* It touches only files a launcher makes in the class-data folder, named below the folder as
   * the launcher gives it to the runtime. The folder is checked again and held, as by the
   * launcher: one that became a link or another's meanwhile gets nothing from the helper. */
  wchar_t* folder = folder_path(0);
  char* safe = folder ? ansi_safe(folder) : NULL;
  wchar_t* given = safe ? utf8_to_wide(safe) : NULL;
  int inside = given && cds_helper_files((const utf16_t*)given, method, parent == 0,
                                         (const utf16_t*)fields[kFieldWork],
                                         (const utf16_t*)fields[kFieldArchive]);
  const char* note = inside ? hold_folder(folder) : "Its files lie outside the class-data folder.";
  free(given);
  free(safe);
  free(folder);
  if (note) {
    log_line("cds helper refuses the folder", note);
    *code = 1;
  } else if (parent) {
    wait_for_parent((DWORD)parent);
    *code = finish_archive(fields, method);
  } else {
    *code = dump_archive(fields);
  }
  free(value);
  return 1;
}
