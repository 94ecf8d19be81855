/*
 * Decides what a Windows service does without calling the system itself. service_command picks the
 * action from the first argument; service_machine_init must then prepare the machine before
 * service_machine_step is fed inputs one at a time. Each step changes the stored status and
 * returns what the caller has to carry out. The event and recovery functions keep no state and
 * work from their arguments alone.
 */
#include "service_state.h"

#include <string.h>

static int same_ignoring_case(const char* a, const char* b) {
  /* An empty configured text must not match an empty first argument. */
  if (!*b) return 0;
  for (;; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a;
    char y = *b >= 'A' && *b <= 'Z' ? (char)(*b + 32) : *b;
    if (x != y) return 0;
    if (!x) return 1;
  }
}

int service_command(int has_name, int service_only, const char* first, const char* install,
                    const char* uninstall, const char* mode) {
  if (!has_name) return SERVICE_CMD_NONE;
  if (!first) return service_only ? SERVICE_CMD_REFUSE : SERVICE_CMD_NONE;
  /* If two configured texts are equal, the earlier test wins: install, then uninstall, then mode. */
  if (same_ignoring_case(first, install)) return SERVICE_CMD_INSTALL;
  if (same_ignoring_case(first, uninstall)) return SERVICE_CMD_UNINSTALL;
  if (same_ignoring_case(first, mode)) return SERVICE_CMD_RUN;
  return SERVICE_CMD_NONE;
}

/* Resets the checkpoint, wait hint and stop flag for the new state, but leaves both exit codes to
   the caller. */
static void enter(service_machine_t* machine, int state, unsigned long hint) {
  service_status_t* status = &machine->status;
  status->state = state;
  status->checkpoint = state == SVC_START_PENDING || state == SVC_STOP_PENDING ? 1 : 0;
  status->wait_hint_ms = status->checkpoint ? hint : 0;
  status->accepts_stop = state == SVC_RUNNING;
}

void service_machine_init(service_machine_t* machine, long stop_seconds) {
  memset(machine, 0, sizeof *machine);
  if (stop_seconds <= 0) stop_seconds = SVC_STOP_HINT_DEFAULT_S;
  /* The limit comes before the multiplication, so the hint is at most 3,600,000 ms. */
  if (stop_seconds > SVC_STOP_HINT_MAX_S) stop_seconds = SVC_STOP_HINT_MAX_S;
  machine->stop_hint_ms = (unsigned long)stop_seconds * 1000;
  enter(machine, SVC_STOPPED, 0);
}

service_step_t service_machine_step(service_machine_t* machine, int input, int code) {
  service_status_t* status = &machine->status;
  /* The state before this input: enter() changes the status, and the tests after it still need the
     old value. */
  int state = status->state;
  service_step_t result = {0, 0, 0, 0};
  switch (input) {
    case SVC_ON_START:
      if (state != SVC_STOPPED) break;
      status->exit_code = SVC_EXIT_NONE;
      status->service_exit_code = 0;
      enter(machine, SVC_START_PENDING, SVC_START_HINT_MS);
      result.report = 1;
      break;
    case SVC_ON_PROGRESS:
    case SVC_ON_MAIN:
      if (state == SVC_STOP_PENDING) {
        /* A stop that came while the virtual machine started: now there is something to stop. */
        result.stop_now = input == SVC_ON_MAIN;
      } else if (state == SVC_START_PENDING && input == SVC_ON_MAIN) {
        enter(machine, SVC_RUNNING, 0);
        result.report = 1;
        result.event = 17;
        break;
      } else if (state != SVC_START_PENDING) {
        break;
      }
      /* Reached by progress in either pending state, and by main after an early stop; the raised
         checkpoint shows the service manager that work goes on. */
      ++status->checkpoint;
      result.report = 1;
      break;
    case SVC_ON_STOP_REQUEST:
      /* A repeated request while a stop is pending reports the status again, but neither restarts
         the hint nor asks the application twice. */
      result.report = state != SVC_STOPPED;
      if (state != SVC_RUNNING && state != SVC_START_PENDING) break;
      /* Before main runs there is nothing to stop yet: SVC_ON_MAIN does it. */
      result.stop_now = state == SVC_RUNNING;
      enter(machine, SVC_STOP_PENDING, machine->stop_hint_ms);
      break;
    case SVC_ON_ENDED:
      if (state == SVC_STOPPED) break;
      enter(machine, SVC_STOPPED, 0);
      /* Code 3 while running reports 1066 with 3; after a stop request the exit code stays at the
         SVC_EXIT_NONE set on start, whatever the code. */
      if (state == SVC_START_PENDING || (state == SVC_RUNNING && code != 0)) {
        status->exit_code = SVC_EXIT_SPECIFIC;
        status->service_exit_code = (unsigned long)code;
      }
      result.report = 1;
      result.event = state == SVC_START_PENDING ? 19 : 18;
      break;
    case SVC_ON_STOP_TIMEOUT:
      if (state != SVC_STOP_PENDING) break;
      enter(machine, SVC_STOPPED, 0);
      status->exit_code = SVC_EXIT_SPECIFIC;
      status->service_exit_code = 1;
      result.report = 1;
      result.event = 20;
      result.terminate = 1;
      break;
    default:
      break;
  }
  return result;
}

int service_event_type(int message_id) {
  return message_id == 19   ? SVC_EVENT_ERROR
         : message_id == 20 ? SVC_EVENT_WARNING
                            : SVC_EVENT_INFORMATION;
}

unsigned long service_event_id(int message_id) {
  /* Severity in the top two bits, as the message compiler numbers them: 1 information,
   * 2 warning, 3 error; ids 1, 2 and 3 in res/messages.mc. */
  switch (service_event_type(message_id)) {
    case SVC_EVENT_ERROR:
      return 0xC0000003ul;
    case SVC_EVENT_WARNING:
      return 0x80000002ul;
    default:
      return 0x40000001ul;
  }
}

void service_recovery(long delay_seconds, long restarts, long reset_seconds,
                      service_recovery_t* out) {
  memset(out, 0, sizeof *out);
  if (delay_seconds <= 0) delay_seconds = SVC_RESTART_DELAY_DEFAULT_S;
  /* 24 days are 2,073,600,000 ms, which still fits the 32-bit delay field. */
  if (delay_seconds > 86400L * 24) delay_seconds = 86400L * 24;
  out->reset_seconds = reset_seconds > 0 ? (unsigned long)reset_seconds : SVC_RESET_DEFAULT_S;
  /* The count stays 0 from the memset, while reset_seconds is already filled in. */
  if (restarts < 0) return;
  /* The service manager repeats the last action for every later failure: one restart action
   * restarts it every time; k restarts followed by "none" stop after the k-th. */
  int count = restarts == 0 ? 1 : restarts > SVC_MAX_RESTARTS ? SVC_MAX_RESTARTS : (int)restarts;
  for (int i = 0; i < count; ++i) {
    out->actions[i].type = SVC_ACTION_RESTART;
    out->actions[i].delay_ms = (unsigned int)delay_seconds * 1000;
  }
  /* Three restarts give four actions; 100 restarts use the extra array element for this last one. */
  if (restarts > 0) out->actions[count++].type = SVC_ACTION_NONE;
  out->count = count;
}
