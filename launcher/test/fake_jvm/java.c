/* A stand-in java.exe for the scenarios in which a launcher finds only a runtime of the other
 * bitness and starts its java.exe or javaw.exe as a child. The real runtime of the tests is
 * 64-bit only, so a 64-bit launcher meets a 32-bit java.exe only through this program, which is
 * built for both bitnesses. It appends "child argument <text>" (UTF-8) for every argument as
 * the C run-time splits its command line to the file named by OSTREL_FAKE_JVM_RECORD, writes
 * one line to standard output and one to standard error through the handles it inherited, and
 * ends with the exit code that OSTREL_FAKE_JVM_EXIT names (0 without it). */
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static void write_line(HANDLE file, const char* label, const wchar_t* value) {
  char text[4096];
  DWORD written;
  int length = WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof text, NULL, NULL);
  WriteFile(file, label, (DWORD)strlen(label), &written, NULL);
  if (length > 1) WriteFile(file, text, (DWORD)length - 1, &written, NULL);
  WriteFile(file, "\n", 1, &written, NULL);
}

int wmain(int argc, wchar_t** argv) {
  wchar_t path[1024], code[16];
  if (GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_RECORD", path, 1024)) {
    HANDLE record = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    for (int i = 1; i < argc && record != INVALID_HANDLE_VALUE; ++i) {
      write_line(record, "child argument ", argv[i]);
    }
    CloseHandle(record);
  }
  write_line(GetStdHandle(STD_OUTPUT_HANDLE), "child standard output", L"");
  write_line(GetStdHandle(STD_ERROR_HANDLE), "child standard error", L"");
  return GetEnvironmentVariableW(L"OSTREL_FAKE_JVM_EXIT", code, 16) ? _wtoi(code) : 0;
}
