// The weapons, enemies and set pieces of the shipped levels, met in play: homing missiles, laser
// turrets, drones that ram, barrels that set each other off, crates and supplies, teleport pads,
// spinning props and the turning sky, and the robot's own missiles.
#include "content/scenes/character_rigs.h"
#include "content/levels/level_catalog.h"
#include "content/scenes/gameplay_scene.h"
#include "game/characters/player_controller.h"
#include "game/characters/player_health.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "game/gameplay/typing.h"
#include "game/world/damage.h"
#include "game/world/targets.h"
#include "game/world/weapons.h"
#include "platform/input/input_system.h"
#include "platform/input/virtual_input.h"
#include "platform/io/settings.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/gameplay_world.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rg;

namespace {

struct Level : testing_support::GameplayWorld {
  explicit Level(int level, int player = 1) : GameplayWorld(level, player) {
    Time::SetTimeScale(1.0f);  // the briefing closed
    body = engine().Find("/PlayerBody" + std::to_string(player));
  }

  // A spot on open ground `distance` from `from`, with nothing between the two at chest height.
  Vec3 OpenSpot(const Vec3& from, float distance) {
    for (int k = 0; k < 16; ++k) {
      const float a = static_cast<float>(k) * 22.5f * kDeg2Rad;
      const Vec3 direction(std::sin(a), 0.0f, std::cos(a));
      const Vec3 spot = from + direction * distance;
      RaycastHit hit;
      if (Physics::Raycast(from + Vec3(0, 1.2f, 0) + direction * 1.5f, direction, hit, distance - 1.5f,
                           Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore) &&
          &hit.collider()->gameObject() != body)
        continue;
      bool clear = true;
      for (Collider* c : Physics::OverlapSphere(spot + Vec3(0, 1.6f, 0), 1.0f, Physics::kAllLayers, QueryTriggerInteraction::Ignore))
        clear = clear && c->attachedRigidbody() && &c->attachedRigidbody()->gameObject() == body;
      if (!clear) continue;
      return spot;
    }
    ADD_FAILURE() << "no open ground around " << from.x << ", " << from.z;
    return from;
  }

  void Put(const Vec3& at, const Vec3& facing) {
    body->transform().SetPositionAndRotation(at, LookRotation(Vec3(facing.x - at.x, 0.0f, facing.z - at.z)));
    if (auto* rb = body->GetComponent<Rigidbody>()) rb->SetVelocity(Vec3(0.0f));
  }

  GameObject* body = nullptr;
};

// Counts the damage the player's body reports, by amount.
class Wounds : public Component {
  RG_COMPONENT(Wounds, Component)
 public:
  void DamageGot(int amount) { ++by[amount]; }
  std::map<int, int> by;
};
RG_REGISTER(Wounds, RG_METHOD(DamageGot))

int Alive(Engine& engine, const std::string& name) {
  int n = 0;
  engine.ForEachObject([&](GameObject& o) { n += o.name() == name && o.activeInHierarchy(); });
  return n;
}

// Level 1's lessons are typed out one at a time, and each waits for its own step: aiming while
// the walking lesson is shown teaches nothing yet.
TEST(LevelSystems, TheFirstLevelsLessonsAreTypedAndWaitForTheirStep) {
  Level world(1);
  Engine& engine = world.engine();
  engine.FindByPath("/Canvas/StartingPanel/SkipBtn")->GetComponent<Button>()->onClick.Invoke();
  GameObject* lesson1 = engine.FindByPath("/Canvas/TutorialPanel/Lesson1");
  GameObject* lesson2 = engine.FindByPath("/Canvas/TutorialPanel/Lesson2");
  ASSERT_TRUE(lesson1 && lesson2);
  EXPECT_TRUE(lesson1->activeInHierarchy());
  const Text* text = lesson1->GetComponent<Text>();
  const std::string full = lesson1->GetComponent<TypeWriterEffect>()->fullText;
  EXPECT_LT(text->text().size(), full.size()) << "typed, not shown at once";
  world.Seconds(3.0);
  EXPECT_EQ(text->text(), full);

  engine.FindByPath("/Canvas/RobotControls/FireModeBtn")->GetComponent<Button>()->onClick.Invoke();
  world.Seconds(1.0);
  EXPECT_TRUE(lesson1->activeInHierarchy()) << "the walk is still to do";
  engine.FindByPath("/Canvas/RobotControls/FireModeBtn")->GetComponent<Button>()->onClick.Invoke();
  VirtualInput::SetAxis("Vertical", 1.0f);
  world.Seconds(2.0);
  VirtualInput::SetAxis("Vertical", 0.0f);
  EXPECT_FALSE(lesson1->activeInHierarchy());
  world.Seconds(3.5);
  EXPECT_TRUE(lesson2->activeInHierarchy()) << "the next lesson after a pause";
  EXPECT_EQ(GameManager::Instance().Objectives, 2) << "the lessons' objective is done only after the last";
}

// A character without the control a lesson teaches is not held up by it: the climber has no
// gun or stomp and character 4 no car, and each still finishes the lessons by walking alone.
TEST(LevelSystems, TheLessonsOfAControlACharacterLacksPassByThemselves) {
  for (const int player : {4, 5}) {
    SCOPED_TRACE("character " + std::to_string(player));
    Level world(1, player);
    Engine& engine = world.engine();
    engine.FindByPath("/Canvas/StartingPanel/SkipBtn")->GetComponent<Button>()->onClick.Invoke();
    world.Seconds(1.0);
    ASSERT_EQ(GameManager::Instance().Objectives, 2);
    VirtualInput::SetAxis("Vertical", 1.0f);
    world.Seconds(3.0);
    VirtualInput::SetAxis("Vertical", 0.0f);
    // Character 4 still has its gun and stomp to learn: it aims, fires and stomps.
    if (player == 4) {
      engine.FindByPath("/Canvas/RobotControls/FireModeBtn")->GetComponent<Button>()->onClick.Invoke();
      world.Seconds(4.0);
      VirtualInput::PressButton("FireBullets");
      world.Seconds(4.0);
      VirtualInput::ReleaseButton("FireBullets");
      engine.FindByPath("/Canvas/RobotControls/FireModeBtn")->GetComponent<Button>()->onClick.Invoke();
      world.Seconds(4.0);
      engine.FindByPath("/Canvas/RobotControls/StompBtn")->GetComponent<Button>()->onClick.Invoke();
    }
    world.Seconds(20.0);
    EXPECT_EQ(GameManager::Instance().Objectives, 1) << "the lessons' objective is done";
    EXPECT_FALSE(engine.FindByPath("/Canvas/TutorialPanel")->activeInHierarchy());
  }
}

// Every route point of the shipped levels lies on the walkable ground and can be reached from
// its enemy's post, and every beacon from the spawn point: a cover spot behind a building is no
// use to a robot that cannot walk there.
TEST(LevelSystems, EveryRoutePointAndBeaconCanBeWalkedTo) {
  std::string error;
  const auto catalog = content::LoadCatalog(content::DefaultCatalogPath(), error);
  ASSERT_TRUE(catalog) << error;
  for (int n = 1; n <= static_cast<int>(catalog->levels.size()); ++n) {
    const content::LevelDesign& design = catalog->levels[static_cast<size_t>(n) - 1];
    Level world(n);
    auto reaches = [](const Vec3& from, const Vec3& to) {
      const std::vector<Vec3> path = NavMesh::CalculatePath(from, to);
      return !path.empty() && glm::distance(Vec2(path.back().x, path.back().z), Vec2(to.x, to.z)) < 1.5f;
    };
    for (size_t e = 0; e < design.enemies.size(); ++e)
      for (const Vec3& point : design.enemies[e].route)
        EXPECT_TRUE(reaches(design.enemies[e].spawn.position, point))
            << design.name << ": enemy " << e + 1 << " cannot walk to " << point.x << ", " << point.z;
    for (const auto& beacon : design.finishPoints) {
      if (!beacon) continue;
      EXPECT_TRUE(reaches(design.spawn.position, beacon->position - Vec3(0, beacon->position.y, 0)))
          << design.name << ": no way to the beacon at " << beacon->position.x << ", " << beacon->position.z;
    }
  }
}

// From level 10 on, a robot's route ends behind a building as seen from where the player
// starts: it rests in cover at the end of its round, out of the player's first sight.
TEST(LevelSystems, TheLaterLevelsRobotsRestInCover) {
  std::string error;
  const auto catalog = content::LoadCatalog(content::DefaultCatalogPath(), error);
  ASSERT_TRUE(catalog) << error;
  int covered = 0;
  for (int n = 10; n <= static_cast<int>(catalog->levels.size()); ++n) {
    if (n == 13) continue;  // the airfield's gunner stands in the open
    const content::LevelDesign& design = catalog->levels[static_cast<size_t>(n) - 1];
    Level world(n);
    for (const content::EnemyDesign& enemy : design.enemies) {
      if (enemy.kind != content::EnemyDesign::Kind::Robot) continue;
      const Vec3 eye = design.spawn.position + Vec3(0, 1.5f, 0);
      const Vec3 rest = enemy.route.back() + Vec3(0, 1.5f, 0);
      RaycastHit hit;
      const bool hidden = Physics::Raycast(eye, glm::normalize(rest - eye), hit, glm::distance(eye, rest) - 1.0f,
                                           Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
      EXPECT_TRUE(hidden) << design.name << ": the robot at " << enemy.spawn.position.x << ", "
                          << enemy.spawn.position.z << " rests in the open";
      covered += hidden;
    }
  }
  EXPECT_GT(covered, 10);
}

// The heavy robots and missile tanks of the later levels: their pod locks on to a player who
// stays in front of it, and the missiles follow the player who steps aside.
TEST(LevelSystems, MissilePodsLockOnAndTheirMissilesFollowThePlayer) {
  const struct {
    int level;
    const char* machine;
    const char* carrier;  // where the pod rides: the robot itself, the tank's turret
  } cases[] = {{14, "/Level14/Robot", ""}, {17, "/Level17/EnemyTank4", "Turret"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    Level world(c.level);
    Engine& engine = world.engine();
    GameObject* heavy = engine.Find(c.machine);
    ASSERT_TRUE(heavy);
    Transform* carrier = *c.carrier ? content::FindPart(heavy->transform(), c.carrier) : &heavy->transform();
    ASSERT_TRUE(carrier);
    Transform* pod = carrier->Find("MissilePod");
    ASSERT_TRUE(pod);
    WeaponLauncher* launcher = pod->gameObject().GetComponent<WeaponLauncher>();
    auto* wounds = world.body->AddComponent<Wounds>();
    const Vec3 spot = world.OpenSpot(heavy->transform().position(), 16.0f);
    world.Put(spot, heavy->transform().position());
    world.Seconds(2.5);
    EXPECT_EQ(launcher->target.Get(), world.body) << "locked on to the player in front of it";

    // Step aside as soon as a missile leaves the pod: it turns after the player.
    const Ref<GameObject> missile = [&]() -> GameObject* {
      for (int i = 0; i < 300; ++i) {
        world.Frame();
        GameObject* found = nullptr;
        engine.ForEachObject([&](GameObject& o) {
          if (o.name() == "EnemyMissile" && o.activeInHierarchy()) found = &o;
        });
        if (found) return found;
      }
      return nullptr;
    }();
    ASSERT_TRUE(missile) << "the pod fires";
    EXPECT_EQ(missile->GetComponent<WeaponBase>()->Target.Get(), world.body) << "handed the locked target";
    const Vec3 across = glm::normalize(glm::cross(spot - heavy->transform().position(), Vec3(0, 1, 0)));
    world.body->transform().SetPosition(world.body->transform().position() + across * 2.5f);
    world.Seconds(1.5);
    EXPECT_GT(wounds->by[12], 0) << "struck by a homing missile";
  }
}

// Laser turrets burn the player in sight and drain the shield; a wall between stops the rays.
TEST(LevelSystems, ALaserTurretBurnsThePlayerInSightAndDrainsTheShieldButNotThroughAWall) {
  Level world(8);
  Engine& engine = world.engine();
  GameObject* turret = engine.Find("/Level8/LaserTurret3");
  ASSERT_TRUE(turret);
  GameObject* gauge = engine.FindWithTag("Slider");
  ASSERT_TRUE(gauge);
  Slider* shield = gauge->GetComponent<Slider>();
  auto* wounds = world.body->AddComponent<Wounds>();
  const Vec3 spot = world.OpenSpot(turret->transform().position(), 14.0f);
  world.Put(spot, turret->transform().position());
  world.Seconds(5.0);
  EXPECT_GE(wounds->by[6], 2) << "a burn for each ray that reached the player";
  EXPECT_LT(shield->value(), 100.0f) << "each scorch that touches the player drains the shield";

  // A wall between the turret and the player: the rays stop on it.
  GameObject* wall = engine.CreateObject("Wall");
  const Vec3 middle = (spot + turret->transform().position()) * 0.5f;
  wall->transform().SetPositionAndRotation(middle, LookRotation(spot - turret->transform().position()));
  wall->AddComponent<BoxCollider>()->SetSize({8.0f, 8.0f, 0.5f});
  world.Frames(2);
  const int burns = wounds->by[6];
  world.Seconds(4.0);
  EXPECT_EQ(wounds->by[6], burns) << "cover works";

  // Destroyed, it stands a moment in the open and fires no more.
  engine.DestroyImmediate(wall);
  turret->SendMessage("ApplyDamage", 1000);
  int rays = 0;
  for (int i = 0; i < 100; ++i) {
    world.Frame();
    engine.ForEachObject([&](GameObject& o) { rays += o.name() == "LaserRay" && o.activeInHierarchy(); });
  }
  EXPECT_EQ(rays, 0);
  EXPECT_EQ(wounds->by[6], burns);
}

// A drained shield breaks: the player takes its blow, and the gauge charges from full again.
TEST(LevelSystems, ADrainedShieldBreaksOnThePlayer) {
  Level world(8);
  Engine& engine = world.engine();
  Slider* shield = engine.FindWithTag("Slider")->GetComponent<Slider>();
  auto* wounds = world.body->AddComponent<Wounds>();
  shield->SetValue(0.0f);
  world.Frames(2);
  EXPECT_EQ(wounds->by[20], 1);
  EXPECT_GT(shield->value(), 99.0f);
}

// The drone runs at a player within its range, bursts on reaching it, and counts as destroyed.
TEST(LevelSystems, ADroneChasesThePlayerAndBurstsOnReachingIt) {
  Level world(10);
  Engine& engine = world.engine();
  GameObject* drone = engine.Find("/Level10/Drone5");
  ASSERT_TRUE(drone);
  auto* wounds = world.body->AddComponent<Wounds>();
  const Vec3 start = drone->transform().position();
  const Vec3 spot = world.OpenSpot(start, 12.0f);
  world.Put(spot, start);
  const int objectives = GameManager::Instance().Objectives;
  world.Seconds(1.0);
  ASSERT_TRUE(drone);
  EXPECT_LT(Distance(drone->transform().position(), spot), Distance(start, spot)) << "it comes for the player";
  world.Seconds(5.0);
  EXPECT_EQ(wounds->by[15], 1) << "one burst";
  EXPECT_EQ(GameManager::Instance().Objectives, objectives - 1);
}

// A barrel hit hard enough bursts, and its blast and sparks set off the barrels near it.
TEST(LevelSystems, OneBurstBarrelSetsOffTheOthersNearIt) {
  Level world(6);
  Engine& engine = world.engine();
  for (const char* barrel : {"/Level6/Barrel4", "/Level6/Barrel5", "/Level6/Barrel6"})
    ASSERT_TRUE(engine.Find(barrel)) << barrel;
  // The player stands far away and takes none of it.
  auto* wounds = world.body->AddComponent<Wounds>();
  engine.Find("/Level6/Barrel4")->SendMessage("ApplyDamage", 30);
  world.Seconds(2.0);
  for (const char* barrel : {"/Level6/Barrel4", "/Level6/Barrel5", "/Level6/Barrel6"})
    EXPECT_FALSE(engine.Find(barrel)) << barrel << " went off";
  EXPECT_TRUE(wounds->by.empty());
  EXPECT_TRUE(engine.Find("/Level6/Crate1")) << "a crate far from the barrels stands";
}

// A crate breaks into splinters and leaves a supply; the player who touches it is mended.
TEST(LevelSystems, ABrokenCrateLeavesASupplyThatMendsThePlayer) {
  Level world(1);
  Engine& engine = world.engine();
  GameObject* crate = engine.Find("/Level1/Crate1");
  ASSERT_TRUE(crate);
  PlayerHealth* health = world.body->GetComponent<PlayerHealth>();
  world.body->SendMessage("DamageGot", 40);
  ASSERT_FLOAT_EQ(health->currentHealth(), 60.0f);
  const Vec3 at = crate->transform().position();
  crate->SendMessage("ApplyDamage", 20);
  world.Frames(2);
  EXPECT_TRUE(engine.Find("/Level1/Crate1")) << "one hit is not enough";
  crate->SendMessage("ApplyDamage", 20);
  world.Frames(2);
  EXPECT_FALSE(engine.Find("/Level1/Crate1"));
  EXPECT_GT(Alive(engine, "Splinter"), 0);
  EXPECT_EQ(Alive(engine, "Supply"), 1) << "what the crate held";
  world.Put(at, at + Vec3(0, 0, 1));
  world.Frames(5);
  EXPECT_FLOAT_EQ(health->currentHealth(), 85.0f);
  EXPECT_EQ(Alive(engine, "Supply"), 0) << "taken";
  EXPECT_FALSE(engine.Find("/CrateBreak")) << "the crate's remains go with it";
}

// A pad sends the player to the pad it names; the arrival pad sends nowhere.
TEST(LevelSystems, ATeleportPadCarriesThePlayerToItsPartner) {
  Level world(6);
  Engine& engine = world.engine();
  GameObject* from = engine.Find("/Level6/Teleports/Teleport8");
  GameObject* to = engine.Find("/Level6/Teleports/Teleport9");
  ASSERT_TRUE(from && to);
  world.Put(from->transform().position() + Vec3(0, 0.1f, 0), to->transform().position());
  world.Frames(5);
  EXPECT_LT(Distance(world.body->transform().position(), to->transform().position()), 3.0f);
  world.Seconds(1.0);
  EXPECT_LT(Distance(world.body->transform().position(), to->transform().position()), 3.0f) << "and stays there";
}

// Fans and radar dishes turn; the sky of the level drifts with game time and stands when it does.
TEST(LevelSystems, FansAndDishesTurnAndTheSkyDrifts) {
  Level world(11);
  Engine& engine = world.engine();
  Transform* blades = engine.Find("/Level11/Fan8/Blades") ? &engine.Find("/Level11/Fan8/Blades")->transform() : nullptr;
  Transform* dish = engine.Find("/Level11/Radar9/Dish") ? &engine.Find("/Level11/Radar9/Dish")->transform() : nullptr;
  ASSERT_TRUE(blades && dish);
  const Quat blades0 = blades->rotation(), dish0 = dish->rotation();
  world.Seconds(0.5);
  EXPECT_GT(Angle(blades0 * Vectors::up, blades->rotation() * Vectors::up), 30.0f);
  EXPECT_GT(Angle(dish0 * Vectors::forward, dish->rotation() * Vectors::forward), 10.0f);
  const std::shared_ptr<Material>& sky = RenderSettings::skybox(engine);
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->name(), "SkyLevel11");
  const float turned = sky->GetFloat("_Rotation");
  EXPECT_GT(turned, 0.0f);
  Time::SetTimeScale(0.0f);
  world.Seconds(1.0);
  EXPECT_EQ(sky->GetFloat("_Rotation"), turned);
}

// The rocket pack's missiles: in aim mode the missile control fires the rack, which locks on to
// the enemy kept in view, shows the lock and its distance, and the missile homes and bursts.
TEST(LevelSystems, TheRobotsMissileLocksOnAndHomesOnTheEnemyInView) {
  Level world(4);
  Settings::SetInt("bazokaActivated", 1);  // the rocket pack bought in the store
  Engine& engine = world.engine();
  GameObject* target = engine.Find("/Level4/Target1");
  ASSERT_TRUE(target);
  const Vec3 spot = world.OpenSpot(target->transform().position(), 30.0f);
  world.Put(spot, target->transform().position());
  world.Frames(2);
  engine.FindByPath("/Canvas/RobotControls/FireModeBtn")->GetComponent<Button>()->onClick.Invoke();
  world.Frames(2);
  GameObject* control = engine.FindByPath("/Canvas/RobotControls/MissileBtn");
  ASSERT_TRUE(control && control->activeInHierarchy());
  world.Seconds(1.2);
  GameObject* mark = engine.FindByPath("/Canvas/RobotControls/LockMark");
  GameObject* label = engine.FindByPath("/Canvas/RobotControls/LockDistance");
  ASSERT_TRUE(mark && label);
  EXPECT_TRUE(mark->activeInHierarchy());
  const std::string distance = label->GetComponent<Text>()->text();
  EXPECT_EQ(distance.substr(distance.size() - 2), "m.");
  const int metres = std::stoi(distance);
  EXPECT_NEAR(metres, 30, 3);

  CollisionController* hp = target->GetComponent<CollisionController>();
  const int before = hp->HP;
  control->GetComponent<Button>()->onClick.Invoke();
  world.Frames(2);
  bool homing = false;
  engine.ForEachObject([&](GameObject& o) {
    if (o.name() == "PlayerRocket" && o.activeInHierarchy())
      homing = homing || o.GetComponent<WeaponBase>()->Target.Get() == target;
  });
  EXPECT_TRUE(homing) << "the missile flies after the locked target";
  world.Seconds(2.0);
  EXPECT_EQ(hp->HP, before - Damage::kExplosionApplyDamage) << "one missile, one blast";
  Settings::DeleteKey("bazokaActivated");
}

// The help page's chart of the controls zooms with the wheel turned over it, never below its
// own size.
TEST(LevelSystems, TheHelpPagesChartZoomsWithTheWheel) {
  Level world(2);
  Engine& engine = world.engine();
  engine.FindByPath("/Canvas/StartingPanel")->SetActive(false);
  engine.FindByPath("/Canvas/HelpBtn")->GetComponent<Button>()->onClick.Invoke();
  world.Frames(2);
  GameObject* chart = engine.FindByPath("/Canvas/HelpScreen/ControlsChart");
  ASSERT_TRUE(chart && chart->activeInHierarchy());
  // Where a player sees it: the centre of its rectangle on the screen.
  const std::optional<Vec2> centre = engine.System<UISystem>().ScreenCenter(*chart);
  ASSERT_TRUE(centre);
  InputSystem& input = engine.System<InputSystem>();
  input.Queue(InputEvent::Pointer(*centre));
  input.Queue(InputEvent::Wheel(3.0f));
  world.Frames(2);
  EXPECT_NEAR(chart->transform().localScale().x, 1.3f, 0.01f);
  input.Queue(InputEvent::Wheel(-10.0f));
  world.Frames(2);
  EXPECT_EQ(chart->transform().localScale().x, 1.0f);
}

}  // namespace
