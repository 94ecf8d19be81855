// Child processes on Windows. Each child gets the client end of a private named pipe as standard
// output and standard error, and NUL as standard input; the runner peeks the server end and waits
// on the process at short intervals, so that it notices output, the child's end and an interrupt.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/pipe_name_win32.h"
#include "platform/process.h"
#include "platform/wide_win32.h"

namespace platform {

namespace {

// How often the child and the pipe are checked while waiting.
constexpr DWORD kCheckMs = 10;
constexpr DWORD kPipeBuffer = 4096;

volatile LONG interruptSignal = 0;
uint32_t pipeCounter = 0;
std::string lastPipeName;

BOOL WINAPI RecordInterrupt(DWORD event) {
  int signal = event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM;
  // A second interrupt ends the program the usual way, should a run ever fail to stop.
  return InterlockedCompareExchange(&interruptSignal, signal, 0) == 0;
}

std::string NewPipeName() {
  char name[96];
  std::snprintf(name, sizeof name, "\\\\.\\pipe\\KORVANE_%lX_%lX_%lX_%X",
                static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned long>(GetCurrentThreadId()),
                static_cast<unsigned long>(GetTickCount()), static_cast<unsigned>(pipeCounter++));
  lastPipeName = name;
  return name;
}

bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workFolder, DWORD flags, STARTUPINFOW& startup, bool inherit,
                  PROCESS_INFORMATION& info) {
  std::vector<std::string> args = arguments;
  if (args.empty()) args.push_back(program);
  std::wstring commandLine = Wide(JoinCommandLine(args));
  std::wstring application = Wide(program);
  std::wstring folder = Wide(workFolder);
  return CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, inherit, flags,
                        nullptr, workFolder.empty() ? nullptr : folder.c_str(), &startup,
                        &info) != 0;
}

}  // namespace

std::string LastPipeName() {
  return lastPipeName;
}

uint32_t PipeCounter() {
  return pipeCounter;
}

struct ChildProcess::Impl {
  // A handle closed with its owner. (Nested here, as a type of the file's own namespace would
  // give the members an internal type when the file is compiled in a batch.)
  class Handle {
   public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void Reset(HANDLE h) {
      Close();
      h_ = h;
    }
    void Close() {
      if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
      h_ = nullptr;
    }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }

   private:
    HANDLE h_ = nullptr;
  };

  Handle server;  // read from here
  Handle client;  // the child's output and error; held until the child is let go of
  Handle process;
  Handle readDone;  // event of the overlapped reads
  bool exited = false;

  bool Ended() {
    if (!exited) exited = WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    return exited;
  }
};

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& workFolder,
                                                  StartFailure* failure) {
  StartFailure ignored;
  StartFailure& why = failure != nullptr ? *failure : ignored;
  why = StartFailure::None;
  auto impl = std::make_unique<Impl>();

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  std::wstring name = Wide(NewPipeName());
  impl->server.Reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                                      kPipeBuffer, kPipeBuffer, 0, nullptr));
  if (!impl->server.valid()) {
    why = StartFailure::Pipe;
    return nullptr;
  }
  // The child writes through its end without overlapped I/O, as every program expects of its
  // standard handles.
  impl->client.Reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!impl->client.valid()) {
    why = StartFailure::PipeReader;
    return nullptr;
  }
  impl->readDone.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED connect{};
  connect.hEvent = impl->readDone.get();
  if (!ConnectNamedPipe(impl->server.get(), &connect)) {
    DWORD error = GetLastError();
    if (error != ERROR_PIPE_CONNECTED && error != ERROR_IO_PENDING) {
      why = StartFailure::Connect;
      return nullptr;
    }
  }
  Impl::Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.valid() ? input.get() : nullptr;
  startup.hStdOutput = impl->client.get();
  startup.hStdError = impl->client.get();
  PROCESS_INFORMATION info{};
  if (program.empty() ||
      !StartProcess(program, arguments, workFolder, CREATE_NO_WINDOW, startup, true, info)) {
    why = StartFailure::Process;
    return nullptr;
  }
  CloseHandle(info.hThread);
  impl->process.Reset(info.hProcess);

  auto child = std::unique_ptr<ChildProcess>(new ChildProcess());
  child->impl_ = std::move(impl);
  return child;
}

ChildProcess::~ChildProcess() {
  if (impl_ && !impl_->Ended()) Stop();
}

void ChildProcess::Stop() {
  if (impl_->Ended()) return;
  // A tool started without a console has no gentler way to be asked.
  TerminateProcess(impl_->process.get(), 0xFFFFFFFF);
  WaitForSingleObject(impl_->process.get(), INFINITE);
  impl_->exited = true;
}

ChildProcess::Wait ChildProcess::WaitFor(int timeoutMs) {
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    long available = Available();
    if (available < 0) return Wait::Failed;
    if (available > 0) return impl_->Ended() ? Wait::Exited : Wait::Running;
    DWORD result = WaitForSingleObject(impl_->process.get(), kCheckMs);
    if (result == WAIT_FAILED) return Wait::Failed;
    if (result == WAIT_OBJECT_0) {
      impl_->exited = true;
      return Wait::Exited;
    }
    // An interrupt arrives on a thread of its own; the caller looks at it after every wait.
    if (interruptSignal != 0 || GetTickCount64() >= deadline) return Wait::Running;
  }
}

long ChildProcess::Available() {
  DWORD available = 0;
  if (!PeekNamedPipe(impl_->server.get(), nullptr, 0, nullptr, &available, nullptr)) return -1;
  return static_cast<long>(available);
}

long ChildProcess::Read(char* buffer, unsigned long size) {
  long available = Available();
  if (available <= 0) return available;
  DWORD want = static_cast<DWORD>(available) < size ? static_cast<DWORD>(available) : size;
  OVERLAPPED read{};
  read.hEvent = impl_->readDone.get();
  ResetEvent(read.hEvent);
  DWORD got = 0;
  if (!ReadFile(impl_->server.get(), buffer, want, &got, &read)) {
    if (GetLastError() != ERROR_IO_PENDING) return -1;
    // The bytes are there: the read completes at once, and none stays outstanding.
    if (!GetOverlappedResult(impl_->server.get(), &read, &got, TRUE)) return -1;
  }
  return static_cast<long>(got);
}

unsigned long ChildProcess::ExitCode() const {
  DWORD code = 0xFFFFFFFF;
  if (!GetExitCodeProcess(impl_->process.get(), &code)) return 0xFFFFFFFFul;
  return code;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find_first_of("\\/:") != std::string::npos) return FullPath(name);
  // Started by name, a program without extension is found with ".exe" added, as the system does.
  std::string file = name;
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) file += ".exe";
  std::vector<std::string> folders{InstallFolder(), CurrentFolder()};
  DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size > 0) {
    std::vector<wchar_t> value(size);
    DWORD length = GetEnvironmentVariableW(L"PATH", value.data(), size);
    std::string list = Narrow(std::wstring(value.data(), length < size ? length : 0));
    size_t start = 0;
    for (;;) {
      size_t semicolon = list.find(';', start);
      folders.push_back(list.substr(start, semicolon - start));
      if (semicolon == std::string::npos) break;
      start = semicolon + 1;
    }
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string candidate = folder;
    if (candidate.back() != '\\' && candidate.back() != '/') candidate += '\\';
    candidate += file;
    if (IsFile(candidate)) return FullPath(candidate);
  }
  return std::string();
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workFolder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!StartProcess(program, arguments, workFolder, 0, startup, false, info)) return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

void CatchInterrupts() {
  SetConsoleCtrlHandler(RecordInterrupt, TRUE);
}

int InterruptSignal() {
  return static_cast<int>(interruptSignal);
}

void ClearInterruptForTesting() {
  InterlockedExchange(&interruptSignal, 0);
}

}  // namespace platform
