// A small gameplay scene for tests: three levels, two characters, every panel and text the
// controller fills, the sound controller with its countdown warning and music loops, and the
// scene's buttons wired to the controller by name, as the real scene builder wires them.
//
// Objects carry the names of the fields they fill: "/GameController", "/Canvas/Timer/Timer_txt",
// "/Level2/FinishPoint1", "/SpawnPoint3", "/PlayerBody2", "/SFXController/CountDown", ...
#pragma once

#include "game/gameplay/level_data.h"

#include <vector>

namespace rg {
class Engine;
class Text;
}  // namespace rg
class Orv_GameController;

namespace testing_support {

struct FixtureLevel {
  int objectives = 1;
  bool finishPoints = true;  // each objective has a marker with a box collider
  bool isTimeBased = false;
  int minutes = 0;
  int seconds = 0;
  bool giveReward = false;
  std::vector<Reward_Data> bands;
};

// Level 1: three marked objectives on a 20-second countdown, with reward bands 0 to 50 and 51
// to 100 percent; level 2: one objective without a marker and no countdown (2:30 allowed);
// level 3: two marked objectives, the last playable level.
std::vector<FixtureLevel> DefaultFixtureLevels();

struct GameplaySetup {
  std::vector<FixtureLevel> levels = DefaultFixtureLevels();
  int characters = 2;
  int playableLevels = 3;
  float winDelay = 2.0f;
  float looseDelay = 1.0f;
  bool reasonBased = false;
  int reasons = 2;
  // An ad mediation object with sequences 0 to 4, each of two placements and no skipped first
  // request, so that every request moves its sequence on by one.
  bool withAds = false;
};

// Builds the scene into the open engine, inside a build scope, as a scene load would.
void BuildGameplayScene(rg::Engine& engine, const GameplaySetup& setup = {});
// Registers the game's five scenes in build order; the gameplay scene is built from `setup`,
// the four menus are empty.
void RegisterGameScenes(rg::Engine& engine, const GameplaySetup& setup = {});

// Look-ups in the open scene.
Orv_GameController* FindController(rg::Engine& engine);
rg::Text* FindText(rg::Engine& engine, const char* path);
bool IsActive(rg::Engine& engine, const char* path);  // false also when there is no such object

}  // namespace testing_support
