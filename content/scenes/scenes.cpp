#include "content/scenes/scenes.h"

#include "platform/core/engine.h"

#include <string>

namespace content {
namespace {

// A scene whose content is still being made: it says so in the log and on screen.
void BuildPlaceholder(rg::Engine& engine, const std::string& name) {
  rg::Log::Info("Scene " + name + " is a placeholder: its content is not built yet");
  rg::GameObject* root = engine.CreateObject(name);
  engine.CreateObject("Placeholder", &root->transform());
}

}  // namespace

void RegisterScenes(rg::Engine& engine) {
  for (const char* name : {"SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection", "GamePlay"}) {
    const std::string sceneName = name;
    engine.scenes().Register(sceneName, [sceneName](rg::Engine& e) { BuildPlaceholder(e, sceneName); });
  }
}

}  // namespace content
