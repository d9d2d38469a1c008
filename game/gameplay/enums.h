// The game's scenes and the kinds of level reward.
#pragma once

#include <string_view>

// Each value is the scene's position in the engine's scene list, and its name is the scene's
// name: controllers load a scene by converting the value with SceneName.
enum class Scenes : int { SplashScreen = 0, MainMenu = 1, LevelSelection = 2, PlayerSelection = 3, GamePlay = 4 };

enum class RewardTypes : int { Coins = 0, Other = 1 };

// The scene's name as registered, or "" for a value outside the list.
std::string_view SceneName(Scenes scene);
// "Coins" or "Other", as the reward diagnostics print it.
std::string_view RewardTypeName(RewardTypes type);
