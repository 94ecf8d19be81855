// An X server of a test's own (Xvfb) on a display number nobody uses, for windows that need a
// real display: Qt's xcb platform, wine.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  /// Stops the server the test started, by its process id.
  ~VirtualDisplay();
  /// Starts Xvfb with one screen of `screen` (width x height x depth) and waits until it takes
  /// connections; false when no display could be had.
  bool Start(const std::string& screen = "1280x1024x24");
  void Stop();
  /// The display name for DISPLAY (":90").
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace testing_support
