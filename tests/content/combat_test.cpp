// Fights in the real gameplay scene, played as a player meets them: cover, wrecks, stomps, the
// crosshair and the camera against buildings, the climber, and what a win pays.
#include "content/scenes/gameplay_scene.h"
#include "game/characters/aim_camera.h"
#include "game/characters/player_controller.h"
#include "game/characters/player_health.h"
#include "game/characters/spider_man_controller.h"
#include "game/gameplay/game_manager.h"
#include "game/persistence/save_data.h"
#include "game/world/enemies.h"
#include "game/world/targets.h"
#include "platform/audio/audio.h"
#include "platform/input/virtual_input.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/gameplay_world.h"

#include <gtest/gtest.h>

#include <string>

using namespace rg;

namespace {

constexpr int kBuildingLayer = 15;

struct Fight : testing_support::GameplayWorld {
  explicit Fight(int level, int player = 1, bool orbit = false) : GameplayWorld(level, player, orbit) {
    body = engine().Find("/PlayerBody" + std::to_string(player));
  }
  GameObject* At(const std::string& path) { return engine().FindByPath(path); }
  void Click(const std::string& path) { At(path)->GetComponent<Button>()->onClick.Invoke(); }
  void Place(GameObject& object, const Vec3& at, float yaw) { object.transform().SetPositionAndRotation(at, Euler(0.0f, yaw, 0.0f)); }
  // A building as the level builder makes one, under the level's root.
  GameObject* Building(int level, const Vec3& centre, const Vec3& size) {
    GameObject* wall = engine().CreateObject("TestBuilding", &At("/Level" + std::to_string(level))->transform());
    wall->SetTag("Building");
    wall->SetLayer(kBuildingLayer);
    wall->transform().SetPosition(centre);
    wall->AddComponent<BoxCollider>()->SetSize(size);
    return wall;
  }
  float Health() { return body->GetComponentInChildren<PlayerHealth>(true)->currentHealth(); }
  int ShotsFrom(const GameObject& shooter) {
    int shots = 0;
    for (const PlayedSound& sound : engine().System<AudioSystem>().silentBackend()->played())
      if (sound.clip == "Gunshot" && sound.source.rfind(shooter.Path() + "/", 0) == 0) ++shots;
    return shots;
  }
  GameObject* body = nullptr;
};

// Carries a message into the frame, as the game's shots do.
class Messenger : public Component {
  RG_COMPONENT(Messenger, Component)
 public:
  void Update() override {
    if (GameObject* t = to.Get()) t->SendMessage(message, arg, SendMessageOptions::DontRequireReceiver);
    to = nullptr;
  }
  Ref<GameObject> to;
  std::string message;
  Arg arg;
};
RG_REGISTER(Messenger)

// What the player's gun does to a thing it aims at.
class Struck : public Component {
  RG_COMPONENT(Struck, Component)
 public:
  void ApplyDamage(int amount) { taken += amount; }
  int taken = 0;
};
RG_REGISTER(Struck, RG_METHOD(ApplyDamage))

TEST(Combat, ABuildingBetweenAnEnemyAndThePlayerStopsItsShots) {
  for (const bool cover : {false, true}) {
    SCOPED_TRACE(cover ? "behind a building" : "in the open");
    Fight world(13);
    auto* patrol = world.engine().FindObjectOfType<RobotMovementController>();
    ASSERT_TRUE(patrol) << "level 13 has a robot";
    const Vec3 robot = patrol->transform().position();
    world.Place(*world.body, robot + Vec3(8.0f, 0.0f, 0.0f), -90.0f);
    if (cover) world.Building(13, robot + Vec3(4.0f, 4.0f, 0.0f), {1.0f, 8.0f, 8.0f});
    world.Seconds(3.0);
    EXPECT_GT(world.ShotsFrom(patrol->gameObject()), 0) << "the robot fires at the player near it";
    if (cover)
      EXPECT_EQ(world.Health(), 100.0f) << "no shot reaches through the building";
    else
      EXPECT_LT(world.Health(), 100.0f);
  }
}

TEST(Combat, ADestroyedTankNeitherFiresNorDrives) {
  Fight world(13);
  auto* tank = world.engine().FindObjectOfType<CarMovementController>();
  ASSERT_TRUE(tank) << "level 13 has a tank";
  GameObject& machine = tank->gameObject();
  const Vec3 far = machine.transform().position() + Vec3(0.0f, 0.0f, -60.0f);
  auto near = [&] { return machine.transform().position() + Vec3(8.0f, 0.0f, 0.0f); };

  // Alive, it patrols while the player is away and fires when the player comes close.
  world.Place(*world.body, far, 0.0f);
  Vec3 before = machine.transform().position();
  world.Seconds(1.5);
  EXPECT_GT(Distance(machine.transform().position(), before), 0.5f) << "it drives its route";
  world.Place(*world.body, near(), -90.0f);
  world.Seconds(1.5);
  EXPECT_GT(world.ShotsFrom(machine), 0);

  auto* messenger = world.engine().CreateObject("Messenger")->AddComponent<Messenger>();
  messenger->to = &machine;
  messenger->message = "ApplyDamage";
  messenger->arg = Arg(1000);
  world.Frame();
  ASSERT_LE(machine.GetComponent<CollisionController>()->HP, 0);
  const int shots = world.ShotsFrom(machine);
  world.Seconds(1.2);  // the wreck stays three seconds before it is cleared away
  EXPECT_EQ(world.ShotsFrom(machine), shots) << "a wreck fires no shot at the player beside it";
  world.Place(*world.body, far, 0.0f);
  before = machine.transform().position();
  world.Seconds(1.2);
  EXPECT_LT(Distance(machine.transform().position(), before), 0.01f) << "nor drives off once the player is away";
}

TEST(Combat, AStompShovesTheEnemyRobotsAroundTheRobot) {
  Fight world(13);
  auto* patrol = world.engine().FindObjectOfType<RobotMovementController>();
  ASSERT_TRUE(patrol);
  GameObject& robot = patrol->gameObject();
  world.Place(*world.body, robot.transform().position() + Vec3(3.0f, 0.0f, 0.0f), -90.0f);
  world.Frames(2);
  const float before = Distance(robot.transform().position(), world.body->transform().position());
  const int hp = robot.GetComponent<CollisionController>()->HP;
  world.Click("/Canvas/RobotControls/StompBtn");
  world.Seconds(2.0);
  const Vec3 away = robot.transform().position() - world.body->transform().position();
  EXPECT_GT(glm::length(Vec3(away.x, 0.0f, away.z)), before + 1.0f) << "thrown back by the blast";
  EXPECT_EQ(robot.GetComponent<CollisionController>()->HP, hp - 40) << "and hurt by it";
  NavMeshHit ground;
  EXPECT_TRUE(NavMesh::SamplePosition(robot.transform().position(), ground, 0.5f)) << "still on walkable ground";

  // At rest its shove waits switched off, and the next stomp throws it again.
  world.Seconds(2.0);
  ASSERT_TRUE(robot.GetComponent<Shove>());
  EXPECT_FALSE(robot.GetComponent<Shove>()->enabled());
  world.Place(*world.body, robot.transform().position() + Vec3(3.0f, 0.0f, 0.0f), -90.0f);
  world.Frames(2);
  const Vec3 rested = robot.transform().position();
  world.Click("/Canvas/RobotControls/StompBtn");
  world.Seconds(2.0);
  EXPECT_GT(Distance(robot.transform().position(), rested), 1.0f) << "thrown again";
}

// Level 1's first building stands 9 to 15 units along x from the start, 8 high, 8 across.
TEST(Combat, TheCrosshairFindsNothingBehindABuilding) {
  for (const bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "behind the building" : "with the building's walls taken away");
    Fight world(1);
    if (!solid)
      for (Collider* wall : world.At("/Level1/Building1")->GetComponents<Collider>()) wall->SetEnabled(false);
    // The aim starts from over the right shoulder, 2.3 up: the thing aimed at stands in that line.
    GameObject* dummy = world.engine().CreateObject("Dummy", &world.At("/Level1")->transform());
    dummy->transform().SetPosition({22.0f, 2.3f, -0.7f});
    dummy->AddComponent<BoxCollider>()->SetSize(Vec3(3.0f));
    auto* struck = dummy->AddComponent<Struck>();
    world.Place(*world.body, {0.0f, 0.0f, 0.0f}, 90.0f);
    world.Frames(2);
    world.Click("/Canvas/RobotControls/FireModeBtn");
    world.Seconds(1.5);
    VirtualInput::PressButton("FireBullets");
    world.Seconds(0.3);
    VirtualInput::ReleaseButton("FireBullets");
    world.Frames(2);
    EXPECT_EQ(struck->taken > 0, !solid);
  }
}

TEST(Combat, TheCameraStaysOutOfTheBuildingBehindThePlayer) {
  Fight world(1);
  // Two units in front of the building's face, looking away from it: the camera's five units
  // behind would be inside.
  world.Place(*world.body, {7.0f, 0.0f, 0.0f}, -90.0f);
  world.Seconds(1.5);
  const Vec3 camera = Camera::Main(world.engine())->transform().position();
  EXPECT_LT(camera.x, 9.0f) << "in front of the wall, not inside it";
  EXPECT_GT(camera.x, 7.0f) << "still behind the player";
}

TEST(Combat, TheClimberWalksWhereTheViewLooksWithoutComplaint) {
  Fight world(1, 5);
  world.Place(*world.body, {0.0f, 0.0f, -6.0f}, 90.0f);
  world.Seconds(1.0);  // the view comes round behind it
  const Vec3 start = world.body->transform().position();
  VirtualInput::SetAxis("Vertical", 1.0f);
  world.Seconds(1.5);
  VirtualInput::SetAxis("Vertical", 0.0f);
  const Vec3 moved = world.body->transform().position() - start;
  EXPECT_GT(moved.x, 1.5f) << "ahead of the view, along x";
  EXPECT_LT(std::abs(moved.z), moved.x * 0.3f) << "not along the world's z";
  EXPECT_EQ(world.log().Count("has no receiver"), 0) << world.log().Joined();
}

TEST(Combat, TheClimbersWebReachesAFarWallAndTheViewStaysOutside) {
  Fight world(1, 5);
  // Thirty-nine units short of the building's face.
  world.Place(*world.body, {-30.0f, 0.0f, 0.0f}, 90.0f);
  world.Seconds(1.5);
  world.Click("/Canvas/VehicleHud/WebBtn");
  world.Seconds(3.0);
  auto* climber = world.body->GetComponent<SpiderManController>();
  EXPECT_TRUE(climber->stickToWall) << "the web reached the wall";
  EXPECT_GT(world.body->transform().position().x, 8.0f);
  const Vec3 camera = Camera::Main(world.engine())->transform().position();
  EXPECT_LT(camera.x, 8.5f) << "the view looks at the wall from outside it";
  EXPECT_EQ(world.log().CountLevel(LogLevel::Error), 0) << world.log().Joined();
}

// With the orbit camera, chosen in an earlier level, the view can look up: the web follows it up,
// and goes out level when the view looks down.
TEST(Combat, TheClimbersWebRisesWithTheViewButNeverDipsBelowLevel) {
  Fight world(1, 5, true);
  ASSERT_TRUE(world.At("/PlayerCamera")->GetComponent<FreeOrbitCamera>()->enabled());
  const Transform& view = Camera::Main(world.engine())->transform();
  const Transform& web = world.At("/PlayerCamera/WebAim")->transform();
  const struct {
    float look;  // "Mouse Y": up when positive
    bool up;
  } cases[] = {{1.0f, true}, {-1.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look);
    VirtualInput::SetAxis("Mouse Y", c.look);
    world.Seconds(0.5);
    VirtualInput::SetAxis("Mouse Y", 0.0f);
    world.Frames(2);
    const Vec3 along = web.forward();
    if (c.up) {
      EXPECT_GT(view.forward().y, 0.2f) << "the view looks up";
      EXPECT_GT(glm::dot(along, view.forward()), 0.999f) << "and the web with it";
    } else {
      EXPECT_LT(view.forward().y, -0.2f) << "the view looks down";
      EXPECT_NEAR(along.y, 0.0f, 1e-3f) << "the web goes out level";
    }
    const Vec3 heading = glm::normalize(Vec3(view.forward().x, 0.0f, view.forward().z));
    EXPECT_GT(glm::dot(glm::normalize(Vec3(along.x, 0.0f, along.z)), heading), 0.999f) << "along the view's heading";
  }
}

TEST(Combat, TheResultPanelShowsTheCoinsPaidAndTheBalanceAfterThem) {
  Fight world(2);
  const int balance = SaveData::Instance->Coins;
  const std::string shown = world.At("/Canvas/TotalCoins")->GetComponent<Text>()->text();
  ASSERT_EQ(shown, std::to_string(balance));
  // Level 2's beacons, walked onto in their order.
  for (int i = 1; GameObject* marker = world.At("/Level2/FinishPoint" + std::to_string(i)); ++i) {
    world.body->transform().SetPosition(marker->transform().position() - Vec3(0.0f, 1.0f, 0.0f));
    world.Seconds(1.0);
  }
  world.Seconds(3.0);
  ASSERT_TRUE(world.At("/Canvas/LevelComplete")->activeInHierarchy());
  const int paid = SaveData::Instance->Coins - balance;
  EXPECT_GT(paid, 0);
  EXPECT_EQ(world.At("/Canvas/LevelRewardPnl/LevelCoins")->GetComponent<Text>()->text(), std::to_string(paid));
  EXPECT_EQ(world.At("/Canvas/LevelRewardPnl/CoinBalance")->GetComponent<Text>()->text(),
            "Coins: " + std::to_string(balance + paid));
  EXPECT_EQ(world.At("/Canvas/TotalCoins")->GetComponent<Text>()->text(), shown) << "set once, when the level starts";
}

// A hit glows on the edge of the screen toward the robot that fired it, and goes; a player low on
// health sees a beating red frame and hears the alarm once as the health falls that low.
TEST(Combat, AHitGlowsOnTheSideItCameFromAndLowHealthWarns) {
  const struct {
    float side;  // where the player stands from the robot, along x; the view looks along +z
    const char* glows;
    const char* dark;
  } cases[] = {{8.0f, "HitLeft", "HitRight"}, {-8.0f, "HitRight", "HitLeft"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glows);
    Fight world(13);
    auto* patrol = world.engine().FindObjectOfType<RobotMovementController>();
    ASSERT_TRUE(patrol);
    const std::string edges = "/Canvas/HurtFeedback/";
    world.Place(*world.body, patrol->transform().position() + Vec3(c.side, 0.0f, 0.0f), 0.0f);
    const float full = world.Health();
    for (int frame = 0; frame < 400 && world.Health() >= full; ++frame) world.Frame();
    ASSERT_LT(world.Health(), full) << "the robot beside the player hits it";
    EXPECT_TRUE(world.At(edges + c.glows)->activeInHierarchy());
    EXPECT_FALSE(world.At(edges + c.dark)->activeInHierarchy());
    EXPECT_FALSE(world.At(edges + "LowHealth")->activeInHierarchy());
    world.Place(*world.body, patrol->transform().position() + Vec3(0.0f, 0.0f, 300.0f), 0.0f);  // out of its reach
    world.Seconds(1.0);
    EXPECT_FALSE(world.At(edges + c.glows)->activeInHierarchy()) << "the glow goes";

    world.body->SendMessage("DamageGot", Arg(world.Health() - 10.0f));
    world.Frames(2);
    EXPECT_TRUE(world.At(edges + "LowHealth")->activeInHierarchy());
    int alarms = 0;
    for (const PlayedSound& sound : world.engine().System<AudioSystem>().silentBackend()->played())
      alarms += sound.clip == "LowHealthAlarm";
    EXPECT_EQ(alarms, 1);
  }
}

}  // namespace
