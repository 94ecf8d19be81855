#include "tools/run_tool.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"

namespace {

// One read takes at most this many bytes, so that a terminating zero fits behind them.
constexpr unsigned long kReadBuffer = 4096;
// One polling cycle ends after this long, or earlier when output arrives or the tool ends.
constexpr int kPollMs = 200;
// The longest any tool may run. Generous: a link takes seconds; a tool still running after this
// long waits on something that will not come, and is ended.
constexpr int kToolDeadlineMinutes = 10;
constexpr long long kToolDeadlineMs = kToolDeadlineMinutes * 60 * 1000LL;
long long deadlineForTesting = 0;

// The tool's name as the user knows it: the program's file name.
std::string ToolName(const char* application, const std::string& commandLine) {
  std::string program;
  if (application != nullptr) {
    program = application;
  } else {
    std::vector<std::string> words = platform::SplitCommandLine(commandLine);
    if (!words.empty()) program = words[0];
  }
  return program.substr(platform::FileNameStart(program));
}

// An interrupt stops the run where it stands; the child, when there is one, is stopped first.
void StopIfInterrupted(platform::ChildProcess* child) {
  int signal = platform::InterruptSignal();
  if (signal == 0) return;
  if (child != nullptr) child->Stop();
  throw RunInterrupted{signal};
}

const char* StartFailureText(platform::ChildProcess::StartFailure failure) {
  using F = platform::ChildProcess::StartFailure;
  switch (failure) {
    case F::Pipe:
      return "ERROR: Unable to create pipe for input.\n";
    case F::PipeReader:
      return "ERROR: Unable to create pipe reader for input.\n";
    case F::Connect:
      return "ERROR: Unable to connect pipe for input.\n";
    default:
      return "ERROR: Unable to create required process.\n";
  }
}

}  // namespace

void SetToolDeadlineForTesting(long long milliseconds) {
  deadlineForTesting = milliseconds;
}

int32_t RunTool(const char* application, const std::string& commandLine, const char* workFolder,
                std::string& output) {
  return RunTool(application, commandLine, workFolder, output, SIZE_MAX);
}

int32_t RunTool(const char* application, const std::string& commandLine, const char* workFolder,
                std::string& output, size_t outputLimit) {
  StopIfInterrupted(nullptr);

  // The command line is the one the trace shows; the program receives it as the Windows rules
  // split it, whichever host starts it. With an application the command line is the child's whole
  // command line, its first word the child's own name.
  std::vector<std::string> arguments = platform::SplitCommandLine(commandLine);
  std::string program;
  if (application != nullptr) {
    program = platform::FullPath(application);
  } else if (!arguments.empty()) {
    program = platform::FindProgram(arguments[0]);
  }
  auto failure = platform::ChildProcess::StartFailure::None;
  std::unique_ptr<platform::ChildProcess> child =
      program.empty()
          ? nullptr
          : platform::ChildProcess::Start(
                program, arguments,
                workFolder != nullptr ? platform::FullPath(workFolder) : std::string(), &failure);
  if (program.empty()) failure = platform::ChildProcess::StartFailure::Process;
  if (!child) {
    output += StartFailureText(failure);
    return -1;
  }

  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(deadlineForTesting > 0 ? deadlineForTesting : kToolDeadlineMs);
  char buffer[kReadBuffer];
  size_t collected = 0;
  for (;;) {
    platform::ChildProcess::Wait wait = child->WaitFor(kPollMs);
    StopIfInterrupted(child.get());
    if (wait == platform::ChildProcess::Wait::Failed) {
      output += "ERROR: Process has stopped responding.\n";
      return -1;
    }
    // Everything the tool wrote so far, also in the cycle that sees its end.
    for (;;) {
      long available = child->Available();
      if (available < 0) {
        output += "ERROR: Error peeking pipe.\n";
        return -1;
      }
      if (available == 0) break;
      long n = child->Read(buffer, kReadBuffer - 1);
      if (n < 0) {
        output += "ERROR: Error reading pipe.\n";
        return -1;
      }
      if (n == 0) break;
      if (static_cast<size_t>(n) > outputLimit - collected) {
        output.append(buffer, outputLimit - collected);
        // Dropping the child closes the pipe: a tool still writing ends on the broken pipe.
        output += "ERROR: Output larger than " + std::to_string(outputLimit) + " bytes.\n";
        return kToolOutputTooLarge;
      }
      output.append(buffer, static_cast<size_t>(n));
      collected += static_cast<size_t>(n);
    }
    if (wait == platform::ChildProcess::Wait::Exited) {
      uint32_t code = static_cast<uint32_t>(child->ExitCode());
      return code == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(code);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      child->Stop();
      output += "ERROR: " + ToolName(application, commandLine) + " did not end within " +
                std::to_string(kToolDeadlineMinutes) + " minutes and was stopped.\n";
      return -1;
    }
  }
}

void RequireTool(const std::string& path) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) throw RuntimeException("Unable to create required process: " + path);
  std::fclose(file);
}
