#include "runtime.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "candidate_report.h"
#include "class_archive.h"
#include "embedded_jars.h"
#include "folder_name.h"
#include "java_search.h"
#include "java_start.h"
#include "java_version.h"
#include "launcher_contract.h"
#include "log.h"
#include "output.h"
#include "report.h"
#include "resources.h"
#include "service.h"
#include "single_instance.h"
#include "splash.h"
#include "user_options.h"
#include "wtext.h"
#ifdef OSTREL_BUNDLE
#include "bundled_runtime.h"
#endif

/* The launcher's own folder, without a trailing backslash. */
static wchar_t* launcher_folder(void) {
  wchar_t* path = wide_module_path();
  if (path) wide_strip_last(path);
  return path;
}

/* The main class name: UTF-8 when its decoded bytes are valid UTF-8, else the ANSI code page. */
static char* main_class_name(void) {
  const char* encoded = config_text(CFG_MAIN_CLASS);
  size_t size = strlen(encoded) / 2 + 1;
  char* decoded = (char*)malloc(size);
  int length = decoded ? decode_folder_name(encoded, decoded, size) : -1;
  if (length <= 0) {
    free(decoded);
    return NULL;
  }
  if (is_valid_utf8(decoded, (size_t)length)) return decoded;
  wchar_t* wide = ansi_to_wide(decoded);
  char* utf8 = wide ? wide_to_utf8(wide) : NULL;
  free(wide);
  free(decoded);
  return utf8;
}

/* Message 2 for the launcher's own file, with `details` (UTF-8). */
static int report_own_file(const char* details) {
  wchar_t* self = wide_module_path();
  wchar_t* wide = utf8_to_wide(details);
  int code = report_failure(MSG_FILE_ACCESS, self ? self : L"", wide ? wide : L"");
  free(wide);
  free(self);
  return code;
}

/* Message 2 for a configuration value the launcher cannot use: "<what> (id <id>), "<value>",
 * <problem>." */
static int report_config_value(int id, const char* what, const char* problem) {
  text_t details = {0};
  text_append_all(&details, what, " in the launcher's configuration (id ", NULL);
  text_append_number(&details, id);
  text_append_all(&details, "), \"", config_text(id), "\", ", problem, ".", NULL);
  int code = report_own_file(text_str(&details));
  text_free(&details);
  return code;
}

typedef struct {
  int windowed;
  const wchar_t* folder;
  const char* main_class;
} application_t;

/* Everything from the output streams to the application's end. A service has no console and no
 * desktop: its automatic output goes to the files, and its failures to standard error (which
 * is then that file), never to a dialog. */
static int run_application(void* context, int as_service) {
  const application_t* app = (const application_t*)context;
  int code = 0;
  java_runtime_t runtime;
  text_t extracted = {0};
  int extracted_count = 0;
  text_t minimum = {0};
  text_t user_options = {0};
#ifdef OSTREL_BUNDLE
  text_t bundled = {0};
#endif
  memset(&runtime, 0, sizeof runtime);

  if (as_service) report_init(0, NULL);
  code = output_redirect(app->windowed || as_service, app->folder);
  if (as_service) report_init(0, GetStdHandle(STD_ERROR_HANDLE));
  if (code) goto done;

  if (!java_minimum_version(config_text(CFG_JVM_MIN_VER), &minimum)) {
    code = report_config_value(CFG_JVM_MIN_VER, "The lowest Java version", "is not a version");
    goto done;
  }
#ifdef OSTREL_BUNDLE
  /* The runtime the launcher carries takes the place of the configured library. */
  code = bundled_runtime_prepare(&bundled);
  if (code > 0) goto done;
  code = 0;
/* The library to load; an expression in the call, so that a launcher without a carried runtime
 * is built exactly as before. */
#define JVM_DLL (bundled.size ? text_str(&bundled) : config_text(CFG_JVM_DLL))
#else
#define JVM_DLL config_text(CFG_JVM_DLL)
#endif
  if (!java_search(app->folder, JVM_DLL, config_text(CFG_JVM_SEARCH_ORDER), text_str(&minimum),
                   as_service ? JAVA_SERVICE : app->windowed, &runtime)) {
    /* Every runtime a launcher can start is above 1.2, the default lowest version: the message
     * names the lowest version only when it rules out some runtime. A service has nobody to
     * offer the download page to. */
    const char* shown =
        java_version_compare(text_str(&minimum), "1.2") > 0 ? text_str(&minimum) : "";
    code = report_no_java(shown, text_str(&runtime.tried),
                          as_service ? NULL : config_text(CFG_DOWNLOAD_PAGE));
    goto done;
  }
  if (!app->main_class) {
    code = report_failure_utf8(MSG_CLASS_NOT_FOUND, config_text(CFG_MAIN_CLASS),
                               "The launcher's main class cannot be decoded.");
    goto done;
  }
  code = extract_embedded_jars(app->folder, &extracted, &extracted_count);
  if (code) goto done;
  int user_option_count = user_options_read(app->folder, &user_options);
  code = java_start(&runtime, app->folder, config_text(CFG_CLASSPATH), text_str(&extracted),
                    extracted_count, config_text(CFG_JVM_OPTIONS), text_str(&user_options),
                    user_option_count, app->main_class);
  log_number("exit code", code);

done:
#ifdef OSTREL_BUNDLE
  text_free(&bundled);
#endif
  text_free(&extracted);
  text_free(&minimum);
  text_free(&user_options);
  java_runtime_free(&runtime);
  return code;
}

int launcher_run(int windowed) {
  int code = 0;
  wchar_t* folder = NULL;
  char* main_class = NULL;

  log_open();
  /* The launcher's own background process for the class-data archive runs nothing else. */
  if (class_archive_helper(&code)) {
    log_close();
    return code;
  }
  log_line("launcher", windowed ? "windowed" : "console");
  report_init(windowed, GetStdHandle(STD_ERROR_HANDLE));
  folder = launcher_folder();
  log_wide("folder", folder);
  if (!config_load() || !folder) {
    code = report_own_file("The launcher holds no configuration table.");
    goto done;
  }
  if (log_enabled()) {
    for (int id = 1; id <= MSG_COUNT; ++id) message_text(id);
  }
  main_class = main_class_name();
  log_line("main class", main_class ? main_class : "(none)");
  const char* page = config_text(CFG_DOWNLOAD_PAGE);
  if (*page && !is_download_page(page)) {
    code =
        report_config_value(CFG_DOWNLOAD_PAGE, "The Java download page", "is not an https address");
    goto done;
  }
  application_t app = {windowed, folder, main_class};
  code = service_handle(run_application, &app);
  if (code < 0) {
    /* Started as an application: neither the service's commands nor the service itself. */
    code = single_instance_check((int)text_to_number(config_text(CFG_SINGLE_INSTANCE), 0));
    if (code >= 0) goto done;
    splash_open();
    code = run_application(&app, 0);
  }

done:
  free(main_class);
  free(folder);
  splash_close();
  log_close();
  return code;
}
