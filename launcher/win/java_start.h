/* Loads the chosen jvm.dll, creates the virtual machine and runs the application's main. */
#ifndef OSTREL_LAUNCHER_JAVA_START_H
#define OSTREL_LAUNCHER_JAVA_START_H

#include "java_search.h"

/// Runs `main_class` (UTF-8, dotted) with the class path and option texts of the configuration,
/// the `extracted_count` full paths of extracted JAR files in `extracted` (each followed by a zero
/// byte), the `user_option_count` options of the user's files in `user_options` (each followed by
/// a zero byte, given after those of the configuration) and the launcher's own arguments. Returns
/// the exit code: the application's, or that of the failure reported.
int java_start(const java_runtime_t* runtime, const wchar_t* folder, const char* classpath,
               const char* extracted, int extracted_count, const char* options,
               const char* user_options, int user_option_count, const char* main_class);

#endif
