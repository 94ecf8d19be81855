/* Start-up object of windowed launchers (w.o): the linker starts an image of the windows
 * subsystem here. The system calls it with the stack aligned for a call on 64-bit Windows only. */
#include "start_up.c"

void WinMainCRTStartup(void);
__attribute__((force_align_arg_pointer)) void WinMainCRTStartup(void) {
  start(1);
}
