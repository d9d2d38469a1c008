/*
 * Puts the level controls and the player's settings in place before any scene can be built, then
 * hands the engine one builder function for each scene name.
 */
#include "content/scenes/scenes.h"

#include "content/scenes/controls.h"
#include "content/scenes/gameplay_scene.h"
#include "content/scenes/menu_scenes.h"
#include "content/scenes/selection_scenes.h"
#include "game/menus/player_settings.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"

namespace content {

void RegisterScenes(rg::Engine& engine) {
  rg::InputBindings& bindings = engine.System<rg::InputSystem>().bindings();
  DefineLevelControls(bindings);
  // The controls are defined first because LoadBindings works on the same bindings object and
  // needs its actions there.
  PlayerSettings::LoadBindings(bindings);
  PlayerSettings::Apply(engine);
  engine.scenes().Register("SplashScreen", BuildSplashScreen);
  engine.scenes().Register("MainMenu", BuildMainMenu);
  engine.scenes().Register("LevelSelection", BuildLevelSelection);
  engine.scenes().Register("PlayerSelection", BuildPlayerSelection);
  engine.scenes().Register("GamePlay", BuildGameplayScene);
}

}  // namespace content
