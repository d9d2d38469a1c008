// An Xvfb server for the window tests, on a display number it picks itself (-displayfd), so
// that suites run side by side never meet on one display.
#pragma once

#include <string>
#include <sys/types.h>

namespace testing_support {

class VirtualDisplay {
 public:
  // Starts the server and waits until it takes connections; `display()` stays empty, and
  // `why()` says why, when it cannot start.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }
  const std::string& why() const { return why_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
  std::string why_;
};

}  // namespace testing_support
