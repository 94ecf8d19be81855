// A child process whose standard output and standard error go into one pipe and whose standard
// input is empty. Nothing else in the tree knows how a process is started.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  enum class Wait { Exited, Running, Failed };

  /// Starts the program. application may be null: then the first word of commandLine names it
  /// and is looked up in the installation folder, the current folder, then PATH. commandLine is
  /// split by the Windows rules; its first word becomes the child's argv[0]. workFolder may be
  /// null. Returns null when the child cannot be started.
  static std::unique_ptr<ChildProcess> Start(const char* application,
                                             const std::string& commandLine,
                                             const char* workFolder);
  ~ChildProcess();

  /// Waits at most timeoutMs for the child to end or for output to arrive.
  Wait WaitFor(int timeoutMs);
  /// Bytes ready in the pipe, or -1 on failure.
  long Available();
  /// Reads at most size bytes that are ready; -1 on failure.
  long Read(char* buffer, unsigned long size);
  /// Exit code once WaitFor reported Exited.
  unsigned long ExitCode() const;

 private:
  ChildProcess() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Splits a command line into arguments by the rules Windows programs' start-up code uses.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

/// Process id, thread id and millisecond tick count, for naming private pipes.
unsigned long CurrentProcessId();
unsigned long CurrentThreadId();
unsigned long TickCount();

}  // namespace platform
