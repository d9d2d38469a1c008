#include "content/scenes/enemy_content.h"

#include "content/art/particle_effects.h"
#include "content/art/sounds.h"
#include "content/models/model_library.h"
#include "content/scenes/character_rigs.h"
#include "content/scenes/looks.h"

#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/movers.h"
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

namespace content {
namespace {

constexpr rg::Vec4 kEnemyColor{0.75f, 0.12f, 0.12f, 1.0f};
constexpr rg::Vec4 kTankColor{0.35f, 0.3f, 0.25f, 1.0f};
constexpr rg::Vec4 kTargetColor{0.8f, 0.2f, 0.6f, 1.0f};
constexpr rg::Vec4 kBulletColor{1.0f, 0.85f, 0.3f, 1.0f};
constexpr rg::Vec4 kBarColor{0.85f, 0.1f, 0.1f, 1.0f};
constexpr int kEnemyDamageToPlayer = 4;  // per bullet that strikes the player
constexpr float kTankSpeed = 4.0f;       // units per second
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
    route.emplace_back(point);
  }
  return route;
}

void BuildEnemy(rg::Engine& engine, rg::Transform& level, const EnemyDesign& design, const EnemyKit& kit, int number) {
  const char* kind = design.kind == EnemyDesign::Kind::Robot ? "EnemyRobot" : design.kind == EnemyDesign::Kind::Tank ? "EnemyTank" : "Target";
  const std::string name = kind + std::to_string(number);
  // A walking robot is called "Robot": the player's stomp shakes only what answers to that name.
  rg::GameObject* enemy = engine.CreateObject(design.kind == EnemyDesign::Kind::Robot ? "Robot" : name, &level);
  enemy->SetTag("Enemy");
  enemy->transform().SetPosition(design.spawn.position);
  enemy->transform().SetRotation(rg::Euler(0.0f, design.spawn.yaw, 0.0f));
  // Kinematic: moved by its agent or standing, pushed by nothing, and not part of the ground the
  // navigation is made of.
  enemy->AddComponent<rg::Rigidbody>()->SetIsKinematic(true);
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
  auto* agent = enemy->AddComponent<rg::NavMeshAgent>();
  const std::vector<rg::Ref<rg::GameObject>> route = Route(engine, level, name, design.route);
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
      Arm(engine, *enemy, turret ? turret->gameObject() : *enemy, kit, 0.25f, turret ? FindPart(*turret, "Muzzle") : nullptr);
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
  auto* fade = kit.wreck->AddComponent<FadeAway>();
  fade->Delay = 8.0f;
  fade->FadeTime = 3.0f;

  // The bars belong to the world, not to the interface: a canvas of their own, drawn under
  // every other, so that the HUD, the panels and the results always lie above them.
  rg::GameObject* bars = engine.CreateObject("EnemyBars");
  bars->AddComponent<rg::RectTransform>();
  bars->AddComponent<rg::Canvas>()->sortingOrder = kWorldBarsOrder;
  kit.bars = &bars->transform();
  return kit;
}

void BuildEnemies(rg::Engine& engine, rg::Transform& level, const std::vector<EnemyDesign>& enemies, const EnemyKit& kit) {
  for (size_t i = 0; i < enemies.size(); ++i) BuildEnemy(engine, level, enemies[i], kit, static_cast<int>(i) + 1);
}

}  // namespace content

void WorldHealthBar::LateUpdate() {
  auto* rect = GetComponent<rg::RectTransform>();
  const rg::Transform* over = target.Get();
  if (!over) {
    engine().Destroy(&gameObject());
    return;
  }
  const rg::Camera* camera = rg::Camera::Main(engine());
  rg::Image* image = GetComponent<rg::Image>();
  if (!rect || !image) return;
  bool shown = over->gameObject().activeInHierarchy() && camera;
  if (shown) {
    const rg::Vec2 screen = engine().System<rg::UISystem>().screenSize();
    const rg::Vec3 at = camera->WorldToScreenPoint(over->position() + rg::Vectors::up * height, screen);
    const rg::Canvas* canvas = gameObject().GetComponentInParent<rg::Canvas>();
    const float scale = canvas ? canvas->ScaleFor(screen) : 1.0f;
    shown = at.z > 0.0f;
    if (shown) rect->SetAnchoredPosition(rg::Vec2(at.x, at.y) / (scale > 0.0f ? scale : 1.0f));
  }
  image->SetEnabled(shown);
}
