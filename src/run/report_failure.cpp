// Not built yet: replaced by the real implementation.
#include "run/report_failure.h"
std::string FailureText(const CppException&) {
  return std::string();
}
void ReportFailure(const CppException&, ConsoleInterface*) {}
std::string SystemErrorText(uint32_t) {
  return std::string();
}
void ShowErrorBox(const std::string&) {}
void SetErrorBoxHandler(ErrorBoxHandler) {}
