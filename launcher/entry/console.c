/* Start-up object of console launchers (c.o): the linker starts an image of the console
 * subsystem here. The system calls it with the stack aligned for a call on 64-bit Windows only. */
#include "start_up.c"

void mainCRTStartup(void);
__attribute__((force_align_arg_pointer)) void mainCRTStartup(void) {
  start(0);
}
