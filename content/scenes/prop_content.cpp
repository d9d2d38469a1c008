#include "content/scenes/prop_content.h"

#include "content/art/particle_effects.h"
#include "content/art/sounds.h"
#include "content/scenes/looks.h"
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/scene_props.h"
#include "game/world/targets.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

#include <string>

RG_REGISTER(SupplyPickup)
RG_REGISTER(LevelSky)

namespace content {
namespace {

constexpr rg::Vec4 kMastColor{0.45f, 0.47f, 0.5f, 1.0f};
constexpr rg::Vec4 kBladeColor{0.8f, 0.8f, 0.78f, 1.0f};
constexpr rg::Vec4 kBarrelColor{0.8f, 0.15f, 0.1f, 1.0f};
constexpr rg::Vec4 kCrateColor{0.6f, 0.45f, 0.25f, 1.0f};
constexpr rg::Vec4 kSupplyColor{0.2f, 0.85f, 0.35f, 1.0f};
constexpr rg::Vec4 kPadColor{0.3f, 0.5f, 1.0f, 0.8f};
constexpr rg::Vec4 kArcColor{0.55f, 0.75f, 1.0f, 1.0f};

constexpr int kBarrelHP = 30;  // one explosion's push (30) sets the next barrel off
constexpr int kCrateHP = 40;
constexpr float kBarrelBlastRadius = 5.0f;
constexpr int kArcReach = 12;  // a burst barrel's sparks jump this far to the next barrel or enemy

void Place(rg::Transform& t, const Placement& at) {
  t.SetPosition(at.position);
  t.SetRotation(rg::Euler(0.0f, at.yaw, 0.0f));
}

rg::GameObject* Solid(rg::Engine& engine, const std::string& name, rg::Transform& parent, const Placement& at,
                      const rg::Vec3& size, rg::Shape shape, const rg::Vec4& color) {
  rg::GameObject* object = engine.CreateObject(name, &parent);
  Place(object->transform(), at);
  auto* box = object->AddComponent<rg::BoxCollider>();
  box->SetSize(size);
  box->SetCenter({0.0f, size.y * 0.5f, 0.0f});
  Look(*object, shape, size, box->center(), color);
  return object;
}

// A tower with a three-bladed fan turning on its front, about its own forward axis.
void Fan(rg::Engine& engine, rg::Transform& level, const PropDesign& design, const std::string& name) {
  rg::GameObject* tower = Solid(engine, name, level, design.spawn, {1.2f, 6.0f, 1.2f}, rg::Shape::Box, kMastColor);
  rg::GameObject* hub = engine.CreateObject("Blades", &tower->transform());
  hub->transform().SetLocalPosition({0.0f, 5.0f, 0.8f});
  Look(*hub, rg::Shape::Cylinder, {0.5f, 0.3f, 0.5f}, rg::Vec3(0.0f), kMastColor);
  for (int b = 0; b < 3; ++b) {
    rg::GameObject* blade = engine.CreateObject("Blade" + std::to_string(b + 1), &hub->transform());
    blade->transform().SetLocalEulerAngles({0.0f, 0.0f, 120.0f * static_cast<float>(b)});
    Look(*blade, rg::Shape::Box, {0.35f, 2.4f, 0.08f}, {0.0f, 1.2f, 0.0f}, kBladeColor);
  }
  hub->AddComponent<APESwirls>();
  auto* spin = hub->AddComponent<ObjectRotator>();
  spin->RotateAxis = Axis::Z;
  spin->RotarSpeed = 220.0f;
}

// A mast with a dish that sweeps the horizon, about the vertical.
void Radar(rg::Engine& engine, rg::Transform& level, const PropDesign& design, const std::string& name) {
  rg::GameObject* mast = Solid(engine, name, level, design.spawn, {0.8f, 4.0f, 0.8f}, rg::Shape::Cylinder, kMastColor);
  rg::GameObject* dish = engine.CreateObject("Dish", &mast->transform());
  dish->transform().SetLocalPosition({0.0f, 4.4f, 0.0f});
  rg::GameObject* bowl = engine.CreateObject("Bowl", &dish->transform());
  bowl->transform().SetLocalPosition({0.0f, 0.3f, 0.4f});
  bowl->transform().SetLocalEulerAngles({-20.0f, 0.0f, 0.0f});  // tilted up to the sky
  Look(*bowl, rg::Shape::Box, {2.6f, 1.6f, 0.2f}, rg::Vec3(0.0f), kBladeColor);
  auto* spin = dish->AddComponent<ObjectRotator>();
  spin->RotateAxis = Axis::Y;
  spin->RotarSpeed = 45.0f;
}

// A red barrel: a few hits burst it, and its blast and sparks set off the barrels near it.
void Barrel(rg::Engine& engine, rg::Transform& level, const PropDesign& design, const std::string& name, const PropKit& kit) {
  rg::GameObject* barrel = Solid(engine, name, level, design.spawn, {0.9f, 1.3f, 0.9f}, rg::Shape::Cylinder, kBarrelColor);
  barrel->SetTag("Barrel");
  barrel->AddComponent<APESources>();
  auto* hp = barrel->AddComponent<DamageManager>();
  hp->HP = kBarrelHP;
  hp->HitSound = {art::BulletImpact()};
  hp->Effect = kit.barrelBlast;
}

// A wooden crate: it breaks into splinters and leaves a supply where it stood.
void Crate(rg::Engine& engine, rg::Transform& level, const PropDesign& design, const std::string& name, const PropKit& kit) {
  rg::GameObject* crate = Solid(engine, name, level, design.spawn, {1.4f, 1.4f, 1.4f}, rg::Shape::Box, kCrateColor);
  crate->SetTag("Crate");
  auto* hp = crate->AddComponent<DamageManager>();
  hp->HP = kCrateHP;
  hp->HitSound = {art::BulletImpact()};
  hp->Effect = kit.crateBreak;
}

rg::GameObject* SupplyBox(rg::Engine& engine, const std::string& name, rg::Transform* parent) {
  rg::GameObject* supply = engine.CreateObject(name, parent);
  auto* trigger = supply->AddComponent<rg::BoxCollider>();
  trigger->SetSize({1.2f, 1.6f, 1.2f});
  trigger->SetCenter({0.0f, 0.8f, 0.0f});
  trigger->SetIsTrigger(true);
  Look(*supply, rg::Shape::Box, rg::Vec3(0.6f), {0.0f, 0.5f, 0.0f}, kSupplyColor);
  supply->AddComponent<SupplyPickup>();
  supply->AddComponent<APEAura>();
  return supply;
}

// A pad: whatever steps on it goes to the pad whose id is its target. A pad that sends nowhere
// is where the others arrive.
void Teleport(rg::Engine& engine, rg::Transform& level, const PropDesign& design, const std::string& name) {
  // The level's pads stand together under one root, which keeps a list of where they are.
  rg::Transform* root = level.Find("Teleports");
  if (!root) {
    rg::GameObject* group = engine.CreateObject("Teleports", &level);
    group->AddComponent<APETeleportRoot>();
    group->AddComponent<ArrayListTest>()->MyObject = group;
    root = &group->transform();
  }
  rg::GameObject* pad = engine.CreateObject(name, root);
  pad->AddComponent<APEComponent>()->ID = design.id;
  pad->AddComponent<APEGates>();
  Place(pad->transform(), design.spawn);
  pad->SetTag("TeleportObj");
  auto* trigger = pad->AddComponent<rg::BoxCollider>();
  trigger->SetSize({2.4f, 1.0f, 2.4f});
  trigger->SetCenter({0.0f, 0.5f, 0.0f});
  trigger->SetIsTrigger(true);
  Look(*pad, rg::Shape::Cylinder, {2.4f, 0.15f, 2.4f}, {0.0f, 0.08f, 0.0f}, design.target >= 0 ? kPadColor : kSupplyColor);
  auto* teleport = pad->AddComponent<APETeleport>();
  teleport->teleportID = design.id;
  teleport->targetID = design.target;
}

}  // namespace

PropKit MakePropKit(rg::Engine& engine) {
  PropKit kit;
  rg::GameObject* templates = engine.CreateObject("PropTemplates");
  templates->SetActive(false);

  // A link of the sparks that jump from a burst barrel: one ray that strikes what it points at.
  rg::GameObject* arc = engine.CreateObject("SparkArc", &templates->transform());
  auto* ray = arc->AddComponent<RayShoot>();
  ray->Range = kArcReach;
  ray->LifeTime = 0.25f;
  ray->DamageBase::Damage = kBarrelHP;
  auto* line = arc->AddComponent<rg::LineRenderer>();
  line->width = 0.06f;
  line->color = kArcColor;
  ray->Trail = line;

  // The barrel's blast: fire, a push, and a charge that bursts a moment later and hurts all
  // around it, the player too, while sparks jump to the barrels and enemies near it.
  kit.barrelBlast = engine.CreateObject("BarrelBlast", &templates->transform());
  art::ExplosionBurst(*kit.barrelBlast, 1.6f);
  auto* push = kit.barrelBlast->AddComponent<Explosion>();
  push->Force = 800;
  push->Radius = static_cast<int>(kBarrelBlastRadius);
  push->Sounds = {art::Explosion()};
  auto* chain = kit.barrelBlast->AddComponent<ChainDamage>();
  chain->ChainObject = arc;
  chain->TargetTag = {"Barrel", "Enemy"};
  chain->Distance = kArcReach;
  chain->Direction = -1.0f;  // every way round
  chain->NumberChain = 3;
  auto* glow = kit.barrelBlast->AddComponent<rg::Light>();
  glow->intensity = 2.5f;
  glow->range = 10.0f;
  kit.barrelBlast->AddComponent<FlashLight>()->LightMult = 2.5f;
  auto* fade = kit.barrelBlast->AddComponent<FadeAway>();
  fade->Delay = 2.0f;
  fade->FadeTime = 0.5f;
  rg::GameObject* charge = engine.CreateObject("Charge", &kit.barrelBlast->transform());
  auto* damage = charge->AddComponent<Damage>();
  damage->Explosive = true;
  damage->ExplosionRadius = kBarrelBlastRadius;
  damage->ExplosionForce = 600.0f;
  damage->HitedActive = false;
  damage->TimeActive = 0.1f;  // the next barrel goes a beat after this one

  // Splinters, and the supply the crate held.
  rg::GameObject* splinter = engine.CreateObject("Splinter", &templates->transform());
  splinter->AddComponent<rg::BoxCollider>()->SetSize({0.5f, 0.1f, 0.2f});
  splinter->AddComponent<rg::Rigidbody>()->SetMass(1.0f);
  Look(*splinter, rg::Shape::Box, {0.5f, 0.1f, 0.2f}, rg::Vec3(0.0f), kCrateColor);
  kit.crateBreak = engine.CreateObject("CrateBreak", &templates->transform());
  auto* pieces = kit.crateBreak->AddComponent<ExplosionObject>();
  pieces->Piece = splinter;
  pieces->Num = 6;
  pieces->Force = {120.0f, 200.0f, 120.0f};
  pieces->LifeTimeObject = 3.0f;
  pieces->Sounds = {art::BulletImpact()};
  SupplyBox(engine, "Supply", &kit.crateBreak->transform())->GetComponent<SupplyPickup>()->TakeParent = true;

  kit.supply = SupplyBox(engine, "Supply", &templates->transform());
  return kit;
}

void BuildProps(rg::Engine& engine, rg::Transform& level, const std::vector<PropDesign>& props, const PropKit& kit) {
  for (size_t i = 0; i < props.size(); ++i) {
    const PropDesign& prop = props[i];
    const std::string n = std::to_string(i + 1);
    switch (prop.kind) {
      case PropDesign::Kind::Fan: Fan(engine, level, prop, "Fan" + n); break;
      case PropDesign::Kind::Radar: Radar(engine, level, prop, "Radar" + n); break;
      case PropDesign::Kind::Barrel: Barrel(engine, level, prop, "Barrel" + n, kit); break;
      case PropDesign::Kind::Crate: Crate(engine, level, prop, "Crate" + n, kit); break;
      case PropDesign::Kind::Supply: Place(SupplyBox(engine, "Supply" + n, &level)->transform(), prop.spawn); break;
      case PropDesign::Kind::Teleport: Teleport(engine, level, prop, "Teleport" + n); break;
    }
  }
}

ThemeLook LookOf(const std::string& theme) {
  if (theme == "docks")
    return {{0.36f, 0.4f, 0.44f, 1.0f}, {0.55f, 0.3f, 0.22f, 1.0f}, {0.2f, 0.45f, 0.6f, 1.0f}, {0.5f, 0.66f, 0.8f, 1.0f}};
  if (theme == "yard")
    return {{0.4f, 0.38f, 0.33f, 1.0f}, {0.62f, 0.55f, 0.3f, 1.0f}, {0.35f, 0.35f, 0.38f, 1.0f}, {0.62f, 0.6f, 0.55f, 1.0f}};
  if (theme == "desert")
    return {{0.78f, 0.68f, 0.46f, 1.0f}, {0.7f, 0.58f, 0.4f, 1.0f}, {0.45f, 0.4f, 0.3f, 1.0f}, {0.8f, 0.72f, 0.55f, 1.0f}};
  if (theme == "fortress")
    return {{0.3f, 0.3f, 0.28f, 1.0f}, {0.38f, 0.38f, 0.42f, 1.0f}, {0.28f, 0.22f, 0.2f, 1.0f}, {0.35f, 0.3f, 0.4f, 1.0f}};
  return {{0.42f, 0.52f, 0.36f, 1.0f}, {0.56f, 0.57f, 0.6f, 1.0f}, {0.5f, 0.33f, 0.18f, 1.0f}, {0.45f, 0.62f, 0.82f, 1.0f}};
}

void MarkAmbience(rg::GameObject& level, const std::string& theme) {
  // What the theme's air holds, marked on the level's root for the effects to come: rain over
  // the docks, leaves and birds in the city, dust in the yards, sand in the desert, snow and
  // polar lights over the fortress.
  if (theme == "docks") {
    level.AddComponent<APERain>();
    level.AddComponent<APERiver>();
    level.AddComponent<APEWaterfall>();
  } else if (theme == "yard") {
    level.AddComponent<APEDusts>();
    level.AddComponent<APEFlies>();
  } else if (theme == "desert") {
    level.AddComponent<APESandShtorm>();
    level.AddComponent<APEAnts>();
  } else if (theme == "fortress") {
    level.AddComponent<APESnow>();
    level.AddComponent<APEPolarLights>();
  } else {
    level.AddComponent<APELeaves>();
    level.AddComponent<APEBirds>();
    level.AddComponent<APEButterflies>();
  }
}

void BuildSky(rg::Engine& engine, rg::GameObject& level, const ThemeLook& look) {
  auto sky = std::make_shared<rg::Material>("Sky" + level.name());
  sky->tint = look.sky;
  level.AddComponent<LevelSky>()->sky = sky;
  auto* turn = level.AddComponent<RotateSkyBox>();
  turn->myMatSky = sky;
  turn->speed = 1.5f;  // degrees a second: the clouds drift
  (void)engine;
}

}  // namespace content

void SupplyPickup::Start() { sound_ = art::CoinPickup(); }

void SupplyPickup::OnTriggerEnter(rg::Collider& other) {
  if (taken_) return;
  rg::GameObject* toucher = &other.gameObject();
  if (rg::Rigidbody* body = other.attachedRigidbody()) toucher = &body->gameObject();
  if (toucher->tag() != "Player") return;
  taken_ = true;
  toucher->SendMessage("ChangeHealth", rg::Arg(Amount), rg::SendMessageOptions::DontRequireReceiver);
  rg::AudioSource::PlayClipAtPoint(sound_ ? sound_ : art::CoinPickup(), transform().position(), 0.8f, 140);
  rg::Transform* parent = transform().parent();
  engine().Destroy(TakeParent && parent ? &parent->gameObject() : &gameObject());
}

void LevelSky::Start() {
  if (sky) rg::RenderSettings::SetSkybox(engine(), sky);
}
