#include "service.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "advapi.h"
#include "command_line.h"
#include "jvm_start.h"
#include "launch_options.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "resources.h"
#include "service_state.h"
#include "wtext.h"

/* The running service. It is never released: threads of the stop may still read it while the
 * process ends. */
typedef struct {
  SERVICE_STATUS_HANDLE status_handle;
  CRITICAL_SECTION lock;
  service_machine_t machine;
  JavaVM* vm;
  HANDLE event_source;
  volatile LONG ended;
  service_body_fn body;
  void* context;
} service_t;

static service_t* active;
static wchar_t* service_name;

/* Writes message `message_id`, the service name filled in, to the Application event log through
 * the launcher's own message table, which carries each text as insertion %1. */
static void write_event(int message_id) {
  wchar_t* text = message_filled(message_id, service_name);
  log_wide("event", text);
  if (!active->event_source) active->event_source = advapi.RegisterEventSourceW(NULL, service_name);
  if (active->event_source && text) {
    const wchar_t* strings[1] = {text};
    advapi.ReportEventW(active->event_source, (WORD)service_event_type(message_id), 0,
                        (DWORD)service_event_id(message_id), NULL, 1, 0, strings, NULL);
  }
  free(text);
}

static void report_status(void) {
  const service_status_t* state = &active->machine.status;
  SERVICE_STATUS status = {SERVICE_WIN32_OWN_PROCESS,
                           (DWORD)state->state,
                           state->accepts_stop ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0,
                           state->exit_code,
                           state->service_exit_code,
                           state->checkpoint,
                           state->wait_hint_ms};
  log_number("service state", state->state);
  advapi.SetServiceStatus(active->status_handle, &status);
}

static DWORD WINAPI stop_application(void* unused);
static DWORD WINAPI watch_stop(void* unused);

/* Carries out one step of the service's life; the caller holds the lock. The event is written
 * before the status is reported: once it reports stopped, the process may end at any moment. */
static void apply(service_step_t step) {
  if (step.event) write_event(step.event);
  if (step.report) report_status();
  if (step.stop_now) {
    CloseHandle(CreateThread(NULL, 0, watch_stop, NULL, 0, NULL));
    CloseHandle(CreateThread(NULL, 0, stop_application, NULL, 0, NULL));
  }
  if (step.terminate) {
    log_close();
    exit(1); /* the application's threads may hang: nothing waits for them */
  }
}

/* Moves the service on after `input` (SVC_ON_*) under the lock. */
static void step(int input, int code) {
  EnterCriticalSection(&active->lock);
  if (input == SVC_ON_ENDED) active->ended = 1;
  apply(service_machine_step(&active->machine, input, code));
  LeaveCriticalSection(&active->lock);
}

/* The static method of `type`, or null when there is none; any exception is cleared. */
static jmethodID static_method(JNIEnv* env, jclass type, const char* name, const char* signature) {
  jmethodID method = type ? (*env)->GetStaticMethodID(env, type, name, signature) : NULL;
  (*env)->ExceptionClear(env);
  return method;
}

/* Calls the configured static stop method: stop(String[]) with an empty array, or stop().
 * Returns 0 when there is none, or it is not found or throws, so that System.exit takes over. */
static int call_stop_method(JNIEnv* env) {
  const char* class_name = config_text(CFG_SERVICE_STOP_CLASS);
  const char* method = config_text(CFG_SERVICE_STOP_METHOD);
  if (!*class_name) return 0;
  if (!*method) method = "stop";
  text_t lookup = {0};
  jni_class_name(class_name, &lookup);
  jclass type = (*env)->FindClass(env, text_str(&lookup));
  text_free(&lookup);
  jmethodID with_arguments = static_method(env, type, method, JVM_STRING_ARRAY_METHOD);
  jmethodID without = static_method(env, type, method, "()V");
  jobjectArray none = NULL;
  if (with_arguments) {
    jclass string_type = (*env)->FindClass(env, "java/lang/String");
    none = string_type ? (*env)->NewObjectArray(env, 0, string_type, NULL) : NULL;
  }
  if (none) {
    (*env)->CallStaticVoidMethod(env, type, with_arguments, none);
  } else if (without) {
    (*env)->CallStaticVoidMethod(env, type, without);
  } else {
    return 0;
  }
  return !(*env)->ExceptionCheck(env);
}

/* Asks the application to stop, on a thread of its own attached to the virtual machine: its
 * stop method, else System.exit(0), which runs the shutdown hooks and ends the process. */
static DWORD WINAPI stop_application(void* unused) {
  (void)unused;
  JavaVM* vm = active->vm;
  JNIEnv* env = NULL;
  if ((*vm)->AttachCurrentThread(vm, (void**)&env, NULL) != JNI_OK) return 1;
  if (!call_stop_method(env)) {
    (*env)->ExceptionClear(env);
    jclass system = (*env)->FindClass(env, "java/lang/System");
    jmethodID exit_method = static_method(env, system, "exit", "(I)V");
    if (exit_method) (*env)->CallStaticVoidMethod(env, system, exit_method, (jint)0);
    (*env)->ExceptionClear(env);
  }
  (*vm)->DetachCurrentThread(vm);
  return 0;
}

/* Ends the process when the application has not ended within the stop time. */
static DWORD WINAPI watch_stop(void* unused) {
  (void)unused;
  for (unsigned long waited = 0; waited < active->machine.stop_hint_ms && !active->ended;
       waited += 100) {
    Sleep(100);
  }
  step(SVC_ON_STOP_TIMEOUT, 0);
  return 0;
}

static DWORD WINAPI control_handler(DWORD control, DWORD type, void* data, void* context) {
  (void)type, (void)data, (void)context;
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    step(SVC_ON_STOP_REQUEST, 0);
  }
  /* The service manager knows the status already; an interrogation needs no report. */
  return control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN ||
                 control == SERVICE_CONTROL_INTERROGATE
             ? NO_ERROR
             : ERROR_CALL_NOT_IMPLEMENTED;
}

/* The service's thread: the whole start sequence runs on it, as in the other launchers. */
static void WINAPI service_main(DWORD argc, wchar_t** argv) {
  (void)argc, (void)argv;
  active->status_handle = advapi.RegisterServiceCtrlHandlerExW(service_name, control_handler, NULL);
  if (!active->status_handle) return;
  step(SVC_ON_START, 0);
  step(SVC_ON_ENDED, active->body(active->context, 1));
}

void service_main_called(JavaVM* vm) {
  if (!active) return;
  active->vm = vm;
  step(SVC_ON_MAIN, 0);
}

void service_exiting(int code) {
  if (active) step(SVC_ON_ENDED, code);
}

int service_skipped_arguments(void) {
  return active != NULL;
}

/* A failure to install or remove the service; `refusal` is the note for a refusal, which names
 * the right that is missing. */
static int service_failure(int failure, const char* refusal) {
  DWORD error = GetLastError();
  wchar_t* note = error == ERROR_ACCESS_DENIED ? utf8_to_wide(refusal) : NULL;
  int code = report_system_failure(failure, service_name, error, note);
  free(note);
  return code;
}

/* The dependencies (1024, names separated by ";") as the list the service manager takes: each
 * name ends with a zero, and one more zero ends the list. */
static wchar_t* dependency_list(void) {
  wchar_t* list = utf8_to_wide(config_text(CFG_SERVICE_DEPENDENCY));
  wchar_t* out = list ? (wchar_t*)calloc(wcslen(list) + 2, sizeof(wchar_t)) : NULL;
  size_t used = 0;
  for (const wchar_t* p = list; out && *p; ++p) {
    if (*p != L';') {
      out[used++] = *p;
    } else if (used && out[used - 1]) {
      out[used++] = 0;
    }
  }
  free(list);
  return out;
}

static const wchar_t kEventSources[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

/* Description, recovery actions (1022, 1023, 1034; restarts also after a stop with an error
 * code) and the launcher as the event source of its service, so that the event log finds the
 * texts in its message table. */
static void configure(SC_HANDLE service, const wchar_t* self, wchar_t* description) {
  _Static_assert(sizeof(service_action_t) == sizeof(SC_ACTION) &&
                     (int)SVC_ACTION_RESTART == (int)SC_ACTION_RESTART &&
                     (int)SVC_ACTION_NONE == (int)SC_ACTION_NONE,
                 "service_action_t is laid out as SC_ACTION");
  SERVICE_DESCRIPTIONW text = {description};
  advapi.ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &text);
  service_recovery_t recovery;
  service_recovery(config_number(CFG_SERVICE_RESTART_DELAY, 0),
                   config_number(CFG_SERVICE_RESTARTS, 0),
                   config_number(CFG_SERVICE_RESET_PERIOD, 0), &recovery);
  SERVICE_FAILURE_ACTIONSW failure = {recovery.reset_seconds, NULL, NULL, (DWORD)recovery.count,
                                      (SC_ACTION*)recovery.actions};
  SERVICE_FAILURE_ACTIONS_FLAG flag = {TRUE};
  log_number(
      "recovery actions",
      advapi.ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure) &&
              advapi.ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag)
          ? recovery.count
          : -(long)GetLastError());
  wchar_t* key = wide_join(kEventSources, service_name, NULL);
  DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
  if (key) {
    advapi.RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, L"EventMessageFile", REG_EXPAND_SZ, self,
                           (DWORD)((wcslen(self) + 1) * sizeof(wchar_t)));
    advapi.RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, L"TypesSupported", REG_DWORD, &types,
                           sizeof types);
  }
  free(key);
}

static int install_service(const wchar_t* mode) {
  wchar_t* self = wide_module_path();
  wchar_t* quoted = self ? wide_join(L"\"", self, L"\" ") : NULL;
  wchar_t* command = quoted ? wide_join(quoted, mode, NULL) : NULL;
  wchar_t* dependencies = dependency_list();
  wchar_t* description = utf8_to_wide(config_text(CFG_SERVICE_DESC));
  int code = 0;
  SC_HANDLE manager = NULL, service = NULL;
  if (!command || !dependencies || !description) {
    code = report_failure(0, L"the service", NULL);
    goto done;
  }
  manager = advapi_load()
                ? advapi.OpenSCManagerW(NULL, NULL, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE)
                : NULL;
  service = manager ? advapi.CreateServiceW(manager, service_name, service_name, SERVICE_ALL_ACCESS,
                                            SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                            SERVICE_ERROR_NORMAL, command, NULL, NULL, dependencies,
                                            NULL, NULL)
                    : NULL;
  if (service) {
    configure(service, self, description);
    report_notice(MSG_SERVICE_INSTALLED, service_name);
  } else if (GetLastError() == ERROR_SERVICE_EXISTS) {
    code = report_failure(MSG_SERVICE_EXISTS, service_name, NULL);
  } else {
    code = service_failure(kServiceNotInstalled,
                           "Run it as administrator; missing right: SC_MANAGER_CREATE_SERVICE.");
  }
done:
  if (service) advapi.CloseServiceHandle(service);
  if (manager) advapi.CloseServiceHandle(manager);
  free(description);
  free(dependencies);
  free(command);
  free(quoted);
  free(self);
  return code;
}

/* Stops the service when it runs, waits until it no longer answers (a stopped service is not
 * active; up to its stop time and 5 s more) and deletes it and its event source. */
static int uninstall_service(void) {
  static const char right[] = "Run it as administrator; missing right: SERVICE_STOP and DELETE.";
  int code = 0;
  SERVICE_STATUS status;
  SC_HANDLE manager = advapi_load() ? advapi.OpenSCManagerW(NULL, NULL, SC_MANAGER_CONNECT) : NULL;
  SC_HANDLE service = manager ? advapi.OpenServiceW(manager, service_name,
                                                    SERVICE_STOP | SERVICE_INTERROGATE | DELETE)
                              : NULL;
  if (!service) {
    code = service_failure(kServiceNotRemoved, right);
    goto done;
  }
  if (advapi.ControlService(service, SERVICE_CONTROL_STOP, &status)) {
    service_machine_t times;
    service_machine_init(&times, config_number(CFG_SERVICE_STOP_TIMEOUT, 0));
    for (DWORD waited = 0; waited < times.stop_hint_ms + 5000 &&
                           advapi.ControlService(service, SERVICE_CONTROL_INTERROGATE, &status) &&
                           status.dwCurrentState != SERVICE_STOPPED;
         waited += 250) {
      Sleep(250);
    }
  }
  if (!advapi.DeleteService(service) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) {
    code = service_failure(kServiceNotRemoved, right);
    goto done;
  }
  wchar_t* key = wide_join(kEventSources, service_name, NULL);
  if (key) advapi.RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
  free(key);
  report_notice(MSG_SERVICE_UNINSTALLED, service_name);
done:
  if (service) advapi.CloseServiceHandle(service);
  if (manager) advapi.CloseServiceHandle(manager);
  return code;
}

/* Runs as the service when the service manager started the launcher; message 21 otherwise. */
static int run_as_service(service_body_fn run, void* context) {
  service_t* service = (service_t*)calloc(1, sizeof *service);
  if (!service) return report_failure(0, L"the service", NULL);
  service->body = run;
  service->context = context;
  InitializeCriticalSection(&service->lock);
  service_machine_init(&service->machine, config_number(CFG_SERVICE_STOP_TIMEOUT, 0));
  active = service;
  /* The service manager starts services in the system folder; the application starts in the
   * launcher's folder instead, as under other service wrappers (its trailing backslash kept, so
   * that a launcher in a drive's root folder gets that folder). */
  wchar_t* self = wide_module_path();
  wchar_t* name = self ? wcsrchr(self, L'\\') : NULL;
  if (name) {
    name[1] = 0;
    SetCurrentDirectoryW(self);
  }
  free(self);
  SERVICE_TABLE_ENTRYW table[2] = {{service_name, service_main}, {NULL, NULL}};
  if (advapi_load() && advapi.StartServiceCtrlDispatcherW(table))
    return (int)service->machine.status.service_exit_code;
  active = NULL;
  DWORD error = GetLastError();
  return error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT
             ? report_failure(MSG_SERVICE_ONLY, NULL, NULL)
             : report_system_failure(MSG_SERVICE_ONLY, NULL, error, NULL);
}

int service_handle(service_body_fn run, void* context) {
  const char* name = config_text(CFG_SERVICE_NAME);
  if (!*name) return -1;
  int argc = 0;
  utf16_t** argv = split_command_line((const utf16_t*)GetCommandLineW(), &argc);
  char* first = argv && argc > 1 ? wide_to_utf8((const wchar_t*)argv[1]) : NULL;
  wchar_t* mode = utf8_to_wide(config_text(CFG_SERVICE_MODE_ARG));
  service_name = utf8_to_wide(name);
  int code = -1;
  int command = service_command(1, config_number(CFG_SERVICE_ONLY, 0) != 0, first,
                                config_text(CFG_INSTALL_CMD), config_text(CFG_UNINSTALL_CMD),
                                config_text(CFG_SERVICE_MODE_ARG));
  if (!argv || (argc > 1 && !first) || !mode || !service_name) {
    code = report_failure(0, L"the service", NULL);
  } else if (command == SERVICE_CMD_INSTALL) {
    code = install_service(mode);
  } else if (command == SERVICE_CMD_UNINSTALL) {
    code = uninstall_service();
  } else if (command == SERVICE_CMD_RUN) {
    code = run_as_service(run, context);
  } else if (command == SERVICE_CMD_REFUSE) {
    code = report_failure(MSG_SERVICE_ONLY, NULL, NULL);
  }
  free(argv);
  free(first);
  free(mode);
  return code;
}
