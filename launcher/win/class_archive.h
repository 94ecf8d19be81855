/* The automatic class-data archive: where it lives (%LOCALAPPDATA%\Korvane Ostrel\cds, a folder
 * only this user may use), the options one start gets for it, the check that the virtual machine
 * mapped it, and the launcher's own background process that puts a new archive in place after
 * the application ends. */
#ifndef OSTREL_LAUNCHER_CLASS_ARCHIVE_H
#define OSTREL_LAUNCHER_CLASS_ARCHIVE_H

#include <jni.h>

#include "java_search.h"
#include "jvm_start.h"

/* The environment variable that makes a start of the launcher its own background process for
 * the archive. The launcher sets it only in the environment it gives that process; the
 * application's own environment never holds it. */
#define CLASS_ARCHIVE_HELPER_VARIABLE L"OSTREL_CDS_HELPER"

/* Adds the options for the archive of this launcher, `runtime` and the options built so far to
 * `options` (encoded with `encode`), and starts the background process when this start makes
 * one. Nothing is added when the configuration turns it off, the runtime cannot share classes
 * or is started as a child, the options already set class-data sharing, or the folder cannot be
 * used: the application then starts as it would without. Returns as jvm_options_add. */
int class_archive_options(const java_runtime_t* runtime, jvm_options_t* options,
                          option_encode_fn encode);

/* Called with the running virtual machine before main: when it was given an archive to map and
 * did not map it, the archive is deleted so that a later start makes a new one; the second
 * rejection in a row of the same name gives up on it. A mapped archive clears an earlier
 * rejection. */
void class_archive_check(JavaVM* vm);

/* When this process is the launcher's own background process (the variable above is set and
 * well formed), does its work, sets `*code` and returns 1; else returns 0. */
int class_archive_helper(int* code);

#endif
