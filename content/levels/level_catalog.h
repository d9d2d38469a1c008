// The twenty levels as a designer writes them, in content/levels/levels.json, read when the
// gameplay scene is built: a level changes without recompiling.
#pragma once

#include "platform/core/math.h"

#include <optional>
#include <string>
#include <vector>

namespace content {

struct Placement {
  rg::Vec3 position{0.0f};
  float yaw = 0.0f;  // degrees about the vertical
};

struct Box {
  rg::Vec3 position{0.0f};  // centre of the base
  rg::Vec3 size{1.0f};
  float yaw = 0.0f;
};

struct RewardBand {
  int min = 0;
  int max = 0;
  struct Reward {
    std::string type;  // "Coins" or "Other"
    int amount = 0;
  };
  std::vector<Reward> rewards;
};

// An enemy of a level: a robot that walks its route, a tank that drives it, or a target that
// stands. Destroying one reports an objective done.
struct EnemyDesign {
  enum class Kind { Robot, Tank, Target };
  Kind kind = Kind::Robot;
  Placement spawn;
  std::vector<rg::Vec3> route;  // robots and tanks; at least one point
  int hp = 100;
  float attackRange = 25.0f;
};

struct LevelDesign {
  std::string name;
  Placement spawn;
  bool isTimeBased = false;
  int minutes = 0;
  int seconds = 0;
  std::string briefing;
  // One entry per objective; an objective without a finish point is completed by a report.
  std::vector<std::optional<Box>> finishPoints;
  bool giveReward = false;
  std::vector<RewardBand> rewardLevels;
  struct Item {
    std::string name;
    Placement spawn;
  };
  std::vector<Item> items;
  rg::Vec2 groundSize{100.0f, 100.0f};
  std::vector<Box> buildings;
  std::vector<Box> obstacles;
  std::vector<EnemyDesign> enemies;
};

struct LevelCatalog {
  int playableLevels = 20;
  std::vector<LevelDesign> levels;
};

// The catalogue file that ships with the game.
std::string DefaultCatalogPath();
// Reads a catalogue; a file that cannot be read or holds a wrong value yields nothing and the
// reason ("levels.json: level 3: objectives[1].finishPoint.size: expected 3 numbers").
std::optional<LevelCatalog> LoadCatalog(const std::string& path, std::string& error);
std::optional<LevelCatalog> ParseCatalog(const std::string& text, std::string& error);
// What keeps a level that reads well from ever being won ("the level is guarded ... but has no
// enemies"); `--check-content` reports each as blocking. Empty for a level that can be won.
std::vector<std::string> WinningFaults(const LevelDesign& level);

}  // namespace content
