/*
 * Connects scene names to the functions that build them; the engine's registry takes the pairs in
 * this order, from "SplashScreen" first to "GamePlay" last.
 */
#include "content/scenes/scenes.h"

#include "content/scenes/gameplay_scene.h"
#include "content/scenes/menu_scenes.h"
#include "content/scenes/selection_scenes.h"
#include "platform/core/engine.h"

namespace content {

void RegisterScenes(rg::Engine& engine) {
  engine.scenes().Register("SplashScreen", BuildSplashScreen);
  engine.scenes().Register("MainMenu", BuildMainMenu);
  engine.scenes().Register("LevelSelection", BuildLevelSelection);
  engine.scenes().Register("PlayerSelection", BuildPlayerSelection);
  engine.scenes().Register("GamePlay", BuildGameplayScene);
}

}  // namespace content
