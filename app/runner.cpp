#include "app/runner.h"

#include "content/scenes/scenes.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/io/data_dir.h"

#include <cstdio>
#include <cstdlib>

namespace app {
namespace {
bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}
}  // namespace

int Run(const Options& options) {
  if (!options.logFile.empty() && !rg::Log::SetFile(options.logFile)) return 1;
  if (!options.dataDir.empty()) rg::DataDir::SetPath(options.dataDir);
  const bool headless = options.headless || !HasDisplay();
  if (!headless) rg::Log::Info("The window is not available in this build; running headless");
  rg::Application::SetHeadless(true);

  rg::Engine engine({.headless = true, .seed = options.seed});
  content::RegisterScenes(engine);
  const std::string first = options.scene.empty() ? engine.scenes().SceneName(0) : options.scene;
  if (engine.scenes().BuildIndex(first) < 0) {
    std::fprintf(stderr, "robot-game: there is no scene named '%s'\n", first.c_str());
    return 2;
  }
  rg::Log::Info("robot-game " + std::string(rg::Application::version()) + " starts in scene " + first);
  engine.scenes().LoadScene(first);

  const float frameTime = 1.0f / static_cast<float>(options.fps);
  if (options.frames) {
    engine.RunFrames(*options.frames, frameTime);
  } else {
    // Without a limit a headless run plays ten seconds.
    engine.RunSeconds(options.seconds.value_or(10.0), frameTime);
  }
  char summary[160];
  std::snprintf(summary, sizeof summary, "Run ended after %d frames, %.2f s of game time, in scene %s",
                engine.time().frameCount, engine.time().time, engine.scenes().ActiveSceneName().c_str());
  rg::Log::Info(summary);
  return 0;
}

}  // namespace app
