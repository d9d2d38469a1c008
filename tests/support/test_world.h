// A test world: an engine on a manual clock, with the log captured and a temporary data folder.
#pragma once

#include "platform/core/engine.h"

#include <string>

namespace testing_support {

class TestWorld {
 public:
  explicit TestWorld(float frameTime = 1.0f / 50.0f, uint64_t seed = 1);
  ~TestWorld();

  rg::Engine& engine() { return engine_; }
  rg::LogCapture& log() { return log_; }
  const std::string& dataDir() const { return dataDir_; }

  void Frames(int n) { engine_.RunFrames(n, frameTime_); }
  void Frame() { engine_.Step(frameTime_); }
  // Steps frames until `seconds` of real (simulated) time have passed.
  void Seconds(double seconds) { engine_.RunSeconds(seconds, frameTime_); }
  float frameTime() const { return frameTime_; }

 private:
  std::string dataDir_;
  rg::LogCapture log_;
  rg::Engine engine_;
  float frameTime_;
};

// A fresh empty folder under the system's temporary folder, removed by the caller.
std::string MakeTempDir(const std::string& prefix = "rg-test");
void RemoveTree(const std::string& path);

}  // namespace testing_support
