#include "runtime.h"

#include <stdlib.h>
#include <windows.h>

#include "folder_name.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "resources.h"
#include "wtext.h"

int launcher_run(int windowed) {
  log_open();
  log_line("launcher", windowed ? "windowed" : "console");
  report_init(windowed, GetStdHandle(STD_ERROR_HANDLE));
  int code;
  if (!config_load()) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    code = report_failure(MSG_FILE_ACCESS, self, L"The launcher holds no configuration table.");
  } else {
    if (log_enabled()) {
      for (int id = 1; id <= MSG_COUNT; ++id) message_text(id);
    }
    wchar_t* minimum = utf8_to_wide(config_text(CFG_JVM_MIN_VER));
    code = report_failure(MSG_NO_JAVA, minimum, NULL);
    free(minimum);
  }
  log_close();
  return code;
}
