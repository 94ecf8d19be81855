/* A stand-in jvm.dll for the launcher scenarios. No Windows Java runtime can be installed on the
 * machines that build and test this project, so this small library implements just the part of
 * the JNI invocation interface the launcher uses. It appends what it is given (options, the
 * class looked up, the method, the arguments) to the file named by OSTREL_FAKE_JVM_RECORD, and
 * OSTREL_FAKE_JVM_FAIL names one step to fail: create, class, method, array, string, throw;
 * OSTREL_FAKE_JVM_EXIT=n makes main end the process with n as System.exit does, and
 * OSTREL_FAKE_JVM_PRINT makes main write one line to standard output and one to standard error.
 * It also records whether each class path item names an existing file, and the thread that
 * creates the virtual machine: whether it is the one that loaded the library, and the size of
 * the stack reserved for it. OSTREL_FAKE_JVM_FAIL=detach fails DetachCurrentThread; a pending
 * exception at DetachCurrentThread is written to standard error, as the real uncaught-exception
 * handler does. OSTREL_FAKE_JVM_WAIT names a file: main waits until it exists (an application that
 * keeps running); with OSTREL_FAKE_JVM_WINDOW it shows a minimized main window meanwhile and
 * records when the window is restored and when it is in front.
 * OSTREL_FAKE_JVM_SPLASH makes main watch the launcher's splash screen: it waits
 * until the splash window shows ("splash shown"), then with "window" opens a window of its own
 * ("window shown"), with "hold" waits 3 s, and records when the splash window has gone
 * ("splash gone after <ms>", counted from then) or that it stayed 20 s ("splash still shown").
 * A service has no environment of the test's own, so two options stand in for it there:
 * -Dostrel.fake.record=<file> names the record file, and -Dostrel.fake.service=block|hang makes
 * main wait until the application is asked to stop. System.exit(n) records "System.exit n" and
 * "shutdown hooks", calls the exit hook and ends the process, unless the mode is hang, where
 * the shutdown hooks never end. Any other static method is taken as the service's stop method:
 * it records "stop called" and lets main return. */
#define _WIN32_WINNT 0x0602 /* GetCurrentThreadStackLimits */
#include <windows.h>
/* After windows.h; this library is the implementation, so jni.h exports its functions. */
#define _JNI_IMPLEMENTATION_
#include <jni.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  jsize length;
  jchar chars[1];
} fake_string_t;

static char fail_step[32];
static int exception_pending;
static void(JNICALL* exit_hook)(jint);
static DWORD loading_thread;
static char some_object;
static fake_string_t* exception_string;

static struct JNINativeInterface_ functions;
static const struct JNINativeInterface_* env_table = &functions;
static wchar_t record_path[1024];
static char service_mode[16];
static HANDLE stop_event;
static char method_main, method_exit, method_stop;

static void record(const char* label, const char* value) {
  wchar_t path[1024];
  if (record_path[0]) {
    memcpy(path, record_path, sizeof path);
  } else if (!GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_RECORD", path, 1024)) {
    return;
  }
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(file, label, (DWORD)strlen(label), &written, NULL);
  if (value) {
    WriteFile(file, " ", 1, &written, NULL);
    WriteFile(file, value, (DWORD)strlen(value), &written, NULL);
  }
  WriteFile(file, "\n", 1, &written, NULL);
  CloseHandle(file);
}

/* Records whether each class path item names a file, through the ANSI interface that the
 * virtual machine uses for these texts. */
static void record_class_path(const char* option) {
  static const char prefix[] = "-Djava.class.path=";
  if (strncmp(option, prefix, sizeof prefix - 1) != 0) return;
  char item[1024];
  const char* p = option + sizeof prefix - 1;
  while (*p) {
    size_t length = strcspn(p, ";");
    if (length < sizeof item) {
      memcpy(item, p, length);
      item[length] = 0;
      record(GetFileAttributesA(item) == INVALID_FILE_ATTRIBUTES ? "classpath missing"
                                                                 : "classpath exists",
             item);
    }
    p += length;
    if (*p) ++p;
  }
}

static int failing(const char* step) {
  return strcmp(fail_step, step) == 0;
}

static fake_string_t* make_string(const jchar* chars, jsize length) {
  fake_string_t* s = (fake_string_t*)malloc(sizeof(fake_string_t) + sizeof(jchar) * (size_t)length);
  s->length = length;
  memcpy(s->chars, chars, sizeof(jchar) * (size_t)length);
  return s;
}

static jclass JNICALL find_class(JNIEnv* env, const char* name) {
  (void)env;
  if (strcmp(name, "java/lang/String") == 0 || strcmp(name, "java/lang/Object") == 0) {
    return (jclass)&some_object;
  }
  record("findclass", name);
  if (failing("class")) {
    static const jchar text[] = {'j', 'a', 'v', 'a', '.', 'l', 'a', 'n', 'g', '.',
                                 'N', 'o', 'C', 'l', 'a', 's', 's', 'D', 'e', 'f',
                                 'F', 'o', 'u', 'n', 'd', 'E', 'r', 'r', 'o', 'r'};
    exception_string = make_string(text, sizeof text / sizeof text[0]);
    exception_pending = 1;
    return NULL;
  }
  return (jclass)&some_object;
}

static jmethodID JNICALL get_static_method(JNIEnv* env, jclass type, const char* name,
                                           const char* signature) {
  (void)env, (void)type;
  char text[256] = "";
  strncat(text, name, 100);
  strcat(text, " ");
  strncat(text, signature, 100);
  record("method", text);
  if (failing("method")) {
    exception_pending = 1;
    return NULL;
  }
  if (strcmp(name, "main") == 0) return (jmethodID)&method_main;
  return (jmethodID)(strcmp(name, "exit") == 0 ? &method_exit : &method_stop);
}

static jmethodID JNICALL get_method(JNIEnv* env, jclass type, const char* name, const char* sig) {
  (void)env, (void)type, (void)name, (void)sig;
  return (jmethodID)&some_object;
}

static jobject JNICALL call_object_method(JNIEnv* env, jobject object, jmethodID method, ...) {
  (void)env, (void)object, (void)method;
  return (jobject)exception_string;
}

/* The modifiers of that main: public static. */
static jint JNICALL call_int_method(JNIEnv* env, jobject object, jmethodID method, ...) {
  (void)env, (void)object, (void)method;
  return 9;
}

static jobject JNICALL to_reflected_method(JNIEnv* env, jclass type, jmethodID method, jboolean s) {
  (void)env, (void)type, (void)method, (void)s;
  return (jobject)&some_object;
}

static jclass JNICALL get_object_class(JNIEnv* env, jobject object) {
  (void)env, (void)object;
  return (jclass)&some_object;
}

static jthrowable JNICALL exception_occurred(JNIEnv* env) {
  (void)env;
  return exception_pending ? (jthrowable)&some_object : NULL;
}

static void JNICALL exception_clear(JNIEnv* env) {
  (void)env;
  exception_pending = 0;
}

static jboolean JNICALL exception_check(JNIEnv* env) {
  (void)env;
  return exception_pending ? JNI_TRUE : JNI_FALSE;
}

static void JNICALL exception_describe(JNIEnv* env) {
  (void)env;
  static const char trace[] =
      "Exception in thread \"main\" java.lang.IllegalStateException: thrown by main\n"
      "\tat Main.main(Main.java:1)\n";
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), trace, sizeof trace - 1, &written, NULL);
  record("describe", NULL);
}

static jsize JNICALL string_length(JNIEnv* env, jstring s) {
  (void)env;
  return ((fake_string_t*)s)->length;
}

static const jchar* JNICALL string_chars(JNIEnv* env, jstring s, jboolean* copy) {
  (void)env;
  if (copy) *copy = JNI_FALSE;
  return ((fake_string_t*)s)->chars;
}

static void JNICALL release_string_chars(JNIEnv* env, jstring s, const jchar* chars) {
  (void)env, (void)s, (void)chars;
}

static jobjectArray JNICALL new_object_array(JNIEnv* env, jsize length, jclass type, jobject init) {
  (void)env, (void)type, (void)init;
  char digits[16];
  _itoa(length, digits, 10);
  record("array", digits);
  return failing("array") ? NULL : (jobjectArray)&some_object;
}

static jstring JNICALL new_string(JNIEnv* env, const jchar* chars, jsize length) {
  (void)env;
  if (failing("string")) return NULL;
  return (jstring)make_string(chars, length);
}

static void JNICALL set_array_element(JNIEnv* env, jobjectArray array, jsize index, jobject value) {
  (void)env, (void)array, (void)index;
  fake_string_t* s = (fake_string_t*)value;
  char utf8[1024];
  int count = WideCharToMultiByte(CP_UTF8, 0, (const wchar_t*)s->chars, s->length, utf8,
                                  sizeof utf8 - 1, NULL, NULL);
  utf8[count > 0 ? count : 0] = 0;
  record("argument", utf8);
}

static void JNICALL delete_local_ref(JNIEnv* env, jobject object) {
  (void)env, (void)object;
}

/* The window functions come from user32 only when a test asks for a window or watches the
 * splash screen. A real runtime's own imports are no part of the launcher's start-up cost, and
 * the start-up benchmark runs with this library. */
/* clang-format off */
#define USER32_FUNCTIONS(X) \
  X(CreateWindowExW) X(DefWindowProcW) X(DestroyWindow) X(DispatchMessageW) X(FindWindowW) \
  X(GetForegroundWindow) X(IsIconic) X(IsWindowVisible) X(MsgWaitForMultipleObjects) \
  X(PeekMessageW) X(RegisterClassW) X(ShowWindow)
/* clang-format on */
#define USER32_SLOT(name) __typeof__(&name) name;
static struct { USER32_FUNCTIONS(USER32_SLOT) } user;

static void load_user32(void) {
  HMODULE module = LoadLibraryW(L"user32.dll");
#define USER32_LOAD(name) \
  user.name = (__typeof__(&name))(void (*)(void))GetProcAddress(module, #name);
  USER32_FUNCTIONS(USER32_LOAD)
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  return user.DefWindowProcW(window, message, w, l);
}

/* Waits up to two minutes for the file `path`, keeping a window when asked for. */
static void wait_for(const wchar_t* path) {
  load_user32();
  HWND window = NULL;
  wchar_t value[8];
  if (GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_WINDOW", value, 8)) {
    WNDCLASSW type;
    memset(&type, 0, sizeof type);
    type.lpfnWndProc = window_procedure;
    type.hInstance = GetModuleHandleW(NULL);
    type.lpszClassName = L"OstrelFakeApplication";
    user.RegisterClassW(&type);
    window = user.CreateWindowExW(0, type.lpszClassName, L"Fake application", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, NULL, NULL,
                                  type.hInstance, NULL);
    if (window) {
      user.ShowWindow(window, SW_SHOWMINNOACTIVE);
      record(user.IsIconic(window) ? "window minimized" : "window shown", NULL);
    }
  }
  int restored = 0, in_front = 0;
  for (int i = 0; i < 2400 && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES; ++i) {
    user.MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (user.PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) user.DispatchMessageW(&message);
    if (window && !restored && !user.IsIconic(window)) {
      restored = 1;
      record("window restored", NULL);
    }
    if (window && !in_front && user.GetForegroundWindow() == window) {
      in_front = 1;
      record("window in front", NULL);
    }
  }
  if (window) user.DestroyWindow(window);
  record("wait over", NULL);
}

static int splash_visible(void) {
  HWND splash = user.FindWindowW(L"OstrelSplash", NULL);
  return splash && user.IsWindowVisible(splash);
}

/* Waits (handling this thread's messages) while the splash screen is `shown`, up to `limit` ms;
 * returns the time waited. */
static DWORD wait_splash(int shown, DWORD limit) {
  DWORD start = GetTickCount();
  while (splash_visible() == shown && GetTickCount() - start < limit) {
    MSG message;
    while (user.PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) user.DispatchMessageW(&message);
    Sleep(20);
  }
  return GetTickCount() - start;
}

static void watch_splash(const wchar_t* mode) {
  load_user32();
  wait_splash(0, 20000);
  if (!splash_visible()) {
    record("splash never shown", NULL);
    return;
  }
  record("splash shown", NULL);
  if (wcscmp(mode, L"window") == 0) {
    WNDCLASSW type;
    memset(&type, 0, sizeof type);
    type.lpfnWndProc = user.DefWindowProcW;
    type.hInstance = GetModuleHandleW(NULL);
    type.lpszClassName = L"FakeApplication";
    user.RegisterClassW(&type);
    HWND window = user.CreateWindowExW(0, L"FakeApplication", L"Application", WS_OVERLAPPEDWINDOW,
                                       10, 10, 200, 100, NULL, NULL, type.hInstance, NULL);
    user.ShowWindow(window, SW_SHOW);
    record("window shown", NULL);
  } else if (wcscmp(mode, L"hold") == 0) {
    Sleep(3000);
  }
  DWORD waited = wait_splash(1, 20000);
  char digits[16];
  _ultoa(waited, digits, 10);
  record(splash_visible() ? "splash still shown" : "splash gone after", digits);
}

static void JNICALL call_static_void(JNIEnv* env, jclass type, jmethodID method, ...) {
  (void)env, (void)type;
  if (method == (jmethodID)&method_exit) {
    va_list arguments;
    va_start(arguments, method);
    char digits[16];
    _itoa(va_arg(arguments, jint), digits, 10);
    va_end(arguments);
    record("System.exit", digits);
    record("shutdown hooks", NULL);
    if (strcmp(service_mode, "hang") == 0) Sleep(INFINITE);
    record("exit hook", NULL);
    if (exit_hook) exit_hook(atoi(digits));
    ExitProcess((UINT)atoi(digits));
  }
  if (method == (jmethodID)&method_stop) {
    record("stop called", NULL);
    SetEvent(stop_event);
    return;
  }
  record("main", NULL);
  wchar_t value[32];
  DWORD written;
  wchar_t wait_path[1024];
  if (GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_WAIT", wait_path, 1024)) wait_for(wait_path);
  if (GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_SPLASH", value, 32)) watch_splash(value);
  if (GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_PRINT", value, 32)) {
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "out line\n", 9, &written, NULL);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "err line\n", 9, &written, NULL);
  }
  if (GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_EXIT", value, 32)) {
    jint code = (jint)_wtoi(value);
    record(exit_hook ? "exit hook" : "exit", NULL);
    if (exit_hook) exit_hook(code);
    ExitProcess((UINT)code);
  }
  if (failing("throw")) exception_pending = 1;
  if (service_mode[0]) {
    WaitForSingleObject(stop_event, INFINITE);
    record("main returns", NULL);
  }
}

static jint JNICALL attach_thread(JavaVM* vm, void** env, void* arguments) {
  (void)vm, (void)arguments;
  record("attach", NULL);
  *env = (void*)&env_table;
  return JNI_OK;
}

static jint JNICALL destroy_vm(JavaVM* vm) {
  (void)vm;
  record("destroy", NULL);
  return JNI_OK;
}

static jint JNICALL detach_thread(JavaVM* vm) {
  (void)vm;
  record("detach", NULL);
  if (exception_pending) {
    exception_describe(NULL);
    exception_pending = 0;
  }
  return failing("detach") ? JNI_ERR : JNI_OK;
}

/* Records which thread creates the virtual machine and the stack reserved for it. */
static void record_thread(void) {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  char digits[32];
  _ultoa((unsigned long)((high - low) / 1024), digits, 10);
  record("thread", GetCurrentThreadId() == loading_thread ? "first" : "other");
  record("stack KiB", digits);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
  (void)instance, (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) loading_thread = GetCurrentThreadId();
  return TRUE;
}

static struct JNIInvokeInterface_ invoke_functions;
static const struct JNIInvokeInterface_* vm_table = &invoke_functions;

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* arguments) {
  const JavaVMInitArgs* init = (const JavaVMInitArgs*)arguments;
  wchar_t step[32] = L"";
  GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_FAIL", step, 32);
  WideCharToMultiByte(CP_UTF8, 0, step, -1, fail_step, sizeof fail_step, NULL, NULL);
  static const char record_option[] = "-Dostrel.fake.record=";
  static const char service_option[] = "-Dostrel.fake.service=";
  for (jint i = 0; i < init->nOptions; ++i) {
    const char* option = init->options[i].optionString;
    if (strncmp(option, record_option, sizeof record_option - 1) == 0) {
      MultiByteToWideChar(CP_ACP, 0, option + sizeof record_option - 1, -1, record_path, 1023);
    } else if (strncmp(option, service_option, sizeof service_option - 1) == 0) {
      strncpy(service_mode, option + sizeof service_option - 1, sizeof service_mode - 1);
      stop_event = CreateEventW(NULL, TRUE, FALSE, NULL);
    }
  }
  record_thread();
  for (jint i = 0; i < init->nOptions; ++i) {
    if (strcmp(init->options[i].optionString, "exit") == 0) {
      memcpy(&exit_hook, &init->options[i].extraInfo, sizeof exit_hook);
      record("option", "exit (hook)");
    } else {
      record("option", init->options[i].optionString);
      record_class_path(init->options[i].optionString);
    }
  }
  if (failing("create")) return JNI_ERR;
  functions.FindClass = find_class;
  functions.GetStaticMethodID = get_static_method;
  functions.GetMethodID = get_method;
  functions.CallObjectMethod = call_object_method;
  functions.CallIntMethod = call_int_method;
  functions.GetObjectClass = get_object_class;
  functions.ToReflectedMethod = to_reflected_method;
  functions.ExceptionOccurred = exception_occurred;
  functions.ExceptionClear = exception_clear;
  functions.ExceptionCheck = exception_check;
  functions.ExceptionDescribe = exception_describe;
  functions.GetStringLength = string_length;
  functions.GetStringChars = string_chars;
  functions.ReleaseStringChars = release_string_chars;
  functions.NewObjectArray = new_object_array;
  functions.NewString = new_string;
  functions.SetObjectArrayElement = set_array_element;
  functions.DeleteLocalRef = delete_local_ref;
  functions.CallStaticVoidMethod = call_static_void;
  invoke_functions.DestroyJavaVM = destroy_vm;
  invoke_functions.DetachCurrentThread = detach_thread;
  invoke_functions.AttachCurrentThread = attach_thread;
  *vm = (JavaVM*)&vm_table;
  *env = (void*)&env_table;
  return JNI_OK;
}
