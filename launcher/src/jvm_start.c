#include "jvm_start.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "launcher_contract.h"

/* Adds one option in both forms: the ASCII `prefix`, then the `count` items of `items` (each
 * followed by a zero byte) joined with `separator`, each encoded on its own as `kind`. */
static int add_option(jvm_options_t* out, const char* prefix, const char* items, int count,
                      char separator, int kind, option_encode_fn encode, void* context) {
  text_append(&out->texts, prefix);
  text_append(&out->utf8, prefix);
  for (int i = 0; i < count; ++i, items += strlen(items) + 1) {
    if (i) {
      text_append_char(&out->texts, separator);
      text_append_char(&out->utf8, separator);
    }
    text_append(&out->utf8, items);
    if (!encode(context, items, kind, &out->texts)) {
      text_append_all(&out->refused, prefix, items, NULL);
      return 0;
    }
  }
  text_append_n(&out->texts, "", 1);
  text_append_n(&out->utf8, "", 1);
  ++out->count;
  return 1;
}

int jvm_options_build(jvm_options_t* out, const char* classpath, const char* extracted,
                      int extracted_count, char separator, const char* folder, const char* options,
                      const char* version, variable_lookup_fn lookup, void* lookup_context,
                      option_encode_fn encode, void* encode_context) {
  text_t class_path = {0}, words = {0};
  int result = 1;
  int items = build_class_path(classpath, extracted, extracted_count, folder, &class_path, lookup,
                               lookup_context);
  int word_count = split_options(options, version, &words, lookup, lookup_context);
  if (items > 0) text_append(&out->first_item, text_str(&class_path));
  if (class_path.failed || word_count < 0) {
    result = -1;
  } else if (items > 0 && !add_option(out, JVM_CLASS_PATH_OPTION, text_str(&class_path), items,
                                      separator, OPTION_CLASS_PATH_ITEM, encode, encode_context)) {
    result = 0;
  } else if (!add_option(out, "-Dostrel.launcher.dir=", folder, 1, 0, OPTION_PATH, encode,
                         encode_context)) {
    result = 0;
  } else {
    result =
        jvm_options_add(out, text_str(&words), word_count, OPTION_TEXT, encode, encode_context);
  }
  if (out->texts.failed || out->utf8.failed || out->refused.failed || out->first_item.failed)
    result = -1;
  text_free(&class_path);
  text_free(&words);
  return result;
}

int jvm_options_add(jvm_options_t* out, const char* list, int count, int kind,
                    option_encode_fn encode, void* encode_context) {
  int result = 1;
  for (int i = 0; i < count && result == 1; ++i, list += strlen(list) + 1) {
    if (!add_option(out, "", list, 1, 0, kind, encode, encode_context)) result = 0;
  }
  if (out->texts.failed || out->utf8.failed || out->refused.failed) result = -1;
  return result;
}

void jvm_options_free(jvm_options_t* options) {
  text_free(&options->texts);
  text_free(&options->utf8);
  text_free(&options->refused);
  text_free(&options->first_item);
  options->count = 0;
}

/* The size of -Xss<size>, or 0 when the text is not a size that fits. */
static size_t parse_size(const char* text) {
  size_t value = 0;
  if (*text < '0' || *text > '9') return 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    size_t digit = (size_t)(*text - '0');
    if (value > (SIZE_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  int shift = 0;
  switch (*text) {
    case 'k':
    case 'K':
      shift = 10;
      break;
    case 'm':
    case 'M':
      shift = 20;
      break;
    case 'g':
    case 'G':
      shift = 30;
      break;
    case 0:
      return value;
    default:
      return 0;
  }
  if (text[1] || value > (SIZE_MAX >> shift)) return 0;
  return value << shift;
}

size_t jvm_stack_size(const jvm_options_t* options) {
  size_t size = 0;
  const char* text = text_str(&options->texts);
  for (int i = 0; i < options->count; ++i) {
    if (strncmp(text, "-Xss", 4) == 0) {
      size_t value = parse_size(text + 4);
      if (value) size = value;
    }
    text += strlen(text) + 1;
  }
  if (size == 0) return JVM_DEFAULT_STACK;
  return size < JVM_MINIMUM_STACK ? JVM_MINIMUM_STACK : size;
}

/* Appends UTF-16 text as UTF-8; an unpaired surrogate becomes U+FFFD. */
static void append_utf16(text_t* out, const jchar* chars, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    unsigned long c = chars[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 &&
        chars[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char bytes[4];
    size_t count;
    if (c < 0x80) {
      bytes[0] = (char)c, count = 1;
    } else if (c < 0x800) {
      bytes[0] = (char)(0xC0 | c >> 6), bytes[1] = (char)(0x80 | (c & 0x3F)), count = 2;
    } else if (c < 0x10000) {
      bytes[0] = (char)(0xE0 | c >> 12), bytes[1] = (char)(0x80 | (c >> 6 & 0x3F));
      bytes[2] = (char)(0x80 | (c & 0x3F)), count = 3;
    } else {
      bytes[0] = (char)(0xF0 | c >> 18), bytes[1] = (char)(0x80 | (c >> 12 & 0x3F));
      bytes[2] = (char)(0x80 | (c >> 6 & 0x3F)), bytes[3] = (char)(0x80 | (c & 0x3F));
      count = 4;
    }
    text_append_n(out, bytes, count);
  }
}

static size_t utf16_length(const jchar* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

/* The run of one start, shared by the first thread and the main thread. */
typedef struct {
  const jvm_host_t* host;
  const jvm_launch_t* launch;
  int code;
} start_t;

static void log_text(const start_t* start, const char* label, const char* value) {
  if (start->host->log) start->host->log(start->host->context, label, value);
}

static int report(const start_t* start, int message_id, const char* argument, const char* details) {
  return start->host->report(start->host->context, message_id, argument, details);
}

/* Appends the text of the pending exception (its toString) to `out` and returns it, or null
 * when there is none; clears it. */
static jthrowable take_exception(JNIEnv* env, text_t* out) {
  jthrowable thrown = (*env)->ExceptionOccurred(env);
  if (!thrown) return NULL;
  (*env)->ExceptionClear(env);
  jmethodID to_string = (*env)->GetMethodID(env, (*env)->GetObjectClass(env, thrown), "toString",
                                            "()Ljava/lang/String;");
  jstring value = to_string ? (jstring)(*env)->CallObjectMethod(env, thrown, to_string) : NULL;
  if (value) {
    jsize length = (*env)->GetStringLength(env, value);
    const jchar* chars = (*env)->GetStringChars(env, value, NULL);
    if (chars) {
      append_utf16(out, chars, (size_t)length);
      (*env)->ReleaseStringChars(env, value, chars);
    }
  }
  (*env)->ExceptionClear(env);
  return thrown;
}

/* True when `object` is an instance of the class `type` (JNI name). No exception may be pending,
 * and none is left pending. */
static int is_instance(JNIEnv* env, jobject object, const char* type) {
  jclass found = (*env)->FindClass(env, type);
  (*env)->ExceptionClear(env);
  return found && object && (*env)->IsInstanceOf(env, object, found);
}

/* What java -jar says of the application JAR `jar` when it cannot open it as a zip file, with a
 * blank to put the path after; null when it can, or when the item is no JAR (a folder or a name
 * that does not end in ".jar", letter case ignored), which java would not be given with -jar. */
static const char* jar_fault(JNIEnv* env, const char* jar) {
  size_t length = strlen(jar);
  if (length < 4 || jar[length - 4] != '.' || (jar[length - 3] | 32) != 'j' ||
      (jar[length - 2] | 32) != 'a' || (jar[length - 1] | 32) != 'r')
    return NULL;
  jclass zip = (*env)->FindClass(env, "java/util/zip/ZipFile");
  jmethodID open = zip ? (*env)->GetMethodID(env, zip, "<init>", "(Ljava/lang/String;)V") : NULL;
  jstring path = open ? (*env)->NewStringUTF(env, jar) : NULL;
  jthrowable thrown = NULL;
  if (path && !(*env)->NewObject(env, zip, open, path)) thrown = (*env)->ExceptionOccurred(env);
  (*env)->ExceptionClear(env);
  if (!thrown) return NULL;
  return is_instance(env, thrown, "java/util/zip/ZipException") ? "Invalid or corrupt jarfile "
                                                                : "Unable to access jarfile ";
}

/* main as java takes it: public, static, void main(String[]), declared or inherited. Returns it,
 * or null with the pending exception cleared and `*fault` saying what is wrong. */
static jmethodID main_method(JNIEnv* env, jclass type, const char** fault) {
  jmethodID found = (*env)->GetStaticMethodID(env, type, "main", JVM_STRING_ARRAY_METHOD);
  *fault = "is not public";
  if (found) {
    jobject method = (*env)->ToReflectedMethod(env, type, found, JNI_TRUE);
    jmethodID modifiers = method ? (*env)->GetMethodID(env, (*env)->GetObjectClass(env, method),
                                                       "getModifiers", "()I")
                                 : NULL;
    if (modifiers && ((*env)->CallIntMethod(env, method, modifiers) & 1)) return found;
  } else {
    (*env)->ExceptionClear(env);
    *fault = (*env)->GetMethodID(env, type, "main", JVM_STRING_ARRAY_METHOD)
                 ? "is not static"
                 : "returning void is missing";
  }
  (*env)->ExceptionClear(env);
  return NULL;
}

/* The hook the virtual machine calls when the process ends through System.exit. */
static void (*exit_target)(int code);

static void JNICALL exit_hook(jint code) {
  if (exit_target) exit_target((int)code);
}

static int create_vm(start_t* start, JavaVM** vm, JNIEnv** env) {
  const jvm_options_t* options = start->launch->options;
  JavaVMOption* vm_options = (JavaVMOption*)calloc((size_t)options->count + 1, sizeof *vm_options);
  if (!vm_options) return report(start, JVM_OUT_OF_MEMORY, "the virtual machine's options", NULL);
  char* text = options->texts.data;
  const char* utf8 = text_str(&options->utf8);
  for (int i = 0; i < options->count; ++i) {
    vm_options[i].optionString = text;
    log_text(start, "jvm option", utf8);
    text += strlen(text) + 1;
    utf8 += strlen(utf8) + 1;
  }
  exit_target = start->host->on_exit;
  /* The virtual machine only reads the texts of its options. */
  vm_options[options->count].optionString = (char*)"exit";
  /* JNI passes the hook as a data pointer; the two have the same size on every target. */
  void(JNICALL * hook)(jint) = exit_hook;
  memcpy(&vm_options[options->count].extraInfo, &hook, sizeof hook);

  JavaVMInitArgs init;
  memset(&init, 0, sizeof init);
  init.version = JNI_VERSION_1_2;
  init.nOptions = options->count + (exit_target != NULL);
  init.options = vm_options;
  init.ignoreUnrecognized = JNI_FALSE;
  jint created = start->host->create_vm(vm, (void**)env, &init);
  free(vm_options);
  if (created == JNI_OK && *vm && *env) return 0;
  *vm = NULL;
  /* The virtual machine says which option it refused on standard error; the details name
   * every option it was given. */
  text_t details = {0};
  text_append(&details, "JNI_CreateJavaVM returned ");
  text_append_number(&details, (long)created);
  text_append(&details, ".");
  if (options->count) text_append(&details, " Options given:");
  utf8 = text_str(&options->utf8);
  for (int i = 0; i < options->count; ++i) {
    text_append_all(&details, "\r\n", utf8, NULL); /* the line break of the error dialog */
    utf8 += strlen(utf8) + 1;
  }
  int code = details.failed
                 ? report(start, JVM_OUT_OF_MEMORY, "the failure text", NULL)
                 : report(start, MSG_CREATE_JVM, start->launch->library, text_str(&details));
  text_free(&details);
  return code;
}

/* Finds the main class and main, makes the String[] and calls main. Returns the exit code; a
 * pending exception of main stays pending for the uncaught-exception handler. */
static int call_main(start_t* start, JavaVM* vm, JNIEnv* env) {
  const jvm_launch_t* launch = start->launch;
  const char* first = launch->main_class;
  const char* last = first + strlen(first);
  text_trim(&first, &last);
  text_t name = {0}, lookup = {0}, details = {0}, utf8 = {0};
  /* What a failure at the next step reports: the message, its argument and its details (the
   * pending exception unless `given`). */
  int failure;
  const char* argument;
  const char* given = NULL;
  int code = 0;
  text_append_n(&name, first, (size_t)(last - first));
  jni_class_name(text_str(&name), &lookup);
  if (name.failed || lookup.failed) {
    code = report(start, JVM_OUT_OF_MEMORY, "the main class name", NULL);
    goto done;
  }
  log_text(start, "class lookup", text_str(&lookup));
  jclass main_type = (*env)->FindClass(env, text_str(&lookup));
  failure = MSG_CLASS_NOT_FOUND, argument = text_str(&name);
  if (!main_type) {
    jthrowable thrown = take_exception(env, &details);
    if (is_instance(env, thrown, "java/lang/ExceptionInInitializerError")) {
      /* The static initializer failed: java shows the cause and its stack trace, exit code 1. */
      (*env)->Throw(env, thrown);
      (*env)->ExceptionDescribe(env);
      code = 1;
      goto done;
    }
    const char* jar = text_str(&launch->options->first_item);
    const char* fault = jar_fault(env, jar);
    if (fault) text_append_all(&utf8, fault, jar, NULL), given = text_str(&utf8);
    goto report;
  }
  const char* fault;
  jmethodID main_method_id = main_method(env, main_type, &fault);
  if (!main_method_id) {
    text_append_all(&details, text_str(&name), ": main(String[]) ", fault, ".", NULL);
    code = report(start, MSG_METHOD_NOT_FOUND, "main", text_str(&details));
    goto done;
  }
  jclass string_type = (*env)->FindClass(env, "java/lang/String");
  jobjectArray arguments =
      string_type ? (*env)->NewObjectArray(env, launch->argument_count, string_type, NULL) : NULL;
  failure = MSG_INSTANTIATE, argument = "java.lang.String[]";
  if (!arguments) goto failed;
  failure = MSG_STRING_ARG;
  for (int i = 0; i < launch->argument_count; ++i) {
    const jchar* chars = launch->arguments[i];
    size_t length = utf16_length(chars);
    text_free(&utf8);
    append_utf16(&utf8, chars, length);
    argument = text_str(&utf8);
    log_text(start, "argument", argument);
    jstring value = (*env)->NewString(env, chars, (jsize)length);
    if (value) {
      (*env)->SetObjectArrayElement(env, arguments, i, value);
      (*env)->DeleteLocalRef(env, value);
    }
    if (!value || (*env)->ExceptionCheck(env)) goto failed;
  }
  log_text(start, "calling main", NULL);
  if (start->host->on_main) start->host->on_main(start->host->context, vm);
  (*env)->CallStaticVoidMethod(env, main_type, main_method_id, arguments);
  code = (*env)->ExceptionCheck(env) ? 1 : 0;
  goto done;
failed:
  take_exception(env, &details);
report:
  code = report(start, failure, argument, given ? given : text_str(&details));
done:
  text_free(&name);
  text_free(&lookup);
  text_free(&details);
  text_free(&utf8);
  return code;
}

/* Starts the application JAR's Launcher-Agent-Class when the options ask for it, as java -jar
 * does before main: the instrumentation module reads the class from the JAR's own manifest and
 * calls its agentmain. Returns 0, or the exit code of the failure reported. */
static int start_agent(start_t* start, JNIEnv* env) {
  const jvm_options_t* options = start->launch->options;
  const char* option = text_str(&options->utf8);
  int wanted = 0;
  for (int i = 0; i < options->count; ++i, option += strlen(option) + 1) {
    if (strncmp(option, JVM_AGENT_PROPERTY, sizeof JVM_AGENT_PROPERTY - 1) == 0) wanted = 1;
  }
  if (!wanted) return 0;
  const char* jar = text_str(&options->first_item);
  log_text(start, "agent jar", jar);
  jclass type = (*env)->FindClass(env, "sun/instrument/InstrumentationImpl");
  jmethodID load =
      type ? (*env)->GetStaticMethodID(env, type, "loadAgent", "(Ljava/lang/String;)V") : NULL;
  jstring path = load && jar[0] ? (*env)->NewStringUTF(env, jar) : NULL;
  if (path) (*env)->CallStaticVoidMethod(env, type, load, path);
  if (path && !(*env)->ExceptionCheck(env)) return 0;
  text_t details = {0};
  take_exception(env, &details);
  if (!jar[0])
    text_append(&details, "The launcher has no class path to take the agent's JAR from.");
  int code = report(start, MSG_INVOKE, "Launcher-Agent-Class", text_str(&details));
  text_free(&details);
  return code;
}

/* The body of the main thread: everything from creating the virtual machine to its end, as
 * java runs it. */
static void java_main(void* argument) {
  start_t* start = (start_t*)argument;
  JavaVM* vm = NULL;
  JNIEnv* env = NULL;
  start->code = create_vm(start, &vm, &env);
  if (!vm) return;
  start->code = start_agent(start, env);
  if (start->code == 0) start->code = call_main(start, vm, env);
  /* Detaching the thread hands a pending exception of main to the uncaught-exception handler,
   * as for any other thread that ends with one. */
  jint detached = (*vm)->DetachCurrentThread(vm);
  if (detached != JNI_OK) {
    text_t details = {0};
    text_append(&details, "DetachCurrentThread returned ");
    text_append_number(&details, (long)detached);
    start->code = report(start, MSG_ATTACH_THREAD, NULL, text_str(&details));
    text_free(&details);
  }
  /* Waits for the application's other non-daemon threads, as java does. */
  (*vm)->DestroyJavaVM(vm);
}

int jvm_start(const jvm_host_t* host, const jvm_launch_t* launch) {
  start_t start = {host, launch, 0};
  size_t stack = jvm_stack_size(launch->options);
  text_t number = {0};
  text_append_number(&number, (long long)stack);
  log_text(&start, "main thread stack", text_str(&number));
  text_free(&number);
  if (!host->run_thread(host->context, stack, java_main, &start)) {
    return report(&start, MSG_INVOKE, "main", "The main thread cannot be started.");
  }
  return start.code;
}
