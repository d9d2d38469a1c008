#include "content/scenes/scenes.h"

#include "content/scenes/ads_setup.h"
#include "content/scenes/gameplay_scene.h"
#include "content/scenes/menu_scenes.h"
#include "content/scenes/ui_kit.h"
#include "platform/core/engine.h"

#include <string>

namespace content {
namespace {

// A scene whose content is still being made: it says so in the log and on screen.
void BuildPlaceholder(rg::Engine& engine, const std::string& name) {
  rg::Log::Info("Scene " + name + " is a placeholder: its content is not built yet");
  rg::GameObject* canvas = kit::MakeCanvas(engine, "Canvas");
  kit::Label(engine, "Placeholder", canvas->transform(), name + ": this screen is still being built", {0.5f, 0.5f},
             {0.0f, 0.0f}, {1000.0f, 80.0f}, 40);
}

}  // namespace

void RegisterScenes(rg::Engine& engine) {
  const auto placeholder = [](const std::string& sceneName) {
    return [sceneName](rg::Engine& e) {
      BuildPlaceholder(e, sceneName);
      AddAdManager(e);
    };
  };
  engine.scenes().Register("SplashScreen", BuildSplashScreen);
  engine.scenes().Register("MainMenu", BuildMainMenu);
  engine.scenes().Register("LevelSelection", placeholder("LevelSelection"));
  engine.scenes().Register("PlayerSelection", placeholder("PlayerSelection"));
  engine.scenes().Register("GamePlay", BuildGameplayScene);
}

}  // namespace content
