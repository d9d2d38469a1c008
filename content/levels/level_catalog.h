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

// An enemy of a level: a robot that walks its route, a tank that drives it, a target that
// stands, a laser turret that stands and burns what it sees, or a weaponless drone that runs its
// route and rams the player. Destroying one reports an objective done.
struct EnemyDesign {
  enum class Kind { Robot, Tank, Target, Turret, Chaser };
  // Robots and tanks carry a machine gun; "missiles" adds a launcher of homing missiles (the
  // heavy robots and the missile tanks of the later levels).
  enum class Weapon { Gun, Missiles };
  Kind kind = Kind::Robot;
  Weapon weapon = Weapon::Gun;
  Placement spawn;
  std::vector<rg::Vec3> route;  // robots, tanks and chasers; at least one point
  int hp = 100;
  float attackRange = 25.0f;
};

// A set piece of a level: a spinning fan or radar dish, an explosive barrel, a crate that
// breaks and leaves a supply, a supply lying ready, or a teleport pad that sends whatever
// steps on it to the pad whose `id` is its `target`.
struct PropDesign {
  enum class Kind { Fan, Radar, Barrel, Crate, Supply, Teleport };
  Kind kind = Kind::Barrel;
  Placement spawn;
  int id = 0;       // teleports
  int target = -1;  // teleports; negative: sends nowhere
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
  std::vector<PropDesign> props;
  // The look of the world: "docks", "city", "yard", "desert" or "fortress".
  std::string theme = "city";
  // A level that teaches the controls: its tutorial completes one objective without a marker.
  bool tutorial = false;
};

struct LevelCatalog {
  int playableLevels = 20;
  std::vector<LevelDesign> levels;
};

// The catalogue file that ships with the game.
std::string DefaultCatalogPath();
// The navigation mesh baked for level `level` (from 1), in the content beside the catalogue.
std::string BakedNavMeshPath(int level);
// Reads a catalogue; a file that cannot be read or holds a wrong value yields nothing and the
// reason ("levels.json: level 3: objectives[1].finishPoint.size: expected 3 numbers").
std::optional<LevelCatalog> LoadCatalog(const std::string& path, std::string& error);
std::optional<LevelCatalog> ParseCatalog(const std::string& text, std::string& error);
// What keeps a level that reads well from ever being won ("the level is guarded ... but has no
// enemies"); `--check-content` reports each as blocking. Empty for a level that can be won.
std::vector<std::string> WinningFaults(const LevelDesign& level);

}  // namespace content
