#include "content/scenes/enemy_content.h"

#include "content/art/particle_effects.h"
#include "content/art/sounds.h"
#include "content/models/model_library.h"
#include "content/scenes/character_rigs.h"
#include "content/scenes/looks.h"
#include "game/world/spawn.h"

#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/movers.h"
#include "game/world/scene_props.h"
#include "game/world/targets.h"
#include "game/world/weapons.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/nav/navigation.h"
#include "platform/packages/minimap/minimap.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <string>

RG_REGISTER(WorldHealthBar)
RG_REGISTER(PlayerBeacon)
RG_REGISTER(LaserTurret)
RG_REGISTER(RammingCharge)
RG_REGISTER(ShieldGauge)

namespace content {
namespace {

constexpr rg::Vec4 kEnemyColor{0.75f, 0.12f, 0.12f, 1.0f};
constexpr rg::Vec4 kTankColor{0.35f, 0.3f, 0.25f, 1.0f};
constexpr rg::Vec4 kTargetColor{0.8f, 0.2f, 0.6f, 1.0f};
constexpr rg::Vec4 kBulletColor{1.0f, 0.85f, 0.3f, 1.0f};
constexpr rg::Vec4 kBarColor{0.85f, 0.1f, 0.1f, 1.0f};
constexpr rg::Vec4 kTurretColor{0.3f, 0.32f, 0.38f, 1.0f};
constexpr rg::Vec4 kLensColor{1.0f, 0.15f, 0.1f, 1.0f};
constexpr rg::Vec4 kDroneColor{0.95f, 0.55f, 0.1f, 1.0f};
constexpr rg::Vec4 kMissileColor{0.85f, 0.85f, 0.8f, 1.0f};
constexpr int kEnemyDamageToPlayer = 4;    // per bullet that strikes the player
constexpr int kMissileDamageToPlayer = 12; // per missile that strikes the player
constexpr int kBurnDamage = 6;             // per laser ray that strikes the player
constexpr float kTankSpeed = 4.0f;         // units per second
constexpr float kDroneSpeed = 5.5f;        // a little slower than a running robot: it can be outrun
// The missile's push is its speed times the physics step (1250 x 0.02 s: 25 units a second),
// with a little wobble, so that a player who runs sideways can still make it miss.
constexpr float kMissileThrust = 1250.0f;
constexpr int kWorldBarsOrder = -100;    // under the interface's canvases (order 0)

// The machine's model under `enemy`, or `standIn` when content lacks it; true when the model is there.
bool Model(rg::Engine& engine, rg::GameObject& enemy, const char* name, rg::Shape standIn, const rg::Vec3& size,
           const rg::Vec3& center, const rg::Vec4& color) {
  if (const ModelDesign* model = engine.System<ModelLibrary>().Model(name)) {
    BuildModel(engine, *model, &enemy.transform());
    return true;
  }
  Look(enemy, standIn, size, center, color);
  return false;
}

// A gun on a turret: slow, short bursts that the player can dodge. The shots leave from
// `muzzle` when the model has one, else from a plain barrel `height` up the turret.
void Arm(rg::Engine& engine, rg::GameObject& enemy, rg::GameObject& turret, const EnemyKit& kit, float height,
         rg::Transform* muzzle = nullptr) {
  rg::GameObject* barrel = muzzle ? &muzzle->gameObject() : engine.CreateObject("Barrel", &turret.transform());
  if (!muzzle) {
    barrel->transform().SetLocalPosition({0.0f, height, 0.8f});
    Look(*barrel, rg::Shape::Box, {0.15f, 0.15f, 0.8f}, rg::Vec3(0.0f), {0.15f, 0.15f, 0.15f, 1.0f});
  }
  auto* launcher = barrel->AddComponent<WeaponLauncher>();
  launcher->Missile = kit.bullet;
  launcher->FireRate = 0.3f;
  launcher->Spread = 2.0f;
  launcher->Ammo = launcher->AmmoMax = 5;
  launcher->ReloadTime = 2.0f;
  launcher->RigidbodyProjectile = false;
  launcher->DamageToMyPlayer = kEnemyDamageToPlayer;
  launcher->IgnoreTag = {"Enemy"};
  // Its own shots never strike the enemy that fires them (the launcher's root is the level).
  launcher->Owner = &enemy;
  launcher->SoundGun = {art::Gunshot()};
  launcher->Muzzle = kit.muzzle;
  launcher->MuzzleLifeTime = 0.3f;
  // Heard from where it fires; fainter than the player's own gun, and first to go when the
  // mixer runs out of voices.
  auto* voice = barrel->AddComponent<rg::AudioSource>();
  voice->playOnAwake = false;
  voice->spatialBlend = 1.0f;
  voice->volume = 0.7f;
  voice->priority = 180;
  turret.AddComponent<WeaponController>()->TargetTag = {"Player"};
}

// A pod of homing missiles beside the gun: it locks on to the player who stays in front of it
// for a second, and its missiles turn after the locked target. Slow to fire and to reload, so
// that a player who breaks the line of fire has time.
void ArmMissiles(rg::Engine& engine, rg::GameObject& enemy, rg::GameObject& carrier, const EnemyKit& kit,
                 const rg::Vec3& at, float range) {
  rg::GameObject* pod = engine.CreateObject("MissilePod", &carrier.transform());
  pod->transform().SetLocalPosition(at);
  Look(*pod, rg::Shape::Box, {0.45f, 0.45f, 0.7f}, rg::Vec3(0.0f), {0.2f, 0.22f, 0.2f, 1.0f});
  auto* launcher = pod->AddComponent<WeaponLauncher>();
  launcher->Missile = kit.missile;
  launcher->Seeker = true;
  launcher->DistanceLock = range + 15.0f;
  launcher->TimeToLock = 1.0f;
  launcher->AimDirection = 0.8f;
  launcher->FireRate = 1.5f;
  launcher->Spread = 0.0f;
  launcher->Ammo = launcher->AmmoMax = 2;
  launcher->ReloadTime = 5.0f;
  launcher->DamageToMyPlayer = kMissileDamageToPlayer;
  launcher->IgnoreTag = {"Enemy"};
  launcher->Owner = &enemy;
  launcher->ShowHUD = false;  // the enemy's lock is not drawn on the player's screen
  launcher->SoundGun = {art::MissileLaunch()};
  launcher->Muzzle = kit.muzzle;
  launcher->MuzzleLifeTime = 0.3f;
  auto* voice = pod->AddComponent<rg::AudioSource>();
  voice->playOnAwake = false;
  voice->spatialBlend = 1.0f;
  voice->priority = 170;
}

// A bar over the enemy in the HUD; the controller's bar fill follows its hit points.
rg::Image* HealthBar(rg::Engine& engine, const EnemyKit& kit, rg::Transform& over, const std::string& name) {
  rg::GameObject* bar = engine.CreateObject(name + "Health", kit.bars);
  bar->AddComponent<rg::RectTransform>()->Place(rg::Vec2(0.0f), rg::Vec2(0.0f), {80.0f, 10.0f});
  auto* image = bar->AddComponent<rg::Image>();
  image->SetColor(kBarColor);
  image->raycastTarget = false;  // the pointer reaches the controls and the world beneath
  image->type = rg::ImageType::Filled;
  image->fillMethod = rg::FillMethod::Horizontal;
  bar->AddComponent<WorldHealthBar>()->target = &over;
  return image;
}

std::vector<rg::Ref<rg::GameObject>> Route(rg::Engine& engine, rg::Transform& level, const std::string& name,
                                           const std::vector<rg::Vec3>& points) {
  std::vector<rg::Ref<rg::GameObject>> route;
  for (size_t i = 0; i < points.size(); ++i) {
    rg::GameObject* point = engine.CreateObject(name + "Waypoint" + std::to_string(i + 1), &level);
    point->transform().SetPosition(points[i]);
    Look(*point, rg::Shape::Sphere, rg::Vec3(0.5f), rg::Vec3(0.0f), {1.0f, 0.0f, 0.0f, 1.0f});
    point->AddComponent<Waypoint>();
    point->AddComponent<Drawgismoz>();  // the designer's red ball; hidden in play with the mesh
    route.emplace_back(point);
  }
  return route;
}

void BuildEnemy(rg::Engine& engine, rg::Transform& level, const EnemyDesign& design, const EnemyKit& kit, int number) {
  const char* kind = "Target";
  switch (design.kind) {
    case EnemyDesign::Kind::Robot: kind = "EnemyRobot"; break;
    case EnemyDesign::Kind::Tank: kind = "EnemyTank"; break;
    case EnemyDesign::Kind::Turret: kind = "LaserTurret"; break;
    case EnemyDesign::Kind::Chaser: kind = "Drone"; break;
    case EnemyDesign::Kind::Target: break;
  }
  const std::string name = kind + std::to_string(number);
  // A walking robot is called "Robot": the player's stomp shakes only what answers to that name.
  rg::GameObject* enemy = engine.CreateObject(design.kind == EnemyDesign::Kind::Robot ? "Robot" : name, &level);
  enemy->SetTag("Enemy");
  enemy->transform().SetPosition(design.spawn.position);
  enemy->transform().SetRotation(rg::Euler(0.0f, design.spawn.yaw, 0.0f));
  // Kinematic: moved by its agent or standing, pushed by nothing, and not part of the ground the
  // navigation is made of.
  enemy->AddComponent<rg::Rigidbody>()->SetIsKinematic(true);
  // The stomp shoves a robot around.
  if (design.kind == EnemyDesign::Kind::Robot) enemy->AddComponent<Shove>()->SetEnabled(false);
  enemy->AddComponent<rg::MinimapMarker>();
  auto* target = enemy->AddComponent<CollisionController>();
  target->HP = design.hp;
  target->Effect = kit.wreck;
  target->TimeToEffect = 0.5f;
  target->TimeToDestroy = 3.0f;
  target->HealthBar = HealthBar(engine, kit, enemy->transform(), name);

  if (design.kind == EnemyDesign::Kind::Target) {
    target->IsRobot = false;
    auto* box = enemy->AddComponent<rg::BoxCollider>();
    box->SetSize({2.0f, 2.0f, 2.0f});
    box->SetCenter({0.0f, 1.0f, 0.0f});
    Model(engine, *enemy, "target", rg::Shape::Box, box->size(), box->center(), kTargetColor);
    return;
  }
  if (design.kind == EnemyDesign::Kind::Turret) {
    target->IsRobot = false;
    auto* box = enemy->AddComponent<rg::BoxCollider>();
    box->SetSize({1.6f, 1.8f, 1.6f});
    box->SetCenter({0.0f, 0.9f, 0.0f});
    Look(*enemy, rg::Shape::Cylinder, {1.6f, 1.2f, 1.6f}, {0.0f, 0.6f, 0.0f}, kTurretColor);
    rg::GameObject* head = engine.CreateObject("Head", &enemy->transform());
    head->transform().SetLocalPosition({0.0f, 1.5f, 0.0f});
    Look(*head, rg::Shape::Box, {0.9f, 0.6f, 1.2f}, rg::Vec3(0.0f), kTurretColor);
    rg::GameObject* lens = engine.CreateObject("Lens", &head->transform());
    lens->transform().SetLocalPosition({0.0f, 0.0f, 0.65f});
    Look(*lens, rg::Shape::Sphere, rg::Vec3(0.3f), rg::Vec3(0.0f), kLensColor);
    // The ray leaves just outside the turret's own collider, so that it never strikes itself.
    rg::GameObject* muzzle = engine.CreateObject("Muzzle", &head->transform());
    muzzle->transform().SetLocalPosition({0.0f, 0.0f, 1.3f});
    auto* laser = enemy->AddComponent<LaserTurret>();
    laser->Ray = kit.laser;
    laser->Head = &head->transform();
    laser->Muzzle = &muzzle->transform();
    laser->Range = design.attackRange;
    return;
  }
  auto* agent = enemy->AddComponent<rg::NavMeshAgent>();
  const std::vector<rg::Ref<rg::GameObject>> route = Route(engine, level, name, design.route);
  if (design.kind == EnemyDesign::Kind::Chaser) {
    target->IsRobot = false;
    auto* ball = enemy->AddComponent<rg::SphereCollider>();
    ball->SetRadius(0.6f);
    ball->SetCenter({0.0f, 0.7f, 0.0f});
    Look(*enemy, rg::Shape::Sphere, rg::Vec3(1.2f), ball->center(), kDroneColor);
    agent->speed = kDroneSpeed;
    auto* mover = enemy->AddComponent<MovetoWayPoint>();
    mover->wayPoints = route;
    if (kit.player) mover->PlayerTransform = {kit.player};
    mover->Stop = 1.0f;
    mover->AttackRange = design.attackRange;
    enemy->AddComponent<RammingCharge>();
    enemy->AddComponent<APEBalls>();
    return;
  }
  const bool missiles = design.weapon == EnemyDesign::Weapon::Missiles;
  if (design.kind == EnemyDesign::Kind::Robot) {
    target->IsRobot = true;
    auto* capsule = enemy->AddComponent<rg::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
    capsule->SetCenter({0.0f, 1.0f, 0.0f});
    Model(engine, *enemy, "enemy", rg::Shape::Capsule, {1.0f, 2.0f, 1.0f}, capsule->center(), kEnemyColor);
    auto* animation = enemy->AddComponent<rg::Animation>();
    const ModelLibrary& library = engine.System<ModelLibrary>();
    const auto walk = library.ClipOrStill("enemy", "Walk");
    animation->clips = {walk, library.ClipOrStill("enemy", "Idle"), library.ClipOrStill("enemy", "Shoot"),
                        library.ClipOrStill("enemy", "Death")};
    animation->clip = "Idle";
    // The agent walks as fast as the walk's feet step, so that they stay planted.
    agent->speed = walk->rootVelocity.z > 0.0f ? walk->rootVelocity.z : 2.5f;
    Arm(engine, *enemy, *enemy, kit, 1.4f);
    // The heavy robot: more armour and a missile pod on its shoulder.
    if (missiles) ArmMissiles(engine, *enemy, *enemy, kit, {-0.55f, 2.1f, 0.1f}, design.attackRange);
    auto* mover = enemy->AddComponent<RobotMovementController>();
    mover->wayPoints = route;
    mover->Stop = 1.0f;
    mover->AttackRange = design.attackRange;
  } else {
    target->IsRobot = false;
    auto* hull = enemy->AddComponent<rg::BoxCollider>();
    hull->SetSize({2.4f, 1.2f, 3.6f});
    hull->SetCenter({0.0f, 0.6f, 0.0f});
    if (Model(engine, *enemy, "tank", rg::Shape::Box, hull->size(), hull->center(), kTankColor)) {
      // The turret carries the gun and swings to the player; each wheel rolls about its axle,
      // its own x axis, as fast as the tank's speed turns a wheel of its size.
      rg::Transform* turret = FindPart(enemy->transform(), "Turret");
      rg::GameObject& carrier = turret ? turret->gameObject() : *enemy;
      Arm(engine, *enemy, carrier, kit, 0.25f, turret ? FindPart(*turret, "Muzzle") : nullptr);
      if (missiles) ArmMissiles(engine, *enemy, carrier, kit, {0.7f, 0.5f, -0.2f}, design.attackRange);
      for (int w = 1; rg::Transform* wheel = FindPart(enemy->transform(), "Wheel" + std::to_string(w)); ++w) {
        const rg::Transform* tyre = FindPart(*wheel, "Tyre");
        const rg::ShapeRenderer* look = tyre ? tyre->gameObject().GetComponent<rg::ShapeRenderer>() : nullptr;
        const float radius = look ? look->size.x * 0.5f : 0.4f;
        wheel->gameObject().AddComponent<Wheels>()->Speed = kTankSpeed / radius * rg::kRad2Deg;
      }
    } else {
      rg::GameObject* turret = engine.CreateObject("Turret", &enemy->transform());
      turret->transform().SetLocalPosition({0.0f, 1.2f, 0.0f});
      Look(*turret, rg::Shape::Cylinder, {1.2f, 0.5f, 1.2f}, {0.0f, 0.25f, 0.0f}, kTankColor);
      Arm(engine, *enemy, *turret, kit, 0.25f);
      if (missiles) ArmMissiles(engine, *enemy, *turret, kit, {0.7f, 0.5f, -0.2f}, design.attackRange);
    }
    agent->speed = kTankSpeed;
    auto* mover = enemy->AddComponent<CarMovementController>();
    mover->wayPoints = route;
    mover->Stop = 1.5f;
    mover->MoveSpeed = kTankSpeed;
    mover->AttackRange = design.attackRange;
  }
}

}  // namespace

EnemyKit MakeEnemyKit(rg::Engine& engine) {
  EnemyKit kit;
  rg::GameObject* templates = engine.CreateObject("Templates");
  templates->SetActive(false);

  kit.bullet = engine.CreateObject("EnemyBullet", &templates->transform());
  kit.bullet->AddComponent<rg::SphereCollider>()->SetRadius(0.12f);
  auto* body = kit.bullet->AddComponent<rg::Rigidbody>();
  body->SetUseGravity(false);
  body->SetMass(0.05f);
  Look(*kit.bullet, rg::Shape::Sphere, rg::Vec3(0.16f), rg::Vec3(0.0f), kBulletColor);
  art::TracerGlow(*kit.bullet);

  kit.impact = engine.CreateObject("BulletImpact", &templates->transform());
  art::SparkBurst(*kit.impact);
  kit.impact->AddComponent<Explosion>()->Sounds = {art::BulletImpact()};

  kit.muzzle = engine.CreateObject("EnemyMuzzle", &templates->transform());
  art::MuzzleBurst(*kit.muzzle);

  world::MakeProjectile(*kit.bullet);
  auto* damage = kit.bullet->AddComponent<Damage>();
  damage->TargetTag = {"Player"};
  damage->Effect = kit.impact;
  auto* mover = kit.bullet->AddComponent<MoverBullet>();
  mover->Speed = mover->SpeedMax = 30.0f;
  mover->Lifetime = 3;

  // The blast where a machine dies, and the burnt shell it leaves, smoking until it fades away.
  kit.wreck = engine.CreateObject("Wreck", &templates->transform());
  Model(engine, *kit.wreck, "wreck", rg::Shape::Sphere, rg::Vec3(2.5f), {0.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.1f, 0.6f});
  auto* glow = kit.wreck->AddComponent<rg::Light>();
  glow->intensity = 2.0f;
  glow->range = 12.0f;
  kit.wreck->AddComponent<FlashLight>()->LightMult = 2.0f;
  auto* blast = kit.wreck->AddComponent<Explosion>();
  blast->Radius = 6;
  blast->Sounds = {art::Explosion()};
  rg::GameObject* fireball = engine.CreateObject("Blast", &kit.wreck->transform());
  fireball->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  fireball->transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});  // debris and smoke go up
  art::ExplosionBurst(*fireball, 2.0f);
  rg::GameObject* smoke = engine.CreateObject("Smoke", &kit.wreck->transform());
  smoke->transform().SetLocalPosition({0.0f, 0.6f, 0.0f});
  smoke->transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
  art::WreckSmoke(*smoke);
  kit.wreck->AddComponent<APEffect>();
  auto* fade = kit.wreck->AddComponent<FadeAway>();
  fade->Delay = 8.0f;
  fade->FadeTime = 3.0f;

  // The homing missile of the heavy robots and missile tanks: it strikes the player it was
  // locked on to, or, fired without a lock, looks for one after a moment of flight.
  rg::GameObject* missileBlast = engine.CreateObject("MissileBlast", &templates->transform());
  art::ExplosionBurst(*missileBlast, 1.0f);
  auto* push = missileBlast->AddComponent<Explosion>();
  push->Force = 400;
  push->Radius = 4;
  push->Sounds = {art::Explosion()};
  kit.missile = engine.CreateObject("EnemyMissile", &templates->transform());
  kit.missile->AddComponent<rg::SphereCollider>()->SetRadius(0.2f);
  auto* missileBody = kit.missile->AddComponent<rg::Rigidbody>();
  missileBody->SetUseGravity(false);
  missileBody->SetMass(1.0f);
  Look(*kit.missile, rg::Shape::Capsule, {0.25f, 0.25f, 0.8f}, rg::Vec3(0.0f), kMissileColor);
  rg::GameObject* trail = engine.CreateObject("Trail", &kit.missile->transform());
  trail->transform().SetLocalPosition({0.0f, 0.0f, -0.4f});
  trail->transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // the smoke streams out behind
  art::SmokeTrail(*trail);
  world::MakeProjectile(*kit.missile);
  auto* warhead = kit.missile->AddComponent<Damage>();
  warhead->TargetTag = {"Player"};
  warhead->Effect = missileBlast;
  auto* homing = kit.missile->AddComponent<MoverMissile>();
  homing->Speed = homing->SpeedMax = kMissileThrust;
  homing->Noise = rg::Vec3(0.5f);
  homing->Damping = 2.5f;
  homing->Seeker = true;
  homing->DistanceLock = 60;
  homing->LifeTime = 7.0f;

  // A laser turret's shot: one ray drawn as a red beam for a blink, and a scorch where it
  // strikes. The scorch is tagged "Beam": the player's shield gauge feels each one that
  // touches the player, and its payload burns the player's health.
  kit.burn = engine.CreateObject("LaserBurn", &templates->transform());
  kit.burn->SetTag("Beam");
  kit.burn->AddComponent<APEWisps>();
  kit.burn->AddComponent<rg::SphereCollider>()->SetRadius(0.5f);
  kit.burn->AddComponent<rg::Rigidbody>()->SetIsKinematic(true);
  auto* scorch = kit.burn->AddComponent<Damage>();
  scorch->DamageBase::Damage = kBurnDamage;
  scorch->TargetTag = {"Player"};
  scorch->IgnoreTag = {"Enemy"};
  scorch->TimeActive = 0.25f;  // a scorch on a wall fades by itself
  scorch->Effect = kit.impact;
  kit.laser = engine.CreateObject("LaserRay", &templates->transform());
  auto* ray = kit.laser->AddComponent<RayShoot>();
  ray->Range = 80;
  ray->LifeTime = 0.15f;
  ray->DamageBase::Damage = 10;
  ray->TargetTag = {"Player"};
  ray->Explosion = kit.burn;
  auto* beam = kit.laser->AddComponent<rg::LineRenderer>();
  beam->width = 0.08f;
  beam->color = {1.0f, 0.15f, 0.1f, 1.0f};
  ray->Trail = beam;

  rg::GameObject* beacon = engine.CreateObject("PlayerBeacon");
  beacon->AddComponent<PlayerBeacon>();
  kit.player = &beacon->transform();

  // The bars belong to the world, not to the interface: a canvas of their own, drawn under
  // every other, so that the HUD, the panels and the results always lie above them.
  rg::GameObject* bars = engine.CreateObject("EnemyBars");
  bars->AddComponent<rg::RectTransform>();
  bars->AddComponent<rg::Canvas>()->sortingOrder = kWorldBarsOrder;
  kit.bars = &bars->transform();
  return kit;
}

// Numbers start at 1. An empty list builds nothing.
void BuildEnemies(rg::Engine& engine, rg::Transform& level, const std::vector<EnemyDesign>& enemies, const EnemyKit& kit) {
  for (size_t i = 0; i < enemies.size(); ++i) BuildEnemy(engine, level, enemies[i], kit, static_cast<int>(i) + 1);
}

}  // namespace content

void PlayerBeacon::Update() {
  if (const rg::GameObject* player = engine().FindWithTag("Player")) transform().SetPosition(player->transform().position());
}

void LaserTurret::Start() {
  // A ray lives a moment, but the effect of its impact stays longer than a turret's interval:
  // two of each are made with the level.
  if (const rg::GameObject* ray = Ray.Get()) world::ReserveCopies(*ray, 2);
}

void LaserTurret::Update() {
  // A destroyed turret stands until it is cleared away, and fires no more.
  if (const CollisionController* self = GetComponent<CollisionController>(); self && self->HP <= 0) return;
  const rg::GameObject* player = engine().FindWithTag("Player");
  rg::Transform* muzzle = Muzzle.Get();
  if (!player || !muzzle) return;
  const rg::Vec3 chest = player->transform().position() + rg::Vectors::up * ChestHeight;
  if (glm::distance(chest, transform().position()) >= Range) return;
  if (rg::Transform* head = Head.Get()) head->LookAt(chest, rg::Vectors::up);
  const float now = rg::Time::time();
  if (now < nextShot_) return;
  nextShot_ = now + Interval;
  if (const rg::GameObject* ray = Ray.Get())
    world::Spawn(*ray, muzzle->position(), rg::LookRotation(chest - muzzle->position()));
}

void RammingCharge::Update() {
  if (spent_) return;
  CollisionController* self = GetComponent<CollisionController>();
  if (!self || self->HP <= 0) return;
  const rg::GameObject* player = engine().FindWithTag("Player");
  if (!player || glm::distance(player->transform().position(), transform().position()) >= Reach) return;
  spent_ = true;
  world::NoteHit(*player, transform().position());
  player->SendMessage("DamageGot", rg::Arg(Blast), rg::SendMessageOptions::DontRequireReceiver);
  self->ApplyDamage(self->HP);
}

void ShieldGauge::Update() {
  rg::Slider* gauge = GetComponent<rg::Slider>();
  if (!gauge) return;
  if (gauge->value() <= gauge->minValue) {
    if (const rg::GameObject* player = engine().FindWithTag("Player"))
      player->SendMessage("DamageGot", rg::Arg(Break), rg::SendMessageOptions::DontRequireReceiver);
    gauge->SetValue(gauge->maxValue);
    return;
  }
  gauge->SetValue(gauge->value() + Recharge * rg::Time::deltaTime());
}

void WorldHealthBar::Start() {
  rect_ = GetComponent<rg::RectTransform>();
  image_ = GetComponent<rg::Image>();
  canvas_ = gameObject().GetComponentInParent<rg::Canvas>();
}

void WorldHealthBar::LateUpdate() {
  const rg::Transform* over = target.Get();
  // Its enemy is gone for good (killed, or in the world of a level not played): so is the bar,
  // rather than be looked at every frame for as long as the scene lasts.
  if (!over) {
    engine().Destroy(&gameObject());
    return;
  }
  rg::RectTransform* rect = rect_.Get();
  rg::Image* image = image_.Get();
  if (!rect || !image) return;
  const rg::Camera* camera = rg::Camera::Main(engine());
  bool shown = over->gameObject().activeInHierarchy() && camera;
  if (shown) {
    const rg::Vec2 screen = engine().System<rg::UISystem>().screenSize();
    const rg::Vec3 at = camera->WorldToScreenPoint(over->position() + rg::Vectors::up * height, screen);
    const rg::Canvas* canvas = canvas_.Get();
    const float scale = canvas ? canvas->ScaleFor(screen) : 1.0f;
    shown = at.z > 0.0f;
    if (shown) rect->SetAnchoredPosition(rg::Vec2(at.x, at.y) / (scale > 0.0f ? scale : 1.0f));
  }
  image->SetEnabled(shown);
}
