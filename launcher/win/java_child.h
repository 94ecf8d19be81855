/* Runs the application through the java.exe or javaw.exe of a runtime whose jvm.dll this
 * launcher cannot load (the other bitness), as a child process that stands in for it. */
#ifndef OSTREL_LAUNCHER_JAVA_CHILD_H
#define OSTREL_LAUNCHER_JAVA_CHILD_H

#include <wchar.h>

#include "command_line.h"
#include "jvm_start.h"

/// Starts `program` with the `options` (as the virtual machine would get them in-process, in the
/// ANSI code page), the main class and the `argument_count` arguments, every word quoted so that
/// the child reads it back whole. The child inherits the standard handles and the console;
/// Ctrl+C and Ctrl+Break are left to it. When the options ask for the JAR's
/// Launcher-Agent-Class, the child runs `-jar` and the first class-path item (after the other
/// options) instead of the class path and the main class, since java.exe starts that agent only
/// for -jar; the JAR's manifest then names the main class and the rest of the class path. Waits
/// for the child and returns its exit code, or that of the failure reported when it cannot
/// start.
int java_child(const wchar_t* program, const jvm_options_t* options, const char* main_class,
               const utf16_t* const* arguments, int argument_count);

#endif
