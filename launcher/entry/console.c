/* Start-up object of console launchers (c.o). */
#include "crt_hooks.c"
#include "runtime.h"

int main(int argc, char** argv) {
  (void)argc, (void)argv;
  return launcher_run(0);
}
