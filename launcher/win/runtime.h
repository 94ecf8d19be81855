/* The launcher's work from start to exit; the start-up objects call it. */
#ifndef OSTREL_LAUNCHER_RUNTIME_H
#define OSTREL_LAUNCHER_RUNTIME_H

/// Runs the launcher: `windowed` selects the error dialog and the default output logs over
/// the console. Returns the process exit code.
int launcher_run(int windowed);

#endif
