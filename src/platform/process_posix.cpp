// Not built yet: replaced by the real implementation.
#include "platform/process.h"
namespace platform {
struct ChildProcess::Impl {};
std::unique_ptr<ChildProcess> ChildProcess::Start(const char*, const std::string&, const char*) {
  return nullptr;
}
ChildProcess::~ChildProcess() = default;
ChildProcess::Wait ChildProcess::WaitFor(int) {
  return Wait::Failed;
}
long ChildProcess::Available() {
  return -1;
}
long ChildProcess::Read(char*, unsigned long) {
  return -1;
}
unsigned long ChildProcess::ExitCode() const {
  return 0;
}
std::vector<std::string> SplitCommandLine(const std::string&) {
  return {};
}
unsigned long CurrentProcessId() {
  return 0;
}
unsigned long CurrentThreadId() {
  return 0;
}
unsigned long TickCount() {
  return 0;
}
}  // namespace platform
