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
  /// Which step of starting failed. Pipe: the pipe could not be made. PipeReader and Connect:
  /// the pipe's reading end could not be opened or connected (hosts whose pipes are made in
  /// several steps). Process: the program could not be found or started.
  enum class StartFailure { None, Pipe, PipeReader, Connect, Process };

  /// Starts the program. application may be null: then the first word of commandLine names it
  /// and is looked up in the installation folder, the current folder, then PATH. commandLine is
  /// split by the Windows rules; its first word becomes the child's argv[0]. workFolder may be
  /// null; the child's PATH then begins with its current folder. Returns null when the child
  /// cannot be started, and says why in failure when that is not null.
  static std::unique_ptr<ChildProcess> Start(const char* application,
                                             const std::string& commandLine, const char* workFolder,
                                             StartFailure* failure = nullptr);
  /// A child that still runs when its owner lets go of it is stopped (see Stop), so that no tool
  /// outlives the run that started it.
  ~ChildProcess();

  /// Asks the child to end, and ends it by force when it has not within a few seconds; returns
  /// once it has ended. Its output stays readable.
  void Stop();

  /// Waits at most timeoutMs for the child to end or for output to arrive; returns at once when
  /// either happens. Exited once the child has ended (its output may still be in the pipe).
  Wait WaitFor(int timeoutMs);
  /// Bytes ready in the pipe, or -1 on failure.
  long Available();
  /// Reads at most size bytes that are ready, without waiting (0 when none are); -1 on failure.
  long Read(char* buffer, unsigned long size);
  /// Exit code once WaitFor reported Exited. POSIX: a child ended by a signal gives 128 plus the
  /// signal number, as the shells report it.
  unsigned long ExitCode() const;

 private:
  ChildProcess() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Splits a command line into arguments by the rules Windows programs' start-up code uses.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

/// From now on an interrupt (POSIX: SIGINT or SIGTERM) does not end the program at once: it is
/// recorded for InterruptSignal, and tool runs see it and stop. A second interrupt of the same kind
/// ends the program as usual.
void CatchInterrupts();
/// The signal number of the first interrupt since CatchInterrupts, or 0 when there was none.
int InterruptSignal();
/// Forgets a recorded interrupt (tests send themselves one).
void ClearInterruptForTesting();

/// Process id, thread id and millisecond tick count, for naming private pipes.
unsigned long CurrentProcessId();
unsigned long CurrentThreadId();
unsigned long TickCount();

}  // namespace platform
