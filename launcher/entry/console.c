/* Start-up object of console launchers (c.o). */
#include "runtime.h"

int main(int argc, char** argv) {
  (void)argc, (void)argv;
  return launcher_run(0);
}
