/* The splash screen's stand-in, for launchers without bitmap 1: there is nothing to show. */
#include "splash.h"

void splash_open(void) {}

void splash_follow(unsigned long process) {
  (void)process;
}

void splash_close(void) {}
