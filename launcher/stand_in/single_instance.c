/* Single instance's stand-in, for launchers whose 1013 is 0, empty or not a number: every start
 * goes on. */
#include "single_instance.h"

int single_instance_check(int mode) {
  (void)mode;
  return -1;
}
