/* The Java runtime a launcher carries (raw-data resource 2, see runtime_pack.h): unpacked once
 * per user into %LOCALAPPDATA%\Korvane Ostrel\runtimes and used from there. Only the runtime
 * library of launchers that carry one (libbundle.a) holds this code. */
#ifndef OSTREL_LAUNCHER_BUNDLED_RUNTIME_H
#define OSTREL_LAUNCHER_BUNDLED_RUNTIME_H

#include "text.h"

/// Makes the carried runtime ready and puts the full path of its jvm.dll (UTF-8) into `dll`.
/// Returns 0 then; -1 when the launcher carries none, or cannot unpack it and may search as usual
/// (it said why on standard error); else the exit code of the failure it reported.
int bundled_runtime_prepare(text_t* dll);

#endif
