// The failure family raised inside a generation run. Plain classes without virtual functions:
// `kind` selects the text (see ReportFailure), never the dynamic type. Thrown by value, caught by
// reference to CppException.
#pragma once

#include <cstdint>
#include <string>

struct CppException {
  int32_t kind = -1;
  int32_t line = 0;                // source line of the failing operation, 0 when not given
  const char* location = nullptr;  // static text naming the failing operation, or null
  // Why it failed in the words of the system or of the tool that failed (its last lines of
  // output), shown beneath the failure's text; empty when there is nothing to add.
  std::string detail;
};

// Not a failure of the run: the user asked the program to stop (Ctrl-C, SIGTERM). The child tools
// are stopped and temporary files removed as it passes; the program then ends with 128 + signal.
struct RunInterrupted {
  int signal = 0;
};

// kind 0: a system call failed; errorCode is the system's error code.
struct Win32Exception : CppException {
  uint32_t errorCode = 0;
};

// kind 1: a file could not be read or does not exist.
struct FileReadException : CppException {
  std::string fileName;
};

// kind 2: a file could not be created or written.
struct FileWriteException : CppException {
  std::string fileName;
};

// kind 3: any other failure, with its complete text.
struct RuntimeException : CppException {
  explicit RuntimeException(std::string text) : message(std::move(text)) { kind = 3; }
  std::string message;
};

// kind 3 as well: an input holds what no launcher could use (a manifest value that is not UTF-8
// text, a file name the launcher cannot extract), so the build refuses it as it refuses a bad
// project file: the command line ends with exit code 2.
struct InputRefused : RuntimeException {
  using RuntimeException::RuntimeException;
};

inline Win32Exception MakeWin32Exception(uint32_t code, const char* location, int32_t line) {
  Win32Exception e;
  e.kind = 0;
  e.line = line;
  e.location = location;
  e.errorCode = code;
  return e;
}

inline FileReadException MakeFileReadException(std::string fileName) {
  FileReadException e;
  e.kind = 1;
  e.fileName = std::move(fileName);
  return e;
}

inline FileWriteException MakeFileWriteException(std::string fileName) {
  FileWriteException e;
  e.kind = 2;
  e.fileName = std::move(fileName);
  return e;
}
