/* Turns configuration texts into what the Java virtual machine is given: the class path with
 * items made absolute, the option words, environment variables written as %NAME%, the main
 * class in the form JNI looks classes up by. All texts are UTF-8. */
#ifndef OSTREL_LAUNCHER_LAUNCH_OPTIONS_H
#define OSTREL_LAUNCHER_LAUNCH_OPTIONS_H

#include <stddef.h>

#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Appends the value of the environment variable `name` to `out` and returns 1, or returns 0
/// when it is not set.
typedef int (*variable_lookup_fn)(void* context, const char* name, text_t* out);

/// Appends `in` to `out` with every %NAME% of a set variable replaced by its value. A name that
/// is not set and an empty name (%%) stay as written, and the scan goes on after their closing
/// %; a lone % stays as written (ExpandEnvironmentStrings does the same).
void expand_variables(const char* in, text_t* out, variable_lookup_fn lookup, void* context);

/// True for X:..., \..., /... (a drive or a root): paths not taken relative to the launcher.
int is_absolute_path(const char* path);

/// Appends the class path to `out` as a list: every item followed by a zero byte. The items are
/// those of `classpath` (separated by ";", variables expanded, blank items dropped, each relative
/// item placed below `folder`, which has no trailing backslash), then the `extra_count` full
/// paths of `extra` (each followed by a zero byte), taken as they are: never split at ";" or
/// expanded. A relative item of `classpath` whose file name is that of one of them (ASCII letter
/// case ignored: the application JAR when it is embedded) is that extracted file, in the item's
/// place.
/// An item already in the list (ASCII letter case and / against \ ignored) is dropped. Returns
/// the number of items.
int build_class_path(const char* classpath, const char* extra, int extra_count, const char* folder,
                     text_t* out, variable_lookup_fn lookup, void* context);

/// Splits `options` into words at characters with codes 1 to 32 and appends each word, with its
/// variables expanded, followed by a zero byte, to `out`. A word that begins with a double quote
/// runs to the next double quote that is not doubled and may hold blanks and "|": the enclosing
/// quotes are removed, and each doubled quote inside stands for one. A word that expands to nothing
/// is dropped. A module option of the java launcher that takes its value as the next word
/// (--add-opens, --add-exports, --add-reads, --add-modules, --limit-modules, --patch-module,
/// --module-path, --upgrade-module-path, --enable-native-access) is joined with it as
/// name=value, the only form the virtual machine reads. A word may follow a guard "{V}" (V a
/// version, the guard not quoted): it is left out when `version`, the runtime's, is below V; an
/// unknown version (null or "") keeps it. Returns the number of words, or -1 when memory ran out.
int split_options(const char* options, const char* version, text_t* out, variable_lookup_fn lookup,
                  void* context);

/// True when the `length` bytes at `word` are one of the module options of split_options that
/// take their value as the next word.
int option_takes_value(const char* word, size_t length);

/// Appends the JNI name of `class_name` to `out`: dots become slashes and characters outside the
/// basic plane become the two three-byte surrogate forms of modified UTF-8.
void jni_class_name(const char* class_name, text_t* out);

#ifdef __cplusplus
}
#endif

#endif
