// The optional trace of tool runs: when the stored setting names a file, every tool run writes
// its command line and its collected output there.
#pragma once

#include <cstdio>
#include <string>

/// Opens the configured trace file for one operation and closes it on every path. The file is
/// created, or emptied when it exists ("wt+"). With no setting, or a file that cannot be opened,
/// there is no trace and WriteRun does nothing; nothing is reported.
class TraceFile {
 public:
  TraceFile();
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }

  /// Writes "cmd: [application] commandLine" and "out: output", each followed by a line end.
  /// The texts go in unchanged (percent signs included); application may be null for a tool
  /// started by name, which leaves the brackets empty.
  void WriteRun(const char* application, const std::string& commandLine, const std::string& output);

 private:
  std::FILE* file_ = nullptr;
};
