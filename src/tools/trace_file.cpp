#include "tools/trace_file.h"

#include "platform/files.h"
#include "platform/settings.h"

TraceFile::TraceFile() {
  std::string name = platform::ReadTraceFileSetting();
  if (!name.empty()) file_ = platform::OpenFile(name, "wt+");
}

TraceFile::~TraceFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void TraceFile::WriteRun(const char* application, const std::string& commandLine,
                         const std::string& output) {
  if (file_ == nullptr) return;
  // Each text is an argument of "%s", never the format, so percent signs stay as they are.
  std::fprintf(file_, "cmd: [%s] %s\n", application != nullptr ? application : "",
               commandLine.c_str());
  // The output is written whole: it may hold zero bytes.
  std::fputs("out: ", file_);
  std::fwrite(output.data(), 1, output.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}
