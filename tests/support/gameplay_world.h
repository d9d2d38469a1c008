// A test world playing the real gameplay scene for one level and character, from a fresh game
// state and save, as the map's press would start it. For tests that link the game's content.
#pragma once

#include "content/scenes/gameplay_scene.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "platform/core/engine.h"
#include "tests/support/test_world.h"

namespace testing_support {

struct GameplayWorld : TestWorld {
  // `orbit`: the orbit camera was chosen in an earlier level, and the level starts with it.
  explicit GameplayWorld(int level, int player = 1, bool orbit = false) {
    // The game state lives for the process: each world starts from a fresh one.
    GameManager& game = GameManager::Instance();
    game.FollowCameraStart = orbit;
    game.Initialized = false;
    game.GameStatus.reset();
    game.Objectives = 0;
    game.CurrentLevel = level;
    game.CurrentPlayer = player;
    SaveData::Instance.reset();
    engine().scenes().Register("GamePlay", content::BuildGameplayScene);
    engine().scenes().LoadScene("GamePlay");
    Frames(2);
  }
};

}  // namespace testing_support
