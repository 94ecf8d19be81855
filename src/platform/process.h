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

  /// Starts program, a full path, with the given arguments; the first becomes the child's own
  /// name (argv[0]), and the arguments arrive unchanged (Windows: the command line is built by the
  /// quoting rules SplitCommandLine undoes). workFolder is the child's current folder, a full path;
  /// empty: the caller's. Returns null when the child cannot be started, and says why in failure
  /// when that is not null.
  static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& workFolder,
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

/// Finds the program a command line names by its first word, the way the system finds a program
/// started by name: the installation folder, the current folder, then every folder of PATH. A name
/// with a folder part is taken as it is, against the current folder. Empty when there is none.
std::string FindProgram(const std::string& name);

/// Starts a program that runs on its own: not waited for, its output not collected, and left
/// running when this program ends. workFolder as for ChildProcess::Start. False when it could not
/// be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workFolder);

/// Splits a command line into arguments by the rules Windows programs' start-up code uses.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
/// The command line that SplitCommandLine splits into exactly these arguments (the first, the
/// program name, cannot hold a double quote).
std::string JoinCommandLine(const std::vector<std::string>& arguments);
/// From now on an interrupt (POSIX: SIGINT or SIGTERM) does not end the program at once: it is
/// recorded for InterruptSignal, and tool runs see it and stop. A second interrupt of the same kind
/// ends the program as usual.
void CatchInterrupts();
/// The signal number of the first interrupt since CatchInterrupts, or 0 when there was none.
int InterruptSignal();
/// Forgets a recorded interrupt (tests send themselves one).
void ClearInterruptForTesting();

}  // namespace platform
