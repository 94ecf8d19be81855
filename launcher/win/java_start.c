#include "java_start.h"

#include <jni.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "class_archive.h"
#include "command_line.h"
#include "java_child.h"
#include "jvm_start.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "service.h"
#include "wtext.h"

typedef jint(JNICALL* create_vm_fn)(JavaVM**, void**, void*);

/* Appends `utf8` in the ANSI code page, which the virtual machine reads its options in. A path
 * with letters the code page lacks, or a class path item holding the separator ";", is given in
 * its short form when the system has one; any other text the code page cannot hold is refused
 * rather than passed with "?" in it. */
static int encode_ansi(void* context, const char* utf8, int is_path, text_t* out) {
  (void)context;
  wchar_t* wide = utf8_to_wide(utf8);
  int lossy = 0;
  char* ansi = wide ? wide_to_ansi(wide, &lossy) : NULL;
  if (is_path == OPTION_NEAREST) lossy = 0;
  if (ansi && is_path && (lossy || (is_path == OPTION_CLASS_PATH_ITEM && strchr(utf8, ';')))) {
    wchar_t short_path[MAX_PATH];
    DWORD length = GetShortPathNameW(wide, short_path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      int still_lossy = 0;
      char* shorter = wide_to_ansi(short_path, &still_lossy);
      if (shorter && !still_lossy) {
        free(ansi);
        ansi = shorter;
        lossy = 0;
      } else {
        free(shorter);
      }
    }
  }
  int encoded = ansi && !lossy;
  if (encoded) text_append(out, ansi);
  if (!ansi) out->failed = 1;
  free(ansi);
  free(wide);
  return encoded;
}

static void log_utf8(void* context, const char* label, const char* value) {
  (void)context;
  log_line(label, value);
}

static void exit_logged(int code) {
  log_number("exit code", code);
  service_exiting(code);
  log_close();
}

static void main_called(void* context, JavaVM* vm) {
  (void)context;
  class_archive_check(vm);
  service_main_called(vm);
}

static int report_utf8(void* context, int message_id, const char* argument, const char* details) {
  (void)context;
  return report_failure_utf8(message_id, argument, details);
}

typedef struct {
  void (*body)(void*);
  void* argument;
} thread_start_t;

static DWORD WINAPI thread_main(void* argument) {
  thread_start_t* start = (thread_start_t*)argument;
  start->body(start->argument);
  return 0;
}

/* The application's main thread: its stack is reserved at the size asked for, as java does. */
static int run_thread(void* context, size_t stack_size, void (*body)(void*), void* argument) {
  (void)context;
  thread_start_t start = {body, argument};
  HANDLE thread =
      CreateThread(NULL, stack_size, thread_main, &start, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
  if (!thread) return 0;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return 1;
}

int java_start(const java_runtime_t* runtime, const wchar_t* folder, const char* classpath,
               const char* extracted, int extracted_count, const char* options,
               const char* user_options, int user_option_count, const char* main_class) {
  int code = 0;
  HMODULE library = NULL;
  jvm_options_t vm_options;
  memset(&vm_options, 0, sizeof vm_options);
  char* folder_utf8 = wide_to_utf8(folder);
  char* library_utf8 = wide_to_utf8(runtime->java ? runtime->java : runtime->dll);
  utf16_t** argv = NULL;
  int argc = 0;

  if (!folder_utf8 || !library_utf8) {
    code = report_failure_utf8(0, "the virtual machine's options", NULL);
    goto done;
  }
  argv = split_command_line((const utf16_t*)GetCommandLineW(), &argc);
  /* main gets the arguments after the program name and the service-mode argument. */
  int skipped = 1 + service_skipped_arguments();
  if (argc < skipped) skipped = argc;
  /* The command as java names it for tools (jps, jcmd): the main class and the arguments. */
  text_t command = {0};
  text_append_all(&command, "-Dsun.java.command=", main_class, NULL);
  for (int i = skipped; argv && i < argc; ++i) {
    char* argument = wide_to_utf8((const wchar_t*)argv[i]);
    text_append_all(&command, " ", argument ? argument : "?", NULL);
    free(argument);
  }
  int built =
      jvm_options_build(&vm_options, classpath, extracted, extracted_count, ';', folder_utf8,
                        options, runtime->version, environment_lookup, NULL, encode_ansi, NULL);
  if (built == 1) {
    built = jvm_options_add(&vm_options, user_options, user_option_count, OPTION_TEXT, encode_ansi,
                            NULL);
  }
  /* The archive's name covers every option so far: sun.java.command, which changes with the
   * arguments, comes after. */
  if (built == 1) built = class_archive_options(runtime, &vm_options, encode_ansi);
  /* A child java.exe names its command itself. */
  if (built == 1 && !runtime->java) {
    built = jvm_options_add(&vm_options, text_str(&command), 1, OPTION_NEAREST, encode_ansi, NULL);
  }
  if (!argv || command.failed) built = -1;
  text_free(&command);
  if (built < 0) {
    code = report_failure_utf8(0, "the virtual machine's options", NULL);
    goto done;
  }
  if (built == 0) {
    text_t details = {0};
    text_append_all(&details, "The option ", text_str(&vm_options.refused),
                    " holds letters that the system's ANSI code page cannot represent, and the "
                    "virtual machine reads its options in that code page.",
                    NULL);
    log_line("refused option", text_str(&vm_options.refused));
    code = details.failed ? report_failure_utf8(0, "the failure text", NULL)
                          : report_failure_utf8(MSG_CREATE_JVM, library_utf8, text_str(&details));
    text_free(&details);
    goto done;
  }
  if (runtime->java) {
    code = java_child(runtime->java, &vm_options, main_class, (const utf16_t* const*)argv + skipped,
                      argc - skipped);
    goto done;
  }
  /* The library and its own dependencies come from the runtime, never the current folder. */
  if (runtime->bin) SetDllDirectoryW(runtime->bin);
  library = LoadLibraryExW(runtime->dll, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) {
    code = report_system_failure(MSG_LOAD_JVM, runtime->dll, GetLastError(), NULL);
    goto done;
  }
  jvm_host_t host;
  memset(&host, 0, sizeof host);
  host.create_vm = (create_vm_fn)(void (*)(void))GetProcAddress(library, "JNI_CreateJavaVM");
  if (!host.create_vm) {
    host.create_vm = (create_vm_fn)(void (*)(void))GetProcAddress(library, "_JNI_CreateJavaVM@12");
  }
  if (!host.create_vm) {
    code = report_failure(MSG_NO_JNI, runtime->dll, NULL);
    goto done;
  }
  host.run_thread = run_thread;
  host.report = report_utf8;
  host.log = log_utf8;
  /* Only the service needs to know of System.exit, to report the service stopped with its code;
   * an application's virtual machine gets no hook, which it would list among its arguments. */
  if (service_skipped_arguments()) host.on_exit = exit_logged;
  host.on_main = main_called;
  jvm_launch_t launch;
  memset(&launch, 0, sizeof launch);
  launch.options = &vm_options;
  launch.library = library_utf8;
  launch.main_class = main_class;
  launch.arguments = (const jchar* const*)argv + skipped;
  launch.argument_count = argc - skipped;
  code = jvm_start(&host, &launch);

done:
  free(argv);
  free(folder_utf8);
  free(library_utf8);
  jvm_options_free(&vm_options);
  /* The library stays loaded: the virtual machine cannot be unloaded safely. */
  (void)library;
  return code;
}
