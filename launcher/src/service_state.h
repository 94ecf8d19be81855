/* The launcher as a Windows service, in portable form: which service action the command line
 * asks for, the status the service reports to the service control manager at each step of its
 * life (start pending, running, stop pending, stopped, and a stop that timed out), the events it
 * writes, and the recovery actions it is installed with. The Windows layer (win/service.c) only
 * carries these decisions out. */
#ifndef OSTREL_LAUNCHER_SERVICE_STATE_H
#define OSTREL_LAUNCHER_SERVICE_STATE_H

#ifdef __cplusplus
extern "C" {
#endif

/// What the launcher's command line asks for.
enum {
  SERVICE_CMD_NONE = 0,      /* an ordinary start: every argument goes to main */
  SERVICE_CMD_INSTALL = 1,   /* the install argument (1008) */
  SERVICE_CMD_UNINSTALL = 2, /* the uninstall argument (1009) */
  SERVICE_CMD_RUN = 3,       /* the service-mode argument (1010): started by the service manager */
  SERVICE_CMD_REFUSE = 4     /* no argument, and the program is a service only (1036) */
};

/// The action for the first argument after the program name (UTF-8; null when there is none).
/// Nothing is a service action when the launcher has no service name; the argument is compared
/// with each argument text of the configuration, ignoring ASCII letter case, and an empty text
/// matches nothing.
int service_command(int has_name, int service_only, const char* first, const char* install,
                    const char* uninstall, const char* mode);

/// States, numbered as the service control manager numbers them.
enum { SVC_STOPPED = 1, SVC_START_PENDING = 2, SVC_STOP_PENDING = 3, SVC_RUNNING = 4 };

/// Exit codes of a stopped service, as the service control manager reads them: none, or the
/// service's own code in `service_exit_code`.
enum { SVC_EXIT_NONE = 0, SVC_EXIT_SPECIFIC = 1066 /* ERROR_SERVICE_SPECIFIC_ERROR */ };

/// The time the start may take before the virtual machine calls main, and the default and
/// largest stop time (1021).
enum { SVC_START_HINT_MS = 30000, SVC_STOP_HINT_DEFAULT_S = 20, SVC_STOP_HINT_MAX_S = 3600 };

/// What the service reports; `accepts_stop` says whether stop and shutdown requests are taken.
typedef struct {
  int state;
  int accepts_stop;
  unsigned long checkpoint;
  unsigned long wait_hint_ms;
  unsigned long exit_code;
  unsigned long service_exit_code;
} service_status_t;

/// The service's life. Every step returns what to do after the status is reported: an event
/// to write (one of the messages 17 to 20, or 0) and, for a stop request, whether to ask the
/// application to stop now.
typedef struct {
  service_status_t status;
  unsigned long stop_hint_ms;
} service_machine_t;

typedef struct {
  int report;    /* the status changed: report it */
  int event;     /* message id of the event to write, or 0 */
  int stop_now;  /* ask the application to stop, once */
  int terminate; /* end the process after the event */
} service_step_t;

/// Stopped, with the stop time of setting 1021 (seconds; 0 or less: the default).
void service_machine_init(service_machine_t* machine, long stop_seconds);

/// What happened to the service, for service_machine_step:
enum {
  /// The service manager started the service: start pending.
  SVC_ON_START,
  /// The start goes on (a step that took time): the checkpoint grows while a state is pending.
  SVC_ON_PROGRESS,
  /// The virtual machine runs and main is called: running (event 17). After a stop request
  /// that came during the start, the application is asked to stop now instead.
  SVC_ON_MAIN,
  /// A stop or shutdown request: stop pending, and the application is asked to stop once.
  SVC_ON_STOP_REQUEST,
  /// The application ended with `code`: stopped. A service that never ran failed to start
  /// (event 19, its code as the service's exit code); one that ended on its own with a code
  /// other than 0 reports that code, so that the recovery actions apply; otherwise event 18.
  SVC_ON_ENDED,
  /// The stop time passed and the application has not ended: stopped (event 20), with exit
  /// code 1, and the process ends. Nothing happens unless a stop is pending.
  SVC_ON_STOP_TIMEOUT
};

/// Moves the service on after `input` (one of SVC_ON_*; `code` is the application's exit code
/// for SVC_ON_ENDED) and says what to do.
service_step_t service_machine_step(service_machine_t* machine, int input, int code);

/// The type of the event for each message: information for 17 and 18, error for 19, warning
/// for 20; and its id in the message table (res/messages.mc) that carries the text as insertion
/// %1.
enum { SVC_EVENT_INFORMATION = 4, SVC_EVENT_WARNING = 2, SVC_EVENT_ERROR = 1 };
int service_event_type(int message_id);
unsigned long service_event_id(int message_id);

/// Recovery actions: restart after `delay_seconds` (1022; 0 or less: 10), `restarts` times
/// (1023: 0 on every failure; less than 0: no recovery; at most SVC_MAX_RESTARTS), the failure
/// count going back to 0 after `reset_seconds` without a failure (1034; 0 or less: one day).
enum {
  SVC_RESTART_DELAY_DEFAULT_S = 10,
  SVC_RESET_DEFAULT_S = 86400,
  SVC_MAX_RESTARTS = 100,
  SVC_ACTION_NONE = 0,
  SVC_ACTION_RESTART = 1
};
/// Laid out as the service manager's SC_ACTION, so that the Windows layer passes it as it is.
typedef struct {
  int type;
  unsigned int delay_ms;
} service_action_t;
typedef struct {
  unsigned long reset_seconds;
  int count;
  service_action_t actions[SVC_MAX_RESTARTS + 1];
} service_recovery_t;
void service_recovery(long delay_seconds, long restarts, long reset_seconds,
                      service_recovery_t* out);

#ifdef __cplusplus
}
#endif

#endif
