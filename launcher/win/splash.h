/* The splash screen: bitmap 1 of the launcher, shown from the start until the application's
 * first window appears or the time-out passes (ids 1030 to 1032). */
#ifndef OSTREL_LAUNCHER_SPLASH_H
#define OSTREL_LAUNCHER_SPLASH_H

#include "pieces.h"

/// Shows the splash screen on a thread of its own when the launcher carries bitmap 1; without
/// it, does nothing (no thread, no window library). Call after the configuration is loaded.
PIECE_ENTRY void splash_open(void);
/// Makes the splash screen watch for the first window of process `process` (the child that runs
/// the application) instead of this process's own.
PIECE_ENTRY void splash_follow(unsigned long process);
/// Closes the splash screen and waits until its window is gone; does nothing when none is open.
/// Safe to call more than once and from any thread.
PIECE_ENTRY void splash_close(void);

#endif
