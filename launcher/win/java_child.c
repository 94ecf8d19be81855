/*
 * Turns the options, the main class and the arguments into one command line, starts the program
 * with it and waits for it to end. One scan of the options decides between the main class and -jar
 * before a second scan builds the words. The words made here are checked before the borrowed
 * arguments join them, and each way out after that shares the cleanup at the end.
 */
#include "java_child.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "splash.h"
#include "wtext.h"

/* Ctrl+C and Ctrl+Break reach every process of the console. The child decides what they do;
 * the launcher stays to pass on its exit code. */
static BOOL WINAPI leave_to_child(DWORD event) {
  /* TRUE marks the event as handled, so the default handler does not end the launcher; other
     events still reach it. */
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

int java_child(const wchar_t* program, const jvm_options_t* options, const char* main_class,
               const utf16_t* const* arguments, int argument_count) {
  const char* utf8 = text_str(&options->utf8);
  int agent = 0;
  for (int i = 0; i < options->count; ++i, utf8 += strlen(utf8) + 1) {
    if (strncmp(utf8, JVM_AGENT_PROPERTY, sizeof JVM_AGENT_PROPERTY - 1) == 0) agent = 1;
  }
  /* The program, the options, the main class (or -jar and the first class-path item, which
   * take the class path's place), the arguments. Words 1 to `owned` are made here, but -jar. */
  static const wchar_t jar_word[] = L"-jar";
  /* With 3 options and 2 arguments this makes 8 slots and at most 7 are filled: -jar and the JAR
     add two words, but a class path option drops out. */
  wchar_t** words = (wchar_t**)calloc((size_t)(options->count + argument_count + 3), sizeof *words);
  wchar_t* jar = NULL;
  int count = 0, owned = 0, code = 0;
  utf16_t* line = NULL;
  if (!words) return report_failure_utf8(0, "the arguments", NULL);
  words[count++] = (wchar_t*)program;
  const char* text = text_str(&options->texts);
  for (int i = 0; i < options->count; ++i, text += strlen(text) + 1) {
    if (agent && strncmp(text, JVM_CLASS_PATH_OPTION, sizeof JVM_CLASS_PATH_OPTION - 1) == 0) {
      jar = ansi_to_wide(text + sizeof JVM_CLASS_PATH_OPTION - 1);
      /* a.jar;b.jar becomes a.jar; without a semicolon the zero lands on the existing end. */
      if (jar) jar[wcscspn(jar, L";")] = 0;
    } else {
      words[count++] = ansi_to_wide(text);
    }
  }
  if (jar) {
    words[count++] = (wchar_t*)jar_word;
    words[count++] = jar;
  } else {
    const char* first = main_class;
    const char* last = first + strlen(first);
    text_trim(&first, &last);
    text_t name = {0};
    text_append_n(&name, first, (size_t)(last - first));
    words[count++] = name.failed ? NULL : utf8_to_wide(text_str(&name));
    text_free(&name);
  }
  /* Fixed before the arguments are added, so cleanup never frees the caller's strings. */
  owned = count;
  for (int i = 1; i < owned; ++i) {
    if (!words[i]) goto out_of_memory;
  }
  for (int i = 0; i < argument_count; ++i) words[count++] = (wchar_t*)arguments[i];
  line = join_command_line((const utf16_t* const*)words, count);
  if (!line) goto out_of_memory;
  log_wide("child", (const wchar_t*)line);

  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* handles[3] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  /* The three standard handle constants descend by one: input, output, error. */
  for (DWORD i = 0; i < 3; ++i) {
    *handles[i] = GetStdHandle(STD_INPUT_HANDLE - i);
    SetHandleInformation(*handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  /* Set before the child exists, so an early Ctrl+C cannot end the launcher first. */
  SetConsoleCtrlHandler(leave_to_child, TRUE);
  PROCESS_INFORMATION child;
  if (!CreateProcessW(program, (wchar_t*)line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
    code = report_system_failure(MSG_LOAD_JVM, program, GetLastError(), NULL);
    goto done;
  }
  splash_follow(child.dwProcessId);
  WaitForSingleObject(child.hProcess, INFINITE);
  /* Stays 1, a failure, if the code cannot be read. */
  DWORD exit_code = 1;
  GetExitCodeProcess(child.hProcess, &exit_code);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  code = (int)exit_code;
  log_number("child exit code", code);
  goto done;
out_of_memory:
  code = report_failure_utf8(0, "the arguments", NULL);
done:
  for (int i = 1; i < owned; ++i) {
    if (words[i] != jar_word) free(words[i]);
  }
  free(words);
  free(line);
  return code;
}
