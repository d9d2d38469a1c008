/*
 * Tests the path of a shot from trigger to damage: controllers fire launchers, launchers copy a
 * missile template, and the copies fly, strike, burst and leave effects. Armoury holds an inactive
 * bullet template that its turrets share, so a change to the template reaches the shots fired
 * after it. Hurt, on a target, records the messages that arrive, and active objects are counted by
 * name to tell copies from templates. Further tests cover lock-on and aiming, hit points, chained
 * links, a fading light, and the pool from which spawned objects are taken and to which they
 * return.
 */
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/movers.h"
#include "game/world/spawn.h"
#include "game/world/targets.h"
#include "game/world/weapons.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

using namespace rg;
using testing_support::TestWorld;

// Counts the damage messages an object receives.
class Hurt : public Component {
  RG_COMPONENT(Hurt, Component)
 public:
  // Direct hits and explosions are told apart by message: a bullet's strike is read from got, an
  // explosion from both got and applied. gotCount also shows a hit whose amount is of no interest.
  void DamageGot(int amount) { got += amount, ++gotCount; }
  void ApplyDamage(int amount) { applied += amount; }
  void OnDead() { ++deaths; }
  int got = 0, gotCount = 0, applied = 0, deaths = 0;
};
// The handlers are registered by name because damage arrives as a message that carries the
// method's name, not as a direct call.
RG_REGISTER(Hurt, RG_METHOD(DamageGot), RG_METHOD(ApplyDamage), RG_METHOD(OnDead))

namespace {

// Nothing fires within the first interval (0.1 s) of the game, so each test lets 0.2 s pass first.
struct Armoury : TestWorld {
  Armoury() {
    Physics::SetGravity(Vec3(0.0f));
    Engine& e = engine();
    // A bullet template: a small ball that keeps flying straight and hurts what it strikes.
    bullet = e.CreateObject("Bullet");
    // Templates stay inactive, so they neither fly nor strike, and Flying does not count them.
    bullet->SetActive(false);
    bullet->AddComponent<SphereCollider>()->SetRadius(0.1f);
    bullet->AddComponent<Rigidbody>()->SetMass(0.1f);
    damage = bullet->AddComponent<Damage>();
    bullet->AddComponent<MoverBullet>()->Speed = 50.0f;
    effect = e.CreateObject("Spark");
    effect->SetActive(false);
  }
  // A gun on a turret: launchers on the turret object and its children.
  WeaponController* Turret(int launchers, Vec3 at = Vec3(0.0f)) {
    GameObject* turret = engine().CreateObject("Turret");
    turret->transform().SetPosition(at);
    for (int i = 0; i < launchers; ++i) {
      GameObject* barrel = engine().CreateObject("Barrel" + std::to_string(i), &turret->transform());
      // Barrels stand half a metre apart along x, 1 m above the turret's origin, and face +z. This
      // is why targets are placed at y = 1 with a positive z.
      barrel->transform().SetLocalPosition({static_cast<float>(i) * 0.5f, 1.0f, 0.0f});
      barrel->AddComponent<WeaponLauncher>()->Missile = bullet;
    }
    // Added last, since the controller gathers the launchers beneath it as it is added: some tests
    // read WeaponLists right after this call, before a frame has run.
    return turret->AddComponent<WeaponController>();
  }
  // The box is 1 m deep and centred on the given point, so a shot along +z meets it half a metre
  // earlier: a target at z = 10 is struck at 9.5.
  GameObject* Target(const char* tag, Vec3 at) {
    GameObject* target = engine().CreateObject(std::string("Target") + tag);
    target->SetTag(tag);
    target->transform().SetPosition(at);
    target->AddComponent<BoxCollider>()->SetSize({4.0f, 4.0f, 1.0f});
    target->AddComponent<Hurt>();
    return target;
  }
  int Flying() {
    int n = 0;
    engine().ForEachObject([&](const GameObject& o) { n += o.name() == "Bullet" && o.activeSelf(); });
    return n;
  }

  GameObject* bullet;
  Damage* damage;
  GameObject* effect;
};

TEST(Weapons, AControllerFiresAllItsLaunchersAndHeldDownFiresAtMostEveryTwoIntervals) {
  Armoury world;
  WeaponController* gun = world.Turret(2);
  world.Seconds(0.2);  // nothing fires within the first interval of the game
  ASSERT_EQ(gun->WeaponLists.size(), 2u);
  // Enough rounds that no reload interrupts the count, and a round number from which the shots
  // fired can be subtracted.
  for (const auto& launcher : gun->WeaponLists) launcher->Ammo = 1000;

  gun->LaunchWeapon();
  EXPECT_EQ(world.Flying(), 2) << "both launchers, one shot each";
  // Held for a second: a shot at most every 0.2 s per launcher (FireRate 0.1).
  for (int frame = 0; frame < 50; ++frame) {
    world.Frame();
    gun->LaunchWeapon();
  }
  // Includes the shot fired before the loop. The 50 frames of 0.02 s make one second; with shots
  // 0.22 s apart, four more follow at 0.22, 0.44, 0.66 and 0.88 s, five in all, inside the bounds
  // of 4 and 6.
  const int shots = 1000 - gun->WeaponLists[0]->Ammo;
  EXPECT_GE(shots, 4);
  EXPECT_LE(shots, 6);
  EXPECT_EQ(gun->WeaponLists[1]->Ammo, gun->WeaponLists[0]->Ammo);
}

TEST(Weapons, TenShotsThenAReloadThenFiringAgainUnlessAmmunitionIsEndless) {
  for (const bool endless : {false, true}) {
    SCOPED_TRACE(endless);
    Armoury world;
    WeaponController* gun = world.Turret(1);
    world.Frame();
    WeaponLauncher* launcher = gun->WeaponLists[0].Get();
    launcher->InfinityAmmo = endless;
    int fired = 0;
    float firstAfterTen = -1.0f;
    for (int frame = 0; frame < 250; ++frame) {  // five seconds of holding the trigger
      // nextFireTime moves when the launcher fires, so a changed value after the call marks a
      // shot. The && below counts just those calls, and the time is noted at the eleventh.
      const float lastShot = launcher->nextFireTime;
      gun->LaunchWeapon();
      if (launcher->nextFireTime != lastShot && ++fired == 11) firstAfterTen = Time::time();
      EXPECT_FALSE(endless && launcher->Reloading);
      world.Frame();
    }
    if (!endless) {
      // Ten shots 0.22 s apart, then a reload of one second before the eleventh.
      EXPECT_GT(firstAfterTen, 9 * 0.2f + 1.0f);
      EXPECT_LT(firstAfterTen, 9 * 0.24f + 1.3f);
    }
    // Holds for both cases: endless fire gives about 22 shots in five seconds, and one reload of a
    // second costs four or five of them.
    EXPECT_GT(fired, 15);
  }
}

TEST(Weapons, AProjectileHurtsWhatItStrikesButNeverItsOwner) {
  Armoury world;
  WeaponController* gun = world.Turret(1);
  GameObject* turret = &gun->gameObject();
  turret->AddComponent<BoxCollider>()->SetSize({3.0f, 3.0f, 3.0f});  // the barrel sits inside it
  turret->AddComponent<Hurt>();
  GameObject* target = world.Target("Enemy", {0.0f, 1.0f, 10.0f});
  world.effect->SetActive(false);
  world.damage->Effect = world.effect;
  world.Seconds(0.2);
  // The launcher's start writes its DamageToMyPlayer into the template, so both values are set
  // after that start. The base class is named because plain Damage, looked up in class Damage,
  // means the class itself.
  gun->WeaponLists[0]->DamageToMyPlayer = 7;
  world.damage->DamageBase::Damage = 7;
  gun->LaunchWeapon();
  world.Seconds(1.0);
  EXPECT_EQ(target->GetComponent<Hurt>()->got, 7);
  // The bullet starts inside the turret's collider, so a count of 0 shows that the owner is passed
  // over and not merely out of the way.
  EXPECT_EQ(turret->GetComponent<Hurt>()->gotCount, 0);
  EXPECT_EQ(world.Flying(), 0) << "gone on contact";
  int sparks = 0;
  world.engine().ForEachObject([&](const GameObject& o) { sparks += o.name() == "Spark" && o.activeSelf(); });
  EXPECT_EQ(sparks, 1);
}

// An enemy's root is its level: its shots pass only through the enemy itself, and a building
// of that level between it and the player stops them.
TEST(Weapons, AnEnemysShotsAreStoppedByItsLevelsBuildings) {
  for (const bool building : {true, false}) {
    SCOPED_TRACE(building);
    Armoury world;
    GameObject* level = world.engine().CreateObject("Level1");
    GameObject* enemy = world.engine().CreateObject("Robot", &level->transform());
    enemy->SetTag("Enemy");
    enemy->AddComponent<BoxCollider>()->SetSize({3.0f, 3.0f, 3.0f});  // the barrel sits inside it
    enemy->AddComponent<Hurt>();
    GameObject* barrel = world.engine().CreateObject("Barrel", &enemy->transform());
    barrel->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto* launcher = barrel->AddComponent<WeaponLauncher>();
    launcher->Missile = world.bullet;
    // Names the enemy itself as the owner. Were the whole level the owner, its building would be
    // exempt too and would let the shots through.
    launcher->Owner = enemy;
    enemy->AddComponent<WeaponController>()->TargetTag = {"Player"};
    if (building) {
      GameObject* wall = world.engine().CreateObject("Building", &level->transform());
      // Fills z = 4 to 6 and y = -1 to 5: clear of the enemy's own box, which ends at z = 1.5, and
      // across the line of fire at y = 1 to the player at z = 10.
      wall->transform().SetPosition({0.0f, 2.0f, 5.0f});
      wall->AddComponent<BoxCollider>()->SetSize({10.0f, 6.0f, 2.0f});
    }
    GameObject* player = world.Target("Player", {0.0f, 1.0f, 10.0f});
    world.Seconds(0.2);
    launcher->Ammo = 1000;
    for (int frame = 0; frame < 60; ++frame) {
      enemy->GetComponent<WeaponController>()->LaunchWeapon();
      world.Frame();
    }
    // Gives the last shots of the 1.2 s burst time to arrive before the hits are read.
    world.Seconds(1.0);
    // The run without a building is the control: there the player must be hit, which proves that
    // the wall, and not a bad aim, stops the shots in the other run.
    EXPECT_EQ(player->GetComponent<Hurt>()->gotCount > 0, !building);
    EXPECT_EQ(enemy->GetComponent<Hurt>()->gotCount, 0) << "never its own shots";
  }
}

// A rocket fired through a shot that hangs in its way bursts on the target behind it once both are
// projectiles; as plain bodies the rocket would burst on the shot, short of the target.
TEST(Weapons, ProjectilesFlyThroughOneAnother) {
  for (const bool projectiles : {true, false}) {
    SCOPED_TRACE(projectiles);
    Armoury world;
    GameObject* rocket = world.engine().CreateObject("Rocket");
    rocket->SetActive(false);
    rocket->SetTag("Player");  // a shot of another side: one of its own side it would let be
    rocket->AddComponent<SphereCollider>()->SetRadius(0.2f);
    rocket->AddComponent<Rigidbody>()->SetMass(1.0f);
    auto* warhead = rocket->AddComponent<Damage>();
    warhead->Explosive = true;
    // A burst at the hanging shot, near z = 10, is more than 9 m from the target's face at 19.5,
    // far beyond this radius. So the target is hurt just when the rocket gets through.
    warhead->ExplosionRadius = 2.0f;
    rocket->AddComponent<MoverBullet>()->Speed = 20.0f;
    world.bullet->GetComponent<MoverBullet>()->Speed = 0.0f;  // hangs where it is placed
    if (projectiles) {
      // Applied to the templates before spawning, so that both copies are projectiles from the
      // start.
      world::MakeProjectile(*rocket);
      world::MakeProjectile(*world.bullet);
    }
    GameObject* target = world.Target("Enemy", {0.0f, 1.0f, 20.0f});
    world::Spawn(*world.bullet, {0.0f, 1.0f, 10.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    world::Spawn(*rocket, {0.0f, 1.0f, 0.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    world.Seconds(2.0);
    EXPECT_EQ(target->GetComponent<Hurt>()->gotCount > 0, projectiles);
    EXPECT_EQ(world.Flying(), projectiles ? 1 : 0) << "the hanging shot stays unless the rocket burst on it";
  }
}

TEST(Weapons, AnExplosionHurtsItsOwnSideUnlessTheirTagIsIgnored) {
  for (const bool ignoreFriends : {false, true}) {
    SCOPED_TRACE(ignoreFriends);
    Armoury world;
    world.damage->Explosive = true;
    world.damage->ExplosionRadius = 5.0f;
    GameObject* enemy = world.Target("Enemy", {0.0f, 1.0f, 10.0f});
    // The box spans x = 1 to 5 and z = 8.5 to 9.5, so the bullet flying along x = 0 passes it and
    // bursts on the enemy's face at z = 9.5. That is about 1 m from the ally, well inside the
    // radius of 5.
    GameObject* friendly = world.Target("Ally", {3.0f, 1.0f, 9.0f});
    // Needed for the last check: the push shows as the velocity of this body.
    friendly->AddComponent<Rigidbody>();
    WeaponController* gun = world.Turret(1);
    world.Seconds(0.2);
    // Set on the launcher before it fires, since the shot takes its list of ignored tags from
    // there.
    if (ignoreFriends) gun->WeaponLists[0]->IgnoreTag = {"Ally"};
    gun->LaunchWeapon();
    world.Seconds(1.0);
    const Hurt* hurt = enemy->GetComponent<Hurt>();
    EXPECT_EQ(hurt->got, 5) << "an explosion gives 5 and 30, no direct hit on top";
    EXPECT_EQ(hurt->applied, 30);
    EXPECT_EQ(friendly->GetComponent<Hurt>()->applied, ignoreFriends ? 0 : 30);
    EXPECT_EQ(glm::length(friendly->GetComponent<Rigidbody>()->velocity()) > 0.1f, !ignoreFriends) << "and pushed";
  }
}

TEST(Weapons, LaunchersSharingATemplateLeaveItWithTheLastOnesDamage) {
  Armoury world;
  WeaponController* first = world.Turret(1);
  // Set before the frame in which the launcher starts, because that start copies it into the
  // shared template. The second launcher starts a frame later and overwrites the 10 with 25.
  first->WeaponLists.front()->DamageToMyPlayer = 10;
  world.Frame();
  WeaponController* second = world.Turret(1, {5.0f, 0.0f, 0.0f});
  second->WeaponLists.front()->DamageToMyPlayer = 25;
  world.Frame();
  EXPECT_EQ(world.damage->DamageBase::Damage, 25);
}

TEST(Weapons, AMissileThatLostItsTargetFliesOnAndBurstsHalfASecondEarly) {
  Armoury world;
  GameObject* missile = world.engine().CreateObject("Missile");
  missile->SetActive(false);
  missile->AddComponent<SphereCollider>()->SetRadius(0.2f);
  missile->AddComponent<Rigidbody>();
  Damage* payload = missile->AddComponent<Damage>();
  payload->Effect = world.effect;
  auto* mover = missile->AddComponent<MoverMissile>();
  mover->Speed = mover->SpeedMax = 1500.0f;  // 30 m/s at 50 steps a second
  mover->Noise = Vec3(1.0f);
  WeaponController* gun = world.Turret(1);
  gun->WeaponLists[0]->Missile = missile;
  // A target behind the launcher: the missile turns away from it and drops it at once.
  GameObject* behind = world.Target("Enemy", {0.0f, 1.0f, -30.0f});
  // Assigned by hand, so no seeker lock is involved and the missile sets out with a target that
  // its first frame must drop.
  gun->WeaponLists[0]->target = behind;
  world.Seconds(0.2);
  gun->LaunchWeapon();
  world.Frame();
  const MoverMissile* flying = nullptr;
  world.engine().ForEachObject([&](GameObject& o) {
    if (o.name() == "Missile" && o.activeSelf()) flying = o.GetComponent<MoverMissile>();
  });
  ASSERT_NE(flying, nullptr);
  // The shot is due to be destroyed, so it is held through a Ref that can be tested afterwards.
  // The const_cast is needed because flying is a pointer to const.
  const Ref<GameObject> shot = const_cast<GameObject*>(&flying->gameObject());
  EXPECT_FALSE(flying->Target) << "pointing away from it";
  // With the frame above, the missile is now 4.32 s old, short of 4.5 s. At 30 m/s it has covered
  // about 130 m, hence the check for more than 100. The 0.3 s run later brings it to 4.62 s, past
  // the burst.
  world.Seconds(4.3);
  ASSERT_TRUE(shot);
  EXPECT_GT(shot->transform().position().z, 100.0f) << "straight on, noise and all";
  EXPECT_NEAR(shot->transform().position().x, 0.0f, 5.0f);
  world.Seconds(0.3);
  EXPECT_FALSE(shot) << "burst at 4.5 s";
}

// A launcher aimed through the screen takes what lies under the pointer, not what lies ahead of
// the launcher itself.
TEST(Weapons, ALauncherAimedThroughTheScreenAimsWhereThePointerIs) {
  Armoury world;
  Engine& engine = world.engine();
  GameObject* view = engine.CreateObject("View");
  view->SetTag("MainCamera");
  view->AddComponent<Camera>();
  view->transform().SetPosition({0.0f, 1.0f, -5.0f});
  GameObject* ahead = world.Target("Enemy", {0.0f, 1.0f, 20.0f});
  // Spans x = 10 to 14, while the other target spans -2 to 2, so a ray can't be credited to the
  // wrong one.
  GameObject* aside = world.Target("Enemy", {12.0f, 1.0f, 20.0f});
  WeaponController* gun = world.Turret(1);
  WeaponLauncher* launcher = gun->WeaponLists[0].Get();
  launcher->Seeker = true;  // only a seeker's lock needs the aim, so only a seeker aims
  const Vec2 screen = engine.System<UISystem>().screenSize();
  const Vec3 over = view->GetComponent<Camera>()->WorldToScreenPoint(aside->transform().position(), screen);
  // Puts the pointer on the projected centre of the target to the side. The event is queued and
  // takes effect in the frames that follow.
  engine.System<InputSystem>().Queue(InputEvent::Pointer({over.x, over.y}));
  world.Frames(3);
  EXPECT_EQ(launcher->AimObject.Get(), ahead) << "along its own forward axis";
  launcher->OnScreenAiming = true;
  world.Frames(3);
  EXPECT_EQ(launcher->AimObject.Get(), aside) << "through the pointer";
  // The ray may meet the box anywhere on its 4 m width, so the tolerance is half of that plus a
  // small margin.
  EXPECT_NEAR(launcher->AimPoint.x, 12.0f, 2.1f);
}

// The lock-on display: the lock-on picture over a candidate while the lock waits, the locked
// picture once locked, with the distance in metres; nothing once the target leaves the cone.
TEST(Weapons, TheLockOnDisplayMarksTheCandidateThenTheLockedTargetWithItsDistance) {
  Armoury world;
  Engine& engine = world.engine();
  GameObject* view = engine.CreateObject("View");
  view->SetTag("MainCamera");
  view->AddComponent<Camera>();
  view->transform().SetPosition({0.0f, 1.0f, -5.0f});
  WeaponController* gun = world.Turret(1);
  WeaponLauncher* launcher = gun->WeaponLists[0].Get();
  launcher->Seeker = true;
  launcher->TimeToLock = 1.0f;
  launcher->DistanceLock = 60.0f;
  launcher->TargetLockOnTexture = Sprite::Create("LockingOn", 1, 1, {255, 255, 0, 255});
  launcher->TargetLockedTexture = Sprite::Create("LockedOn", 1, 1, {255, 0, 0, 255});
  Image* mark = engine.CreateObject("Mark")->AddComponent<Image>();
  Text* distance = engine.CreateObject("Distance")->AddComponent<Text>();
  launcher->LockMark = mark;
  launcher->LockDistance = distance;
  world.Frames(2);
  EXPECT_FALSE(mark->gameObject().activeSelf()) << "nothing to mark yet";

  GameObject* enemy = world.Target("Enemy", {0.0f, 1.0f, 30.0f});
  // Less than the 1 s of TimeToLock, so the enemy is still a candidate and target stays empty. The
  // second run further down brings the total to 1.3 s, past the lock.
  world.Seconds(0.3);
  EXPECT_FALSE(launcher->target);
  ASSERT_TRUE(mark->gameObject().activeSelf());
  EXPECT_EQ(mark->sprite, launcher->TargetLockOnTexture);
  EXPECT_EQ(distance->text(), "30m.");
  const Vec3 onScreen = view->GetComponent<Camera>()->WorldToScreenPoint(enemy->transform().position(),
                                                                        engine.System<UISystem>().screenSize());
  EXPECT_NEAR(mark->transform().position().x, onScreen.x, 1.0f);
  EXPECT_NEAR(mark->transform().position().y, onScreen.y, 1.0f);

  world.Seconds(1.0);
  EXPECT_EQ(launcher->target.Get(), enemy);
  EXPECT_EQ(mark->sprite, launcher->TargetLockedTexture);
  // Tells rounding from cutting off: 41.6 m must read 42, where a truncated number would read 41.
  // The distance is taken to the target's centre; its near face, at 41.1 m, would round to 41.
  enemy->transform().SetPosition({0.0f, 1.0f, 41.6f});
  world.Frames(2);
  EXPECT_EQ(distance->text(), "42m.");

  // Out of the cone in front of the launcher: the lock drops and the display goes.
  enemy->transform().SetPosition({40.0f, 1.0f, 2.0f});
  world.Frames(2);
  EXPECT_FALSE(launcher->target);
  EXPECT_FALSE(mark->gameObject().activeSelf());
  EXPECT_FALSE(distance->gameObject().activeSelf());
}

TEST(Weapons, SwitchingAndSelectingLaunchers) {
  Armoury world;
  WeaponController* gun = world.Turret(3);
  world.Seconds(0.2);
  // Starting from launcher 0, the index goes to 1 and 2, then wraps to 0 because there are three
  // launchers, and goes on to 1.
  for (int expected : {1, 2, 0, 1}) {
    gun->SwitchWeapon();
    EXPECT_EQ(gun->CurrentWeapon, expected);
  }
  gun->LaunchWeapon(2);
  EXPECT_EQ(gun->GetCurrentWeapon(), gun->WeaponLists[2].Get());
  EXPECT_EQ(world.Flying(), 1) << "only the selected launcher";
  // An index past the end is accepted but leaves no current launcher, so this call and the plain
  // one after it fire nothing.
  gun->LaunchWeapon(7);
  EXPECT_EQ(gun->GetCurrentWeapon(), nullptr);
  gun->LaunchWeapon();
  EXPECT_EQ(world.Flying(), 1) << "no current launcher, no shot";
  EXPECT_TRUE(world.engine().Find("Enemy")) << "the controller's aim object, named after its target tag";
}

// Hits arrive inside a frame, where a destruction waits for the frame's end.
class Gunner : public Component {
  RG_COMPONENT(Gunner, Component)
 public:
  // Deals its three hits in a single Update. The crate dies at the second, yet its components can
  // still be read after the third, because the destruction waits for the end of the frame. HP and
  // deaths are noted after each hit, as the crate is gone once the frame is over.
  void Update() override {
    if (fired) return;
    fired = true;
    for (int i = 0; i < 3; ++i) {
      target->ApplyDamage(60);
      hp.push_back(target->HP);
      deaths.push_back(target->GetComponent<Hurt>()->deaths);
    }
  }
  // Must be set before the first frame, since Update uses it without a check.
  DamageManager* target = nullptr;
  bool fired = false;
  std::vector<int> hp, deaths;
};
RG_REGISTER(Gunner)

TEST(DamageManager, HitPointsRunOutOnceAndTheObjectSaysItIsDead) {
  TestWorld world;
  GameObject* crate = world.engine().CreateObject("Crate");
  auto* destructible = crate->AddComponent<DamageManager>();
  crate->AddComponent<Hurt>();
  GameObject* wreck = world.engine().CreateObject("Wreck");
  wreck->SetActive(false);
  destructible->Effect = wreck;
  const Ref<GameObject> alive = crate;
  auto* gunner = world.engine().CreateObject("Gunner")->AddComponent<Gunner>();
  gunner->target = destructible;
  world.Frame();
  // From 100, the first hit of 60 leaves 40 and the second -20, which sends OnDead once. The third
  // changes neither number.
  EXPECT_EQ(gunner->hp, (std::vector<int>{40, -20, -20})) << "below zero, hits are ignored";
  EXPECT_EQ(gunner->deaths, (std::vector<int>{0, 1, 1}));
  EXPECT_FALSE(alive);
  int wrecks = 0;
  world.engine().ForEachObject([&](const GameObject& o) { wrecks += o.name() == "Wreck" && o.activeSelf(); });
  EXPECT_EQ(wrecks, 1);
}

// What an effect spawns as it comes to life is reserved with it, so that a fight copies nothing.
TEST(Spawn, ReservingAnEffectReservesWhatItSpawnsAndTheFightTakesThemFresh) {
  TestWorld world;
  Engine& engine = world.engine();
  auto hidden = [&](const char* name) {
    GameObject* o = engine.CreateObject(name);
    o->SetActive(false);
    return o;
  };
  // A ray whose impact burns and leaves a spark: two rays, two impacts, two sparks.
  GameObject* spark = hidden("Spark");
  GameObject* burn = hidden("Burn");
  burn->AddComponent<Damage>()->Effect = spark;
  GameObject* ray = hidden("Ray");
  ray->AddComponent<RayShoot>()->Explosion = burn;
  // Follows the chain from ray to impact to spark: two copies of each of the three make six.
  world::ReserveCopies(*ray, 2);
  EXPECT_EQ(engine.PooledCount(), 6u);

  // A crate's break throws three splinters: the crate's start reserves the break and them.
  GameObject* splinter = hidden("Splinter");
  GameObject* shatter = hidden("Break");
  auto* pieces = shatter->AddComponent<ExplosionObject>();
  pieces->Piece = splinter;
  pieces->Num = 3;
  pieces->LifeTimeObject = 1.0f;
  GameObject* crate = engine.CreateObject("Crate");
  // Away from the origin on purpose: splinters left at the origin would be 4 m from the crate and
  // fail the check for less than 3 m.
  crate->transform().SetPosition({4.0f, 0.0f, 0.0f});
  auto* destructible = crate->AddComponent<DamageManager>();
  destructible->Effect = shatter;
  // The crate's start runs in this frame and reserves one break and three splinters, four more on
  // top of the six.
  world.Frame();
  EXPECT_EQ(engine.PooledCount(), 6u + 4u);
  // Counted before the hit. Objects waiting in the pool are not part of this number, so the four
  // that come out of it raise it.
  const size_t objects = engine.ObjectCount();
  destructible->ApplyDamage(1000);
  world.Frame();
  EXPECT_EQ(engine.PooledCount(), 6u) << "the break and its splinters taken from the reserve";
  int splinters = 0;
  engine.ForEachObject([&](const GameObject& o) {
    if (o.name() != "Splinter" || !o.activeSelf()) return;
    ++splinters;
    EXPECT_LT(glm::distance(o.transform().position(), Vec3(4.0f, 0.0f, 0.0f)), 3.0f) << "placed at the break";
  });
  EXPECT_EQ(splinters, 3);
  EXPECT_EQ(engine.ObjectCount(), objects - 1 + 4) << "the crate gone, the break and its splinters come";
}

TEST(ChainDamage, EachLinkNeedsANearerTargetAhead) {
  TestWorld world;
  GameObject* link = world.engine().CreateObject("Link");
  link->SetActive(false);
  // The order matters, as each link lowers the distance that the next must beat. 50 is taken, 80
  // is farther and skipped, 30 is taken, -10 lies behind, and (5, 0, 20) at about 20.6 m is taken.
  // With 20.6 first there would be one link.
  for (const Vec3 at : {Vec3(0, 0, 50), Vec3(0, 0, 80), Vec3(0, 0, 30), Vec3(0, 0, -10), Vec3(5, 0, 20)}) {
    GameObject* enemy = world.engine().CreateObject("Enemy");
    enemy->SetTag("Enemy");
    enemy->transform().SetPosition(at);
  }
  auto* chain = world.engine().CreateObject("Chain")->AddComponent<ChainDamage>();
  chain->ChainObject = link;
  world.Frame();
  int links = 0;
  world.engine().ForEachObject([&](const GameObject& o) { links += o.name() == "Link" && o.activeSelf(); });
  EXPECT_EQ(links, 3) << "50, then 30, then the one at 20; never the one behind, nor 80 after 50";
}

TEST(FlashLight, ItsLightFadesByItsRate) {
  TestWorld world;
  GameObject* flash = world.engine().CreateObject("Flash");
  auto* light = flash->AddComponent<Light>();
  light->intensity = 3.0f;
  flash->AddComponent<FlashLight>()->LightMult = 2.0f;
  world.Seconds(1.0);
  // Starting at 3 and losing 2 per second leaves 1 after a second. The tolerance is a little over
  // one frame's loss, 2 * 0.02 = 0.04.
  EXPECT_NEAR(light->intensity, 1.0f, 0.05f);
}

// Shots and their sparks come from pools: the second shot is the first one's object again, and
// it must fly, strike, hurt and leave its spark exactly as the first did.
TEST(Weapons, AReusedBulletStrikesDamagesAndGoesAsANewOne) {
  Armoury world;
  WeaponController* gun = world.Turret(1);
  GameObject* target = world.Target("Enemy", {0.0f, 1.0f, 12.0f});
  auto* spark = world.effect->AddComponent<ParticleSystem>();
  spark->looping = false;
  spark->rateOverTime = 0.0f;
  spark->bursts = {{0.0f, 5}};
  world.damage->Effect = world.effect;
  world.Seconds(0.2);
  world.damage->DamageBase::Damage = 4;  // after the launcher's start, which sets it too
  WeaponLauncher* launcher = gun->WeaponLists[0].Get();
  launcher->Ammo = 1000;
  launcher->Spread = 0.0f;  // so that both shots take one path
  struct Shot {
    const GameObject* object = nullptr;
    std::vector<Vec3> path;  // from the muzzle, frame by frame until it goes
    int damage = 0;
    int sparks = 0;
    float sparkAge = -1.0f;
  };
  auto fire = [&] {
    Shot shot;
    // Hurt adds up over both shots, so the damage of one shot is the difference from this value.
    const int before = target->GetComponent<Hurt>()->got;
    gun->LaunchWeapon();
    world.engine().ForEachObject([&](GameObject& o) {
      if (o.name() == "Bullet" && o.activeSelf()) shot.object = &o;
    });
    const Ref<GameObject> flying = const_cast<GameObject*>(shot.object);
    const Vec3 from = shot.object->transform().position();
    // The Ref turns false when the bullet goes, even though its object lives on in the pool. That
    // ends the loop, and the number of path points then tells how long the flight took. The limit
    // of 60 frames stops a bullet that hits nothing.
    for (int frame = 0; frame < 60 && flying; ++frame) {
      shot.path.push_back(flying->transform().position() - from);
      world.Frame();
    }
    shot.damage = target->GetComponent<Hurt>()->got - before;
    world.engine().ForEachObject([&](GameObject& o) {
      if (o.name() != "Spark" || !o.activeSelf()) return;
      ++shot.sparks;
      if (const ParticleSystem* p = o.GetComponent<ParticleSystem>()) shot.sparkAge = p->time();
    });
    // Without this wait the first spark could still be active, to be counted again with the second
    // shot, and would not be back in the pool for reuse.
    world.Seconds(3.5);  // the spark's life ends
    return shot;
  };
  const Shot first = fire();
  ASSERT_NE(first.object, nullptr);
  EXPECT_GE(world.engine().PooledCount(), 2u) << "the bullet and its spark";
  const Shot second = fire();
  // Compares addresses to prove the reuse; the checks after it would mean little if the second
  // shot were a new object.
  EXPECT_EQ(second.object, first.object) << "the same object, taken again";
  EXPECT_EQ(first.damage, 4);
  EXPECT_EQ(second.damage, first.damage);
  EXPECT_EQ(second.sparks, 1);
  EXPECT_EQ(second.sparks, first.sparks);
  EXPECT_EQ(second.sparkAge, first.sparkAge) << "the spark plays from its start";
  ASSERT_EQ(second.path.size(), first.path.size());
  for (size_t i = 0; i < first.path.size(); ++i) EXPECT_LT(glm::distance(second.path[i], first.path[i]), 1e-4f) << i;
}

TEST(Spawn, AReusedEffectPlaysFromItsStartAsAFreshOneBesideIt) {
  TestWorld world;
  GameObject* effect = world.engine().CreateObject("Burst");
  effect->SetActive(false);
  auto* system = effect->AddComponent<ParticleSystem>();
  system->looping = false;
  system->duration = 0.5f;
  system->rateOverTime = 40.0f;
  system->bursts = {{0.0f, 10}};
  // With a fixed seed two systems make the same random choices, so their particles can be compared
  // one by one.
  system->useAutoRandomSeed = false;
  GameObject* used = world::Spawn(*effect, Vec3(0.0f), QuatIdentity());
  // 20 frames are 0.4 s, short of the 0.5 s duration, so the effect goes to the pool in mid-play
  // with live particles. That is the state a reuse must wipe.
  world.Frames(20);
  ASSERT_GT(used->GetComponent<ParticleSystem>()->particleCount(), 0);
  world.engine().Destroy(used);
  // The destruction completes in this frame, after which the object can be taken from the pool.
  world.Frame();
  // This call empties the pool, so the next one has to make a new copy. Both stand at the same
  // place, which lets particle positions be compared directly.
  GameObject* reused = world::Spawn(*effect, {1.0f, 0.0f, 0.0f}, QuatIdentity());
  GameObject* fresh = world::Spawn(*effect, {1.0f, 0.0f, 0.0f}, QuatIdentity());
  EXPECT_EQ(reused, used);
  const ParticleSystem* a = reused->GetComponent<ParticleSystem>();
  const ParticleSystem* b = fresh->GetComponent<ParticleSystem>();
  // 40 frames are 0.8 s, so the comparison runs past the end of the 0.5 s duration as well.
  for (int frame = 0; frame < 40; ++frame) {
    // An ASSERT, because the loop below indexes both particle lists by the size of the first.
    ASSERT_EQ(a->particleCount(), b->particleCount()) << frame;
    EXPECT_EQ(a->time(), b->time()) << frame;
    EXPECT_EQ(a->isPlaying(), b->isPlaying()) << frame;
    for (size_t i = 0; i < a->particles().size(); ++i)
      EXPECT_EQ(a->particles()[i].position, b->particles()[i].position) << frame << " " << i;
    world.Frame();
  }
}

}  // namespace
