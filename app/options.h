// The command line of robot-game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// How long one run may play, whether the command line, a script line or a recording asks:
// anything longer is a mistake, not a session.
constexpr int kMaxFrames = 100000000;
constexpr double kMaxSeconds = 1e7;

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool window = false;     // a window or nothing: no quiet fall-back to headless
  std::string screenshot;  // a PNG of the last drawn frame, written when the run ends
  std::string dataDir;
  std::string scene;
  std::optional<int> frames;
  std::optional<double> seconds;
  int fps = 60;
  std::string logFile;
  uint64_t seed = 1;
  // The runner (see README): scripts, dumps, replays.
  std::string script;
  std::string dump;
  std::optional<int> level;
  std::optional<int> player;
  std::string platform = "desktop";
  std::string record;
  std::string replay;
  bool checkContent = false;
  bool autoplay = false;  // the pilot plays the level (see app/pilot.h)
  bool bakeNavmesh = false;
  std::string ads;
};

// Fills `options` from argv; false with a reason in `error` for an unknown option or a bad value.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
std::string Usage();

}  // namespace app
