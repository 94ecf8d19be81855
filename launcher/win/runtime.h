/* The launcher's work from start to exit; the start-up objects call it. */
#ifndef OSTREL_LAUNCHER_RUNTIME_H
#define OSTREL_LAUNCHER_RUNTIME_H

/// Runs the launcher: `windowed` selects the error dialog and the default output logs over
/// the console. Returns the process exit code. The runtime is compiled as a whole program, in
/// which this is the one function seen from outside.
__attribute__((externally_visible)) int launcher_run(int windowed);

#endif
