/* Starts a Java application the way the java launcher does, over the JNI invocation interface:
 * the option texts, a new main thread with the stack that -Xss asks for, the virtual machine,
 * the main class, the String[] of arguments, main itself, the uncaught exception, the exit code
 * and DestroyJavaVM. The operating system layer supplies the loaded library, the thread, the
 * text encoding of options and the way failures are shown. */
#ifndef OSTREL_LAUNCHER_JVM_START_H
#define OSTREL_LAUNCHER_JVM_START_H

#include <jni.h>
#include <stddef.h>

#include "launch_options.h"
#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  /// The main thread's stack without -Xss, as java gives it.
  JVM_DEFAULT_STACK = 1024 * 1024,
  /// The smallest main thread stack; a smaller -Xss is raised to it, as java does.
  JVM_MINIMUM_STACK = 64 * 1024,
  /// The message id of a failed allocation: it has no entry in the message table.
  JVM_OUT_OF_MEMORY = 0
};

/// What an option text is, for its encoding: a file path may be given another way (a short
/// name), a class path item must also not hold the separator ";", and a text that only informs
/// (the command java names as sun.java.command) is given as near as the encoding can hold it.
enum { OPTION_TEXT = 0, OPTION_PATH = 1, OPTION_CLASS_PATH_ITEM = 2, OPTION_NEAREST = 3 };

/// Appends `utf8` to `out` in the encoding the virtual machine reads its options in and returns
/// 1, or returns 0 when that encoding cannot hold it. `is_path` is one of OPTION_TEXT,
/// OPTION_PATH, OPTION_CLASS_PATH_ITEM and OPTION_NEAREST (never refused).
typedef int (*option_encode_fn)(void* context, const char* utf8, int is_path, text_t* out);

/// The options for the virtual machine: `texts` holds `count` encoded texts and `utf8` the same
/// options in UTF-8 (for messages and the log), each text followed by a zero byte.
typedef struct {
  text_t texts;
  text_t utf8;
  int count;
  /// After a refusal: the option (UTF-8) that the encoding cannot hold.
  text_t refused;
  /// The first class-path item (UTF-8), the application JAR whose manifest may name a
  /// Launcher-Agent-Class; empty without a class path.
  text_t first_item;
} jvm_options_t;

/// The system property by which the generator asks for the JAR's Launcher-Agent-Class.
#define JVM_AGENT_PROPERTY "-Dostrel.launcher.agent="
/// The option that gives the class path.
#define JVM_CLASS_PATH_OPTION "-Djava.class.path="
/// The signature of a method that takes a String[] and returns nothing, as main.
#define JVM_STRING_ARRAY_METHOD "([Ljava/lang/String;)V"

/// Builds the options in order: -Djava.class.path= with the items of build_class_path (the
/// configured `classpath`, then the `extracted_count` extracted files of `extracted`; when there
/// are any) joined with `separator` (the path separator of the virtual machine's system,
/// ';' on Windows), -Dostrel.launcher.dir=`folder`, the words of split_options for a runtime of
/// `version` (may be "" when unknown). Returns 1; 0 when the encoding cannot hold an option
/// (`refused` names it); -1 when memory ran out.
int jvm_options_build(jvm_options_t* out, const char* classpath, const char* extracted,
                      int extracted_count, char separator, const char* folder, const char* options,
                      const char* version, variable_lookup_fn lookup, void* lookup_context,
                      option_encode_fn encode, void* encode_context);
/// Appends the `count` options of `list` (UTF-8, each followed by a zero byte) as whole options
/// of the kind `kind` (OPTION_TEXT, OPTION_NEAREST) after those built; returns as
/// jvm_options_build.
int jvm_options_add(jvm_options_t* out, const char* list, int count, int kind,
                    option_encode_fn encode, void* encode_context);
void jvm_options_free(jvm_options_t* options);

/// The stack size for the main thread: that of the last -Xss<size> option (k, m or g after
/// the number multiply by 1024, 1024² or 1024³), raised to JVM_MINIMUM_STACK;
/// JVM_DEFAULT_STACK when no option gives a size above 0.
size_t jvm_stack_size(const jvm_options_t* options);

/// What the operating system layer supplies.
typedef struct {
  void* context;
  /// JNI_CreateJavaVM of the loaded library.
  jint(JNICALL* create_vm)(JavaVM**, void**, void*);
  /// Runs body(argument) on a new thread with a stack of `stack_size` bytes and waits for it
  /// to end. Returns 0 when no thread can be started.
  int (*run_thread)(void* context, size_t stack_size, void (*body)(void*), void* argument);
  /// Shows failure `message_id` (JVM_OUT_OF_MEMORY or a message of the table) with its
  /// argument and details (UTF-8, details may be null); returns the exit code for it.
  int (*report)(void* context, int message_id, const char* argument, const char* details);
  /// Writes one line of the diagnostic log; may be null.
  void (*log)(void* context, const char* label, const char* value);
  /// Called with the exit code when the application ends the process (System.exit), just
  /// before the virtual machine ends it; may be null. The virtual machine gets this hook as the
  /// option "exit", which it lists among the input arguments the application can read
  /// (RuntimeMXBean.getInputArguments), so only a host that needs it sets it.
  void (*on_exit)(int code);
  /// Called on the main thread just before main is called, with the running virtual machine;
  /// may be null.
  void (*on_main)(void* context, JavaVM* vm);
} jvm_host_t;

/// What to start.
typedef struct {
  const jvm_options_t* options;
  /// The library's path (UTF-8), named when the virtual machine cannot be created.
  const char* library;
  /// The main class, UTF-8, dotted; blanks around it are ignored.
  const char* main_class;
  /// The arguments of main, zero-terminated UTF-16.
  const jchar* const* arguments;
  int argument_count;
} jvm_launch_t;

/// Runs the application and returns its exit code: 0 when main returned, 1 when it ended with
/// an uncaught exception (given first to the default uncaught-exception handler) or the main
/// class's static initializer failed (its stack trace on standard error), or the code of the
/// failure reported. The main method must be as java takes it: public static void
/// main(String[]), declared or inherited.
/// When the main class is not found and the first class-path item, a name ending in ".jar",
/// cannot be opened as a zip file, the details say so as java -jar does ("Unable to access
/// jarfile <path>", "Invalid or corrupt jarfile <path>"). The virtual machine waits for the
/// application's other non-daemon threads before this returns; System.exit(n) ends the process with
/// n.
int jvm_start(const jvm_host_t* host, const jvm_launch_t* launch);

#ifdef __cplusplus
}
#endif

#endif
