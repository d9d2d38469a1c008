/*
 * Tests what a hit does to an object: its hit points, health bar, death and wreck, the player's
 * health slider, and the ray that deals damage. Target builds an enemy in a fresh world. Its Hit
 * queues damage with the Hitter, which sends it as an ApplyDamage message in the frame that Hit
 * then runs, so results can be checked as soon as Hit returns. The objective count lives in the
 * GameManager singleton, so the Target constructor sets it to 3 each time.
 */
#include "game/gameplay/game_manager.h"
#include "game/world/enemies.h"
#include "game/world/targets.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

// Delivers hits inside a frame, as the game's projectiles and rays do.
class Hitter : public Component {
  RG_COMPONENT(Hitter, Component)
 public:
  // A target may be gone before its hit is delivered, so each Ref is resolved here and an empty
  // one skipped. Clearing the list afterwards makes each hit land once.
  void Update() override {
    for (const auto& [target, damage] : pending)
      if (GameObject* t = target.Get()) t->SendMessage("ApplyDamage", Arg(damage), SendMessageOptions::DontRequireReceiver);
    pending.clear();
  }
  std::vector<std::pair<Ref<GameObject>, int>> pending;
};
RG_REGISTER(Hitter)

// A shot that is gone once it strikes, as the game's projectiles are.
class Spent : public Component {
  RG_COMPONENT(Spent, Component)
 public:
  void OnCollisionEnter(const Collision&) override { engine().Destroy(&gameObject()); }
};
RG_REGISTER(Spent)

namespace {

// An enemy robot with its health bar, a death clip, a capsule and an agent; hits come inside
// frames, as the game's messages do.
struct Target : TestWorld {
  explicit Target(bool robot = true) {
    GameManager::Instance().Objectives = 3;
    Engine& e = engine();
    enemy = e.CreateObject("Enemy");
    bar = e.CreateObject("HealthBar", &enemy->transform())->AddComponent<Image>();
    capsule = enemy->AddComponent<CapsuleCollider>();
    enemy->AddComponent<NavMeshAgent>();
    auto* animation = enemy->AddComponent<Animation>();
    auto death = std::make_shared<AnimationClip>();
    death->name = "Death";
    death->length = 5.0f;
    death->loop = false;
    animation->clips = {death};
    mover = enemy->AddComponent<RobotMovementController>();
    target = enemy->AddComponent<CollisionController>();
    target->HealthBar = bar;
    target->IsRobot = robot;
    wreck = e.CreateObject("Wreck");
    // Inactive because it is the template that a death copies; Wrecks counts active objects and so
    // starts at 0.
    wreck->SetActive(false);
    target->Effect = wreck;
    target->TimeToDestroy = 10.0f;  // the wreck stays to be looked at
    hitter = e.CreateObject("Hitter")->AddComponent<Hitter>();
    Frame();
  }
  void Hit(int damage) {
    hitter->pending.emplace_back(enemy, damage);
    Frame();
  }
  // Copies keep the template's name, so an active object called Wreck is a copy. The condition
  // yields 0 or 1, which is added to the count.
  int Wrecks() {
    int n = 0;
    engine().ForEachObject([&](const GameObject& o) { n += o.name() == "Wreck" && o.activeSelf(); });
    return n;
  }
  GameObject* enemy;
  Image* bar;
  CapsuleCollider* capsule;
  RobotMovementController* mover;
  CollisionController* target;
  GameObject* wreck;
  Hitter* hitter;
};

TEST(CollisionController, TenHitsOfTenKillOnceAndCountOneObjective) {
  Target world;
  // Hit points start at 100: nine hits of 10 leave 10, so the bar stands at 10/100 = 0.1 with the
  // objectives still at 3. The tenth hit reaches 0 and takes one objective.
  for (int i = 0; i < 9; ++i) world.Hit(10);
  EXPECT_EQ(world.target->HP, 10);
  EXPECT_FLOAT_EQ(world.bar->fillAmount(), 0.1f);
  EXPECT_EQ(GameManager::Instance().Objectives, 3);
  world.Hit(10);
  EXPECT_EQ(world.target->HP, 0);
  EXPECT_EQ(GameManager::Instance().Objectives, 2);
  world.Hit(10);  // the wreck takes no more
  EXPECT_EQ(world.target->HP, 0);
  EXPECT_EQ(GameManager::Instance().Objectives, 2);

  EXPECT_TRUE(world.mover->Dead);
  EXPECT_FALSE(world.mover->enabled());
  EXPECT_TRUE(world.enemy->GetComponent<Animation>()->IsPlaying("Death"));
  EXPECT_FALSE(world.capsule->enabled()) << "shots pass through the wreck";
  EXPECT_FALSE(world.bar->gameObject().activeSelf());
  EXPECT_FALSE(world.target->enabled());
  EXPECT_FALSE(world.enemy->GetComponent<NavMeshAgent>()->enabled());
}

TEST(CollisionController, AHitMachineGlowsBrieflyOverAllItsShapes) {
  Target world;
  auto* hull = world.enemy->AddComponent<ShapeRenderer>();
  auto* arm = world.engine().CreateObject("Arm", &world.enemy->transform())->AddComponent<ShapeRenderer>();
  // Not a child of the enemy, so it shows that the glow stays within the hit object's own
  // hierarchy.
  auto* bystander = world.engine().CreateObject("Bystander")->AddComponent<ShapeRenderer>();
  const auto now = [&] { return world.engine().time().time; };
  EXPECT_EQ(hull->FlashAt(now()), 0.0f);
  world.Hit(10);
  EXPECT_GT(hull->FlashAt(now()), 0.5f);
  EXPECT_GT(arm->FlashAt(now()), 0.5f);
  EXPECT_EQ(bystander->FlashAt(now()), 0.0f);
  world.Seconds(0.5);
  EXPECT_EQ(hull->FlashAt(now()), 0.0f) << "the glow is short";
  EXPECT_EQ(arm->FlashAt(now()), 0.0f);
}

TEST(CollisionController, TheBarStaysWithinEmptyAndFull) {
  Target world;
  // Negative damage heals past full: 100 + 50 = 150, while the bar stops at 1. The next hit gives
  // 150 - 400 = -250 with the bar at 0, so the limits hold for the bar and not for HP.
  world.Hit(-50);
  EXPECT_EQ(world.target->HP, 150);
  EXPECT_FLOAT_EQ(world.bar->fillAmount(), 1.0f);
  world.Hit(400);
  EXPECT_EQ(world.target->HP, -250);
  EXPECT_FLOAT_EQ(world.bar->fillAmount(), 0.0f);
}

TEST(CollisionController, ATargetThatIsNotARobotKeepsItsColliderAndPlaysNothing) {
  Target world(false);
  world.Hit(100);
  EXPECT_TRUE(world.capsule->enabled());
  EXPECT_FALSE(world.enemy->GetComponent<Animation>()->isPlaying());
  EXPECT_FALSE(world.mover->Dead);
}

TEST(CollisionController, TheEffectComesAfterItsDelayUnlessTheWreckIsGoneFirst) {
  const struct {
    float toEffect, toDestroy;
    // In the first case the effect is due at 0.5 s and the enemy goes at 2 s, so one wreck
    // appears. In the second the enemy goes at 2 s, before the effect due at 3 s, so none does.
    int wrecks;
  } cases[] = {{0.5f, 2.0f, 1}, {3.0f, 2.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toEffect);
    Target world;
    world.target->TimeToEffect = c.toEffect;
    world.target->TimeToDestroy = c.toDestroy;
    // Once the enemy is destroyed its raw pointer is stale, while this Ref turns false.
    const Ref<GameObject> alive = world.enemy;
    world.Hit(100);
    world.Seconds(c.toEffect - 0.1);
    EXPECT_EQ(world.Wrecks(), 0);
    world.Seconds(4.0);
    EXPECT_EQ(world.Wrecks(), c.wrecks);
    EXPECT_FALSE(alive);
  }
}

TEST(DamageController, EachBeamThatStrikesTakesTenOffTheSlider) {
  TestWorld world;
  Engine& e = world.engine();
  Physics::SetGravity(Vec3(0.0f));
  GameObject* health = e.CreateObject("Health");
  health->SetTag("Slider");
  auto* slider = health->AddComponent<Slider>();
  slider->SetValue(100.0f);
  slider->maxValue = 100.0f;
  slider->SetValue(100.0f);
  GameObject* player = e.CreateObject("Player");
  player->AddComponent<BoxCollider>()->SetSize(Vec3(2.0f));
  player->AddComponent<DamageController>();
  auto shoot = [&](const char* tag) {
    GameObject* shot = e.CreateObject("Shot");
    shot->SetTag(tag);
    // The box's near face is at z = -1 and the ball's radius is 0.2, so the shot travels 1.8 m,
    // which takes 0.09 s at 20 m/s, well within the half second run below.
    shot->transform().SetPosition({0.0f, 0.0f, -3.0f});
    shot->AddComponent<SphereCollider>()->SetRadius(0.2f);
    shot->AddComponent<Rigidbody>()->SetVelocity({0.0f, 0.0f, 20.0f});
    shot->AddComponent<Spent>();
    world.Seconds(0.5);
  };
  shoot("Beam");
  EXPECT_FLOAT_EQ(slider->value(), 90.0f);
  shoot("Untagged");
  EXPECT_FLOAT_EQ(slider->value(), 90.0f);
  shoot("Beam");
  EXPECT_FLOAT_EQ(slider->value(), 80.0f);
}

// One ray per shot: it damages what it meets, puts its impact and beam there, and goes.
TEST(RayShoot, HitsWhatItPointsAtOrShowsItsBeamToFullRange) {
  for (const bool onTarget : {true, false}) {
    SCOPED_TRACE(onTarget);
    Target world(false);
    world.target->HP = 100;
    world.enemy->transform().SetPosition({0.0f, 0.0f, 20.0f});
    // Reaches from z = 19 to z = 21, so a ray from the origin ends at 19.
    world.enemy->AddComponent<BoxCollider>()->SetSize({2.0f, 2.0f, 2.0f});
    world.enemy->SetTag("Enemy");
    GameObject* impact = world.engine().CreateObject("Impact");
    impact->SetActive(false);
    // A tag the ray does not use, so finding the ray's own tags on the impact proves that they
    // were handed on.
    impact->AddComponent<DamageBase>()->TargetTag = {"Nobody"};
    GameObject* shot = world.engine().CreateObject("Shot");
    // Inactive while its fields are set, so that the ray fires with its range, tags and effects in
    // place.
    shot->SetActive(false);
    shot->transform().SetPosition({0.0f, 0.0f, 0.0f});
    // A yaw of 90 degrees turns the forward axis from +z to +x, so the ray that misses ends at
    // (50, 0, 0), its full Range.
    shot->transform().SetRotation(Euler(0.0f, onTarget ? 0.0f : 90.0f, 0.0f));
    auto* ray = shot->AddComponent<RayShoot>();
    ray->DamageBase::Damage = 35;
    ray->TargetTag = {"Enemy", "Boss"};
    ray->Range = 50;
    ray->Explosion = impact;
    ray->Trail = shot->AddComponent<LineRenderer>();
    const Ref<GameObject> alive = shot;
    shot->SetActive(true);
    world.Frame();
    EXPECT_EQ(world.target->HP, onTarget ? 65 : 100);
    const Vec3 end = onTarget ? Vec3(0.0f, 0.0f, 19.0f) : Vec3(50.0f, 0.0f, 0.0f);
    EXPECT_NEAR(glm::distance(ray->AimPoint, end), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(ray->Trail->GetPosition(1), end), 0.0f, 1e-3f);
    EXPECT_EQ(ray->Trail->GetPosition(0), Vec3(0.0f));
    const GameObject* shown = nullptr;
    world.engine().ForEachObject([&](const GameObject& o) {
      if (o.name() == "Impact" && o.activeSelf()) shown = &o;
    });
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(glm::distance(shown->transform().position(), end), 0.0f, 1e-3f);
    EXPECT_EQ(shown->GetComponent<DamageBase>()->TargetTag, (std::vector<std::string>{"Enemy", "Boss"}));
    world.Seconds(1.1);
    EXPECT_FALSE(alive) << "gone after its life time";
  }
}

}  // namespace
