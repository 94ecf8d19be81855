/* The service's stand-in, for launchers without a service name (1017): every start is an
 * ordinary one, and every argument is main's. */
#include "service.h"

int service_handle(service_body_fn run, void* context) {
  (void)run, (void)context;
  return -1;
}

int service_skipped_arguments(void) {
  return 0;
}

void service_main_called(JavaVM* vm) {
  (void)vm;
}

void service_exiting(int code) {
  (void)code;
}
