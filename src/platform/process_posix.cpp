// Child processes on POSIX hosts. The child gets one pipe as standard output and standard error
// and /dev/null as standard input; the runner notices its end through a process file descriptor
// (pidfd) polled together with the pipe, or, on kernels without pidfd, by checking for the end at
// short intervals while it polls the pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"

extern char** environ;

namespace platform {

namespace {

// The interval at which the end of a child is checked when no pidfd is available.
constexpr int kExitCheckMs = 10;
// How long a child asked to end may take before it is ended by force.
constexpr int kStopGraceMs = 2000;

volatile sig_atomic_t interruptSignal = 0;

void RecordInterrupt(int signal) {
  if (interruptSignal == 0) interruptSignal = signal;
}

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return FullPath(name);
  std::vector<std::string> folders{InstallFolder(), CurrentFolder()};
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t start = 0;
    for (;;) {
      size_t colon = list.find(':', start);
      std::string folder = list.substr(start, colon - start);
      folders.push_back(folder.empty() ? CurrentFolder() : folder);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string candidate = folder;
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::string();
}

namespace {

// The caller's environment with PATH starting at the child's current folder, so that a tool
// finds helpers beside itself.
std::vector<std::string> ChildEnvironment(const std::string& childFolder) {
  std::vector<std::string> env;
  bool pathSeen = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (text.rfind("PATH=", 0) == 0) {
      if (pathSeen) continue;
      pathSeen = true;
      std::string rest = text.substr(5);
      text = "PATH=" + childFolder + (rest.empty() ? "" : ":" + rest);
    }
    env.push_back(std::move(text));
  }
  if (!pathSeen) env.push_back("PATH=" + childFolder);
  return env;
}

std::vector<char*> PointersOf(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

struct ChildProcess::Impl {
  // A descriptor this side holds, closed with it.
  class Fd {
   public:
    Fd() = default;
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void Reset(int fd) {
      Close();
      fd_ = fd;
    }
    void Close() {
      if (fd_ >= 0) close(fd_);
      fd_ = -1;
    }
    int get() const { return fd_; }
    int Release() {
      int fd = fd_;
      fd_ = -1;
      return fd;
    }

   private:
    int fd_ = -1;
  };

  pid_t pid = -1;
  Fd pipe;   // read end; the child holds the write end as standard output and error
  Fd pidfd;  // readable once the child has ended; -1 when the kernel offers none
  bool exited = false;
  bool pipeClosed = false;  // every writer has closed the pipe and it holds nothing more
  int status = 0;

  // True once the child has ended; collects its status.
  bool Reap() {
    if (exited) return true;
    pid_t done;
    do {
      done = waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid) exited = true;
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
  if (program.empty()) {
    why = StartFailure::Process;
    return nullptr;
  }

  std::vector<std::string> args = arguments;
  if (args.empty()) args.push_back(program);
  std::string childFolder = workFolder.empty() ? CurrentFolder() : workFolder;
  std::vector<std::string> env = ChildEnvironment(childFolder);
  std::vector<char*> argv = PointersOf(args);
  std::vector<char*> envp = PointersOf(env);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    why = StartFailure::Pipe;
    return nullptr;
  }
  Impl::Fd readEnd;
  Impl::Fd writeEnd;
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  if (fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0) {
    why = StartFailure::Pipe;
    return nullptr;
  }

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    why = StartFailure::Process;
    return nullptr;
  }
  int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 2);
  if (rc == 0 && !workFolder.empty()) {
    rc = posix_spawn_file_actions_addchdir_np(&actions, childFolder.c_str());
  }
  pid_t pid = -1;
  if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    why = StartFailure::Process;
    return nullptr;
  }

  auto child = std::unique_ptr<ChildProcess>(new ChildProcess());
  child->impl_ = std::make_unique<Impl>();
  child->impl_->pid = pid;
  child->impl_->pipe.Reset(readEnd.Release());
  child->impl_->pidfd.Reset(OpenPidFd(pid));
  return child;
}

ChildProcess::~ChildProcess() {
  if (impl_ && !impl_->Reap()) Stop();
}

void ChildProcess::Stop() {
  Impl& p = *impl_;
  if (p.Reap()) return;
  kill(p.pid, SIGTERM);
  for (long long end = NowMs() + kStopGraceMs; NowMs() < end;) {
    if (p.Reap()) return;
    poll(nullptr, 0, kExitCheckMs);
  }
  kill(p.pid, SIGKILL);
  pid_t done;
  do {
    done = waitpid(p.pid, &p.status, 0);
  } while (done < 0 && errno == EINTR);
  p.exited = true;
}

ChildProcess::Wait ChildProcess::WaitFor(int timeoutMs) {
  Impl& p = *impl_;
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    if (p.Reap()) return Wait::Exited;
    long long left = deadline - NowMs();
    if (left < 0) left = 0;

    pollfd fds[2];
    nfds_t count = 0;
    int pipeIndex = -1;
    int pidIndex = -1;
    if (!p.pipeClosed) {
      pipeIndex = static_cast<int>(count);
      fds[count++] = {p.pipe.get(), POLLIN, 0};
    }
    int wait = static_cast<int>(left);
    if (p.pidfd.get() >= 0) {
      pidIndex = static_cast<int>(count);
      fds[count++] = {p.pidfd.get(), POLLIN, 0};
    } else if (wait > kExitCheckMs) {
      wait = kExitCheckMs;
    }
    int ready = count > 0 ? poll(fds, count, wait) : poll(nullptr, 0, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Wait::Failed;
    }
    if (pidIndex >= 0 && fds[pidIndex].revents != 0) {
      if (p.Reap()) return Wait::Exited;
    }
    if (pipeIndex >= 0 && fds[pipeIndex].revents != 0) {
      if (fds[pipeIndex].revents & POLLNVAL) return Wait::Failed;
      long available = Available();
      if (available > 0) return Wait::Running;
      // Hung up with nothing left: only the child's end can be waited for from now on.
      if (available == 0) p.pipeClosed = true;
    }
    if (NowMs() >= deadline) return p.Reap() ? Wait::Exited : Wait::Running;
  }
}

long ChildProcess::Available() {
  int count = 0;
  if (ioctl(impl_->pipe.get(), FIONREAD, &count) != 0) return -1;
  return count;
}

long ChildProcess::Read(char* buffer, unsigned long size) {
  for (;;) {
    ssize_t n = read(impl_->pipe.get(), buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;  // nothing there yet
    return -1;
  }
}

unsigned long ChildProcess::ExitCode() const {
  int status = impl_->status;
  if (WIFEXITED(status)) return static_cast<unsigned long>(WEXITSTATUS(status));
  // Ended by a signal: the shells' code, 128 plus the signal number.
  if (WIFSIGNALED(status)) return 128ul + static_cast<unsigned long>(WTERMSIG(status));
  return 0xFFFFFFFFul;
}

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = RecordInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress returns at once. SA_RESETHAND: a second interrupt ends the
  // program the usual way, should a run ever fail to stop.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() {
  return interruptSignal;
}

void ClearInterruptForTesting() {
  interruptSignal = 0;
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workFolder) {
  // The program's own output goes where ours does; no pipe is kept, nothing is read.
  std::vector<std::string> args = arguments;
  if (args.empty()) args.push_back(program);
  std::vector<char*> argv = PointersOf(args);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0 && !workFolder.empty()) {
    rc = posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  }
  pid_t pid = -1;
  if (rc == 0) rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Collected by a thread of its own once it ends, so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace platform
