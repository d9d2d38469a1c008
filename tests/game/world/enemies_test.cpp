/*
 * Drives the enemy behaviours through simulated time and checks what they leave behind: waypoint
 * index, stop flag, playing clip, agent state and fired bullets. Range supplies the ground, the
 * route, the player and a fully equipped enemy. A test places these, steps the world by seconds or
 * frames so that the components run, and then reads the enemy's public fields. Each test, and each
 * case in a table, builds its own world, so no position or shot carries over to the next.
 */
#include "game/world/enemies.h"
#include "game/world/weapons.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

namespace {

// Open ground 100 x 100, a route of waypoints and, when asked, a player.
struct Range : TestWorld {
  // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height at which the
  // tests place enemies, players and waypoints.
  Range() {
    GameObject* ground = engine().CreateObject("Ground");
    ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<BoxCollider>()->SetSize({100.0f, 1.0f, 100.0f});
  }
  // The order of the points is the order of the route, so wayPointIndex 0 means the first point in
  // the list. An empty list gives an empty route.
  std::vector<Ref<GameObject>> Route(std::initializer_list<Vec3> points) {
    std::vector<Ref<GameObject>> route;
    for (const Vec3& p : points) {
      GameObject* point = engine().CreateObject("Waypoint");
      point->transform().SetPosition(p);
      route.emplace_back(point);
    }
    return route;
  }
  GameObject* Player(Vec3 at) {
    GameObject* player = engine().CreateObject("Player");
    player->SetTag("Player");
    player->transform().SetPosition(at);
    return player;
  }
  // An enemy with an agent, its behaviour T, clips and a gun on a child turret.
  template <class T>
  T* Enemy(Vec3 at, std::vector<Ref<GameObject>> route, float stop) {
    // The whole enemy is assembled here before the caller steps the world, so route and radius are
    // set by the time the first frame runs. The behaviour goes on last, after the agent, the clips
    // and the gun.
    GameObject* enemy = engine().CreateObject("Enemy");
    enemy->transform().SetPosition(at);
    enemy->AddComponent<NavMeshAgent>()->speed = 5.0f;
    auto* animation = enemy->AddComponent<Animation>();
    // The clips carry nothing but a name, which is enough because the tests ask only which clip is
    // playing.
    for (const char* name : {"Walk", "Idle", "Shoot"}) {
      auto clip = std::make_shared<AnimationClip>();
      clip->name = name;
      animation->clips.push_back(clip);
    }
    GameObject* turret = engine().CreateObject("Turret", &enemy->transform());
    GameObject* barrel = engine().CreateObject("Barrel", &turret->transform());
    bullet = engine().CreateObject("Bullet");
    // The template stays inactive for the whole test. Shots() counts active objects named
    // "Bullet", so it sees the fired ones and not this one.
    bullet->SetActive(false);
    auto* launcher = barrel->AddComponent<WeaponLauncher>();
    launcher->Missile = bullet;
    launcher->InfinityAmmo = true;
    turret->AddComponent<WeaponController>();
    T* behaviour = enemy->AddComponent<T>();
    behaviour->wayPoints = std::move(route);
    behaviour->Stop = stop;
    return behaviour;
  }
  // Counts the bullets that exist at this moment, not all that were ever fired, so the tests
  // compare it only with zero.
  int Shots() {
    int n = 0;
    engine().ForEachObject([&](const GameObject& o) { n += o.name() == "Bullet" && o.activeSelf(); });
    return n;
  }
  GameObject* bullet = nullptr;
};

// The object must have an Animation, as the pointer is used unchecked; Enemy() adds one.
bool Playing(const Component& enemy, const char* clip) { return enemy.GetComponent<Animation>()->IsPlaying(clip); }

TEST(RobotEnemy, WalksItsRouteRestsAtTheEndThenStartsAgain) {
  Range world;
  // A player has to exist even in a test about walking, because without one the robot does not
  // follow its route at all.
  world.Player({45.0f, 0.0f, 45.0f});  // far away
  auto* robot = world.Enemy<RobotMovementController>({0.0f, 0.0f, 0.0f},
                                                     world.Route({{0, 0, 10}, {10, 0, 10}, {10, 0, 0}}), 1.0f);
  world.Seconds(1.0);
  EXPECT_TRUE(Playing(*robot, "Walk"));
  // Seven seconds in total at 5 m/s allow up to 35 m, enough for the three legs of 10 m. The index
  // is then already back at 0 although the robot still rests at the last waypoint.
  world.Seconds(6.0);  // about 30 m of route at 5 m/s, less the arrival radius
  EXPECT_EQ(robot->wayPointIndex, 0);
  EXPECT_TRUE(robot->RoboStop);
  EXPECT_TRUE(Playing(*robot, "Idle"));
  // The rest is bracketed from both sides: 16 s after the start the robot still stands, and at
  // 17.5 s it walks again.
  world.Seconds(9.0);
  EXPECT_TRUE(robot->RoboStop);
  EXPECT_TRUE(Playing(*robot, "Idle"));
  EXPECT_LT(glm::distance(robot->transform().position(), Vec3(10, 0, 0)), 1.0f) << "resting at the last waypoint";
  world.Seconds(1.5);
  EXPECT_FALSE(robot->RoboStop);
  EXPECT_TRUE(Playing(*robot, "Walk"));
  // From (10, 0, 0) to (0, 0, 10) is about 14.1 m, and 3 s at full speed cover 15 m.
  world.Seconds(3.0);
  EXPECT_LT(glm::distance(robot->transform().position(), Vec3(0, 0, 10)), 3.0f) << "back to the first waypoint";
}

TEST(RobotEnemy, AttacksOnlyWithinItsRangeFacingThePlayer) {
  const struct {
    float playerDistance;
    bool attacks;
  } cases[] = {{50.0f, false}, {49.0f, true}};  // the range is 50, and strict
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playerDistance);
    Range world;
    // The single waypoint lies 80 m ahead, so the robot cannot arrive during the test and only the
    // player's distance decides whether it attacks.
    auto* robot = world.Enemy<RobotMovementController>({0.0f, 0.0f, -40.0f}, world.Route({{0, 0, 40}}), 1.0f);
    GameObject* player = world.Player({c.playerDistance, 0.0f, -40.0f});
    world.Seconds(0.5);
    // The player keeps the distance while the robot walks.
    for (int i = 0; i < 20; ++i) {
      // Moving the player along before each frame keeps the sideways gap at 50 or 49. Without this
      // the robot's own walking along z would change the distance being tested.
      player->transform().SetPosition(robot->transform().position() + Vec3(c.playerDistance, 0.0f, 0.0f));
      world.Frame();
    }
    EXPECT_EQ(Playing(*robot, "Shoot"), c.attacks);
    // Attacking switches the agent off, so the robot stands while it shoots; out of range the
    // agent must still be on.
    EXPECT_EQ(robot->GetComponent<NavMeshAgent>()->enabled(), !c.attacks);
    EXPECT_EQ(world.Shots() > 0, c.attacks);
    if (c.attacks) {
      EXPECT_GT(robot->transform().forward().x, 0.99f) << "turned to the player at once";
    }
  }
}

TEST(RobotEnemy, WithoutAPlayerItDoesNothingAndAtAWaypointItDoesNotAttack) {
  Range world;
  // The first waypoint is the robot's own position, so an arrival would move the index to 1 in the
  // first frame. That it stays 0 for a second shows that nothing runs without a player.
  auto* robot = world.Enemy<RobotMovementController>({0.0f, 0.0f, 0.0f}, world.Route({{0, 0, 0}, {0, 0, 20}}), 1.0f);
  world.Seconds(1.0);
  EXPECT_EQ(robot->wayPointIndex, 0) << "no player: no arrival either";
  EXPECT_FALSE(robot->GetComponent<Animation>()->isPlaying());

  world.Player({3.0f, 0.0f, 0.0f});  // in range, but the robot stands on its waypoint
  // One frame is enough for the arrival. It takes precedence over the attack in that frame, even
  // with the player 3 m away.
  world.Frame();
  EXPECT_EQ(robot->wayPointIndex, 1);
  EXPECT_FALSE(Playing(*robot, "Shoot"));
  EXPECT_EQ(world.Shots(), 0);
}

TEST(RobotEnemy, WithNoArrivalRadiusNoWaypointIsEverReached) {
  Range world;
  world.Player({45.0f, 0.0f, 45.0f});
  // The second waypoint makes a false arrival visible as index 1. The first is 8 m away, so 5 s at
  // 5 m/s are ample to get there.
  auto* robot = world.Enemy<RobotMovementController>({0.0f, 0.0f, 0.0f}, world.Route({{0, 0, 8}, {8, 0, 8}}), 0.0f);
  world.Seconds(5.0);
  EXPECT_EQ(robot->wayPointIndex, 0);
  EXPECT_LT(glm::distance(robot->transform().position(), Vec3(0, 0, 8)), 0.3f) << "there, and there it stays";
}

TEST(CarEnemy, StopsAndSwingsItsTurretButNeverItsBody) {
  Range world;
  auto* car = world.Enemy<CarMovementController>({0.0f, 0.0f, 0.0f}, world.Route({{0, 0, 40}}), 1.0f);
  // The wheel is a child of the car, so its local rotation shows its own spin without any turning
  // of the car.
  GameObject* wheel = world.engine().CreateObject("Wheel", &car->transform());
  wheel->AddComponent<Wheels>()->Speed = 90.0f;
  GameObject* player = world.Player({45.0f, 0.0f, 45.0f});
  world.Seconds(1.0);
  EXPECT_FALSE(car->StopCar);
  const Quat spinning = wheel->transform().localRotation();
  world.Frame();
  EXPECT_NE(wheel->transform().localRotation(), spinning) << "wheels turn while it drives";

  player->transform().SetPosition(car->transform().position() + Vec3(20.0f, 0.0f, 0.0f));
  // Taken before the car notices the player. The later comparison is exact, so even a slight turn
  // of the body towards the player would fail the test.
  const Quat body = car->transform().rotation();
  world.Seconds(3.0);
  EXPECT_TRUE(car->StopCar);
  EXPECT_GT(world.Shots(), 0);
  EXPECT_EQ(car->transform().rotation(), body);
  // The turret swings over time, hence the 3 s wait. A forward x above 0.9 means it is within
  // about 26 degrees of the player's direction.
  const Vec3 aim = car->gameObject().GetComponentInChildren<WeaponController>()->transform().forward();
  EXPECT_GT(aim.x, 0.9f) << "the turret points at the player";
  const Quat still = wheel->transform().localRotation();
  world.Frame();
  EXPECT_EQ(wheel->transform().localRotation(), still);
}

TEST(CarEnemy, AtTheEndOfItsRouteItIsSentBackToTheStartAtOnce) {
  Range world;
  world.Player({45.0f, 0.0f, 45.0f});
  auto* car = world.Enemy<CarMovementController>({0.0f, 0.0f, 0.0f}, world.Route({{0, 0, 10}, {10, 0, 10}}), 1.0f);
  int sawLast = 0;
  // The index starts at 0, so a 0 counts as the return only after a 1 has been seen. The limit of
  // 400 frames ends the loop if the car never gets round.
  for (int frame = 0; frame < 400 && !(sawLast && car->wayPointIndex == 0); ++frame) {
    world.Frame();
    sawLast += car->wayPointIndex == 1;
  }
  ASSERT_GT(sawLast, 0);
  EXPECT_EQ(car->wayPointIndex, 0);
  const NavMeshAgent* agent = car->GetComponent<NavMeshAgent>();
  // Stopped dead, then starting again from nothing: one frame's acceleration at most.
  EXPECT_LE(glm::length(agent->velocity()), agent->acceleration * 0.02f + 1e-4f);
  // The agent must already be heading for the first waypoint, (0, 0, 10); the one just reached
  // differs from it in x.
  EXPECT_NEAR(agent->destination().z, 10.0f, 1e-3f);
  EXPECT_NEAR(agent->destination().x, 0.0f, 1e-3f);
}

TEST(Follower, RunsItsRouteAndChasesThePlayerWhileNear) {
  Range world;
  GameObject* player = world.Player({30.0f, 0.0f, 30.0f});
  GameObject* follower = world.engine().CreateObject("Follower");
  follower->AddComponent<NavMeshAgent>()->speed = 4.0f;
  auto* chase = follower->AddComponent<MovetoWayPoint>();
  chase->wayPoints = world.Route({{0, 0, 10}, {-10, 0, 10}});
  chase->Stop = 1.0f;
  chase->AttackRange = 10.0f;
  chase->PlayerTransform = {&player->transform()};
  world.Seconds(1.0);
  EXPECT_NEAR(follower->GetComponent<NavMeshAgent>()->destination().z, 10.0f, 1e-3f);
  // After 1 s at 4 m/s the follower is at most 4 m along z, so the player is about 6.4 m away or
  // less than that plus its start, well inside the range of 10. The waypoint has x = 0, so a
  // destination x of 5 can only come from the player.
  player->transform().SetPosition({5.0f, 0.0f, 0.0f});
  world.Frame();
  EXPECT_NEAR(follower->GetComponent<NavMeshAgent>()->destination().x, 5.0f, 1e-3f) << "chasing";
}

TEST(Enemies, ARouteWithAGapIsReportedOnceAndTheEnemyStands) {
  Range world;
  world.Player({3.0f, 0.0f, 0.0f});
  // The route is empty, so already waypoint 0 is absent. Five frames with a single log entry show
  // that the message is not repeated, and the nearby player draws no fire.
  auto* robot = world.Enemy<RobotMovementController>({0.0f, 0.0f, 0.0f}, {}, 1.0f);
  world.Frames(5);
  EXPECT_EQ(world.log().Count("has no waypoint 0 on its route of 0"), 1);
  EXPECT_EQ(world.Shots(), 0);
  EXPECT_EQ(robot->transform().position(), Vec3(0.0f));
}

TEST(Waypoint, ItsMeshIsHiddenInPlay) {
  TestWorld world;
  GameObject* point = world.engine().CreateObject("Waypoint");
  auto* mesh = point->AddComponent<ShapeRenderer>();
  point->AddComponent<Waypoint>();
  world.Frame();
  EXPECT_FALSE(mesh->enabled());
  world.engine().CreateObject("Bare")->AddComponent<Waypoint>();  // nothing to hide is fine
  world.Frame();
}

}  // namespace
