// The content check's judgement of a built level: what it finds wrong, and that it finds nothing
// in a level as shipped.
#include "app/content_check.h"
#include "content/scenes/gameplay_scene.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "game/world/enemies.h"
#include "game/world/weapons.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rg;

namespace {

// GameManager and SaveData are reached through static instances, so the state an earlier world
// left in them is cleared before the scene is built. The level number is set before LoadScene, and
// two frames run before a test looks at the world.
struct BuiltLevel : testing_support::TestWorld {
  explicit BuiltLevel(int level) {
    GameManager& game = GameManager::Instance();
    game.Initialized = false;
    game.GameStatus.reset();
    game.CurrentLevel = level;
    game.CurrentPlayer = 1;
    SaveData::Instance.reset();
    engine().scenes().Register("GamePlay", content::BuildGameplayScene);
    engine().scenes().LoadScene("GamePlay");
    Frames(2);
  }
};

// Each line gets its own line break, so an empty list gives "", which the tests compare with to
// mean no faults.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(ContentCheck, AnEnemyWithoutALoadedWeaponIsNamed) {
  const struct {
    const char* what;
    std::function<void(WeaponLauncher&)> spoil;
    const char* says;
  } cases[] = {
      {"no projectile", [](WeaponLauncher& gun) { gun.Missile = nullptr; }, "has nothing to fire"},
      {"no ammunition", [](WeaponLauncher& gun) { gun.Ammo = gun.AmmoMax = 0; }, "has no ammunition"},
      {"endless ammunition", [](WeaponLauncher& gun) { gun.Ammo = gun.AmmoMax = 0, gun.InfinityAmmo = true; }, nullptr},
  };
  // Every case builds its own world, because spoil changes a weapon in the scene for good.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BuiltLevel world(13);
    // Checked before the weapon is spoilt, so that a fault found afterwards can only come from the
    // spoiling.
    ASSERT_EQ(Joined(app::LevelPlayFaults(world.engine(), 13)), "") << "level 13 as shipped";
    auto* patrol = world.engine().FindObjectOfType<RobotMovementController>();
    ASSERT_TRUE(patrol);
    WeaponLauncher* gun = patrol->gameObject().GetComponentInChildren<WeaponLauncher>();
    ASSERT_TRUE(gun);
    c.spoil(*gun);
    const std::string faults = Joined(app::LevelPlayFaults(world.engine(), 13));
    // A null text marks a change that must not count as a fault: zero ammunition is accepted when
    // InfinityAmmo is set.
    if (!c.says) {
      EXPECT_EQ(faults, "");
      continue;
    }
    EXPECT_NE(faults.find("level 13: the weapon " + gun->gameObject().Path() + " " + c.says), std::string::npos) << faults;
  }
}

TEST(ContentCheck, AnEnemyThatPatrolsToAttackNeedsAWeapon) {
  BuiltLevel world(13);
  auto* patrol = world.engine().FindObjectOfType<CarMovementController>();
  ASSERT_TRUE(patrol) << "level 13 has a tank";
  GameObject& tank = patrol->gameObject();
  // The tank's gun rides on its turret: the turret taken off leaves it unarmed.
  WeaponController* weapon = tank.GetComponentInChildren<WeaponController>();
  // The weapon must sit on a child object. Were it on the tank itself, SetParent would move the
  // tank with its weapon and leave it armed.
  ASSERT_TRUE(weapon && &weapon->gameObject() != &tank);
  weapon->transform().SetParent(nullptr);
  const std::string faults = Joined(app::LevelPlayFaults(world.engine(), 13));
  EXPECT_NE(faults.find("level 13: " + tank.Path() + " patrols to attack but carries no weapon"), std::string::npos) << faults;
}

}  // namespace
