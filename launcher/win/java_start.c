#include "java_start.h"

#include <jni.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "command_line.h"
#include "launch_options.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "wtext.h"

typedef jint(JNICALL* create_vm_fn)(JavaVM**, void**, void*);

/* Appends a UTF-8 path in the ANSI code page; a path with letters the code page lacks, or a class
 * path item holding the separator ";" (`list_item`), is given in its short form when the system
 * has one. */
static void append_ansi_path(text_t* out, const char* path, int list_item) {
  wchar_t* wide = utf8_to_wide(path);
  int lossy = 0;
  char* ansi = wide ? wide_to_ansi(wide, &lossy) : NULL;
  if (ansi && (lossy || (list_item && strchr(path, ';')))) {
    wchar_t short_path[MAX_PATH];
    DWORD length = GetShortPathNameW(wide, short_path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      int still_lossy = 0;
      char* shorter = wide_to_ansi(short_path, &still_lossy);
      if (shorter && !still_lossy) {
        free(ansi);
        ansi = shorter;
      } else {
        free(shorter);
      }
    }
  }
  text_append(out, ansi ? ansi : path);
  free(ansi);
  free(wide);
}

static char* ansi_text(const char* utf8) {
  wchar_t* wide = utf8_to_wide(utf8);
  int lossy = 0;
  char* ansi = wide ? wide_to_ansi(wide, &lossy) : NULL;
  free(wide);
  return ansi;
}

static jint JNICALL exit_hook(jint code) {
  log_number("exit code", code);
  log_close();
  return 0;
}

/* Describes a pending Java exception in `details` (its toString) and clears it. */
static wchar_t* exception_text(JNIEnv* env) {
  jthrowable thrown = (*env)->ExceptionOccurred(env);
  if (!thrown) return NULL;
  (*env)->ExceptionClear(env);
  wchar_t* text = NULL;
  jclass object = (*env)->FindClass(env, "java/lang/Object");
  jmethodID to_string =
      object ? (*env)->GetMethodID(env, object, "toString", "()Ljava/lang/String;") : NULL;
  jstring value = to_string ? (jstring)(*env)->CallObjectMethod(env, thrown, to_string) : NULL;
  if (value) {
    jsize length = (*env)->GetStringLength(env, value);
    const jchar* chars = (*env)->GetStringChars(env, value, NULL);
    text = (wchar_t*)malloc(sizeof(wchar_t) * ((size_t)length + 1));
    if (text && chars) {
      memcpy(text, chars, sizeof(wchar_t) * (size_t)length);
      text[length] = 0;
    }
    if (chars) (*env)->ReleaseStringChars(env, value, chars);
  }
  (*env)->ExceptionClear(env);
  return text;
}

int java_start(const java_runtime_t* runtime, const wchar_t* folder, const char* classpath,
               const char* extracted, int extracted_count, const char* options,
               const char* main_class) {
  int code = 0;
  HMODULE library = NULL;
  JavaVM* vm = NULL;
  JNIEnv* env = NULL;
  JavaVMOption* vm_options = NULL;
  text_t class_path = {0}, words = {0}, folder_option = {0}, class_path_option = {0};
  text_t class_name = {0};
  char* folder_utf8 = wide_to_utf8(folder);
  char** ansi_words = NULL;
  int word_count = 0;
  utf16_t** argv = NULL;
  int argc = 0;
  wchar_t* main_wide = utf8_to_wide(main_class);

  /* The library and its own dependencies come from the runtime, never the current folder. */
  if (runtime->bin) SetDllDirectoryW(runtime->bin);
  library = LoadLibraryExW(runtime->dll, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) {
    DWORD error = GetLastError();
    wchar_t* system_text = NULL;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        NULL, error, 0, (LPWSTR)&system_text, 0, NULL);
    code = report_failure(MSG_LOAD_JVM, runtime->dll, system_text);
    LocalFree(system_text);
    goto done;
  }
  create_vm_fn create_vm =
      (create_vm_fn)(void (*)(void))GetProcAddress(library, "JNI_CreateJavaVM");
  if (!create_vm) {
    create_vm = (create_vm_fn)(void (*)(void))GetProcAddress(library, "_JNI_CreateJavaVM@12");
  }
  if (!create_vm) {
    code = report_failure(MSG_NO_JNI, runtime->dll, NULL);
    goto done;
  }

  /* Options: class path, the launcher's folder, the configured words, the exit hook. */
  int items =
      build_class_path(classpath, extracted, extracted_count, folder_utf8 ? folder_utf8 : ".",
                       &class_path, environment_lookup, NULL);
  word_count = split_options(options, &words, environment_lookup, NULL);
  vm_options = (JavaVMOption*)calloc((size_t)word_count + 3, sizeof(JavaVMOption));
  ansi_words = (char**)calloc((size_t)word_count + 1, sizeof(char*));
  if (!vm_options || !ansi_words) goto done;
  int count = 0;
  if (items > 0) {
    text_append(&class_path_option, "-Djava.class.path=");
    const char* item = text_str(&class_path);
    for (int i = 0; i < items; ++i, item += strlen(item) + 1) {
      if (i) text_append_char(&class_path_option, ';');
      append_ansi_path(&class_path_option, item, 1);
    }
    vm_options[count++].optionString = (char*)text_str(&class_path_option);
  }
  text_append(&folder_option, "-Dostrel.launcher.dir=");
  append_ansi_path(&folder_option, folder_utf8 ? folder_utf8 : ".", 0);
  vm_options[count++].optionString = (char*)text_str(&folder_option);
  const char* word = text_str(&words);
  for (int i = 0; i < word_count; ++i) {
    ansi_words[i] = ansi_text(word);
    vm_options[count++].optionString = ansi_words[i] ? ansi_words[i] : (char*)word;
    word += strlen(word) + 1;
  }
  for (int i = 0; i < count; ++i) {
    wchar_t* wide = ansi_to_wide(vm_options[i].optionString);
    log_wide("jvm option", wide);
    free(wide);
  }
  vm_options[count].optionString = "exit";
  /* JNI passes the hook as a data pointer; both have the same size on Windows. */
  jint(JNICALL * hook)(jint) = exit_hook;
  memcpy(&vm_options[count++].extraInfo, &hook, sizeof hook);

  JavaVMInitArgs init;
  memset(&init, 0, sizeof init);
  init.version = JNI_VERSION_1_2;
  init.nOptions = count;
  init.options = vm_options;
  init.ignoreUnrecognized = JNI_FALSE;
  jint created = create_vm(&vm, (void**)&env, &init);
  if (created != JNI_OK || !vm || !env) {
    wchar_t details[64] = L"JNI_CreateJavaVM returned ";
    wchar_t digits[16];
    _itow(created, digits, 10);
    wcscat(details, digits);
    code = report_failure(MSG_CREATE_JVM, runtime->dll, details);
    vm = NULL;
    goto done;
  }

  jni_class_name(main_class, &class_name);
  log_line("class lookup", text_str(&class_name));
  jclass main_type = (*env)->FindClass(env, text_str(&class_name));
  if (!main_type) {
    wchar_t* details = exception_text(env);
    code = report_failure(MSG_CLASS_NOT_FOUND, main_wide ? main_wide : L"", details);
    free(details);
    goto done;
  }
  jmethodID main_method =
      (*env)->GetStaticMethodID(env, main_type, "main", "([Ljava/lang/String;)V");
  if (!main_method) {
    wchar_t* details = exception_text(env);
    code = report_failure(MSG_METHOD_NOT_FOUND, L"main", main_wide);
    free(details);
    goto done;
  }

  argv = split_command_line((const utf16_t*)GetCommandLineW(), &argc);
  jclass string_type = (*env)->FindClass(env, "java/lang/String");
  jobjectArray arguments =
      string_type ? (*env)->NewObjectArray(env, argc > 1 ? argc - 1 : 0, string_type, NULL) : NULL;
  if (!arguments) {
    (*env)->ExceptionClear(env);
    code = report_failure(MSG_INSTANTIATE, L"java.lang.String[]", NULL);
    goto done;
  }
  for (int i = 1; i < argc; ++i) {
    const wchar_t* text = (const wchar_t*)argv[i];
    log_wide("argument", text);
    jstring argument = (*env)->NewString(env, (const jchar*)text, (jsize)wcslen(text));
    if (!argument) {
      (*env)->ExceptionClear(env);
      code = report_failure(MSG_STRING_ARG, text, NULL);
      goto done;
    }
    (*env)->SetObjectArrayElement(env, arguments, i - 1, argument);
    (*env)->DeleteLocalRef(env, argument);
  }

  log_line("calling main", NULL);
  (*env)->CallStaticVoidMethod(env, main_type, main_method, arguments);
  if ((*env)->ExceptionCheck(env)) {
    (*env)->ExceptionDescribe(env);
    (*env)->ExceptionClear(env);
    code = 1;
  }

done:
  if (vm) {
    /* Waits for the application's other non-daemon threads, as java does. */
    (*vm)->DestroyJavaVM(vm);
  }
  free(argv);
  if (ansi_words) {
    for (int i = 0; i < word_count; ++i) free(ansi_words[i]);
  }
  free(ansi_words);
  free(vm_options);
  free(folder_utf8);
  free(main_wide);
  text_free(&class_path);
  text_free(&words);
  text_free(&folder_option);
  text_free(&class_path_option);
  text_free(&class_name);
  /* The library stays loaded: the virtual machine cannot be unloaded safely. */
  (void)library;
  return code;
}
