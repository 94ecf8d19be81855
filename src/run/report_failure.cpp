/*
 * Composes one message from a failure and delivers it. FailureText joins the location, the text
 * picked by kind and the detail; ReportFailure hands the result to the console, or without one
 * through ShowErrorBox to the installed handler. That handler is a single pointer shared by the
 * whole process. It starts at the standard error printer and a null replacement restores it, so it
 * can be called unchecked.
 */
#include "run/report_failure.h"

#include <cstdio>
#include <string>

#include "platform/errors.h"

namespace {

void PrintToStandardError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  // Emptiness is tested first because back() on an empty string is undefined; an empty text prints
  // a bare line end.
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

ErrorBoxHandler errorBoxHandler = PrintToStandardError;

const char kAdvice[] =
    "\nPlease check that the path is correct, and the file is not locked or corrupted.";

}  // namespace

std::string FailureText(const CppException& failure) {
  std::string text;
  if (failure.location != nullptr && failure.line > 0) {
    text += "Error location: ";
    text += failure.location;
    text += " (" + std::to_string(failure.line) + ")\n\n";
  }
  // kind, not the dynamic type, says which member of the family this is.
  switch (failure.kind) {
    case 0:
      // The static casts check nothing, so kind must match the object's real type.
      text += SystemErrorText(static_cast<const Win32Exception&>(failure).errorCode);
      break;
    case 1:
      text +=
          "Unable to read from file: " + static_cast<const FileReadException&>(failure).fileName +
          kAdvice;
      break;
    case 2:
      text +=
          "Unable to write to file: " + static_cast<const FileWriteException&>(failure).fileName +
          kAdvice;
      break;
    case 3:
      text += static_cast<const RuntimeException&>(failure).message;
      break;
    default:
      text += "Unknown error.";
      break;
  }
  // The reason beneath the text, so that the user sees why without opening the trace file.
  std::string detail = failure.detail;
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  if (!detail.empty()) {
    // A system text already ends its line, so adding another would leave a blank line before the
    // detail.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += detail;
  }
  return text;
}

void ReportFailure(const CppException& failure, ConsoleInterface* console) {
  std::string text = FailureText(failure);
  if (console != nullptr) {
    // Passed as an argument, not as the format, so percent signs in a file name stay literal.
    console->Print("%s", text.c_str());
  } else {
    ShowErrorBox(text);
  }
}

std::string SystemErrorText(uint32_t code) {
  return platform::ErrorText(code);
}

void ShowErrorBox(const std::string& text) {
  errorBoxHandler(text);
}

void SetErrorBoxHandler(ErrorBoxHandler handler) {
  errorBoxHandler = handler != nullptr ? handler : PrintToStandardError;
}
