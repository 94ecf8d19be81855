#include "testing/virtual_display.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {

bool VirtualDisplay::Start() {
  for (int n = 90; n < 200; ++n) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (fs::exists(socket) || fs::exists(lock)) continue;
    name_ = ":" + std::to_string(n);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return false;
    for (int i = 0; i < 100; ++i) {
      if (fs::exists(socket)) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // lost a race for the number
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Stop();
  }
  return false;
}

void VirtualDisplay::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

VirtualDisplay::~VirtualDisplay() {
  Stop();
}

}  // namespace testing_support
