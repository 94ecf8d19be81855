/* The launcher as a Windows service: installing and removing it, the service manager's protocol,
 * stopping the application and the event log (the decisions are in src/service_state.c). A piece
 * of its own, linked only into launchers with a service name (see pieces.h). */
#ifndef OSTREL_LAUNCHER_SERVICE_H
#define OSTREL_LAUNCHER_SERVICE_H

#include <jni.h>

#include "pieces.h"

/// Runs the application; `as_service` is 1 when the service manager started it. Returns the
/// exit code.
typedef int (*service_body_fn)(void* context, int as_service);

/// Acts on the service arguments of the command line: installs or removes the service, runs
/// `run` as the service, or refuses a start outside the service manager (message 21). Returns
/// the exit code, or -1 for an ordinary start, which the caller runs itself.
PIECE_ENTRY int service_handle(service_body_fn run, void* context);

/// How many of the launcher's own arguments are the service's and not main's: 1 in service
/// mode, else 0.
PIECE_ENTRY int service_skipped_arguments(void);

/// The virtual machine is about to call main: the service is running, and a stop reaches the
/// application through `vm`. Does nothing outside service mode.
PIECE_ENTRY void service_main_called(JavaVM* vm);

/// The application ends the process with `code` (System.exit): the service reports that it has
/// stopped before the process ends. Does nothing outside service mode.
PIECE_ENTRY void service_exiting(int code);

#endif
