/*
 * Turns scene and reward values into fixed text through switches that have no default, so a value
 * cast from outside the listed ones falls through to the empty string.
 */
#include "game/gameplay/enums.h"

std::string_view SceneName(Scenes scene) {
  switch (scene) {
    case Scenes::SplashScreen: return "SplashScreen";
    case Scenes::MainMenu: return "MainMenu";
    case Scenes::LevelSelection: return "LevelSelection";
    case Scenes::PlayerSelection: return "PlayerSelection";
    case Scenes::GamePlay: return "GamePlay";
  }
  return "";
}

std::string_view RewardTypeName(RewardTypes type) {
  switch (type) {
    case RewardTypes::Coins: return "Coins";
    case RewardTypes::Other: return "Other";
  }
  return "";
}
