#include "game/world/weapons.h"

#include "game/world/damage.h"
#include "game/world/spawn.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

RG_REGISTER(WeaponBase)
RG_REGISTER(WeaponLauncher, RG_METHOD(Shoot))
RG_REGISTER(WeaponController, RG_METHOD_AS(LaunchWeapon, void (Self::*)()), RG_METHOD(SwitchWeapon))

bool WeaponBase::DoDamageCheck(const rg::GameObject& object) const { return !world::HasTagIn(object, IgnoreTag); }

// ---------------------------------------------------------------- WeaponController

void WeaponController::Awake() {
  WeaponLists.clear();
  for (WeaponLauncher* launcher : gameObject().GetComponentsInChildren<WeaponLauncher>()) {
    launcher->TargetTag = TargetTag;
    WeaponLists.emplace_back(launcher);
  }
  // An object to aim at, named after what this weapon hunts.
  MyTarget = engine().CreateObject(TargetTag.empty() ? "Target" : TargetTag.front());
}

void WeaponController::Start() {
  // Repeats the handover of Awake, so tags changed between the two still reach the launchers;
  // later changes do not.
  for (const rg::Ref<WeaponLauncher>& entry : WeaponLists)
    if (WeaponLauncher* launcher = entry.Get()) {
      launcher->TargetTag = TargetTag;
      launcher->ShowCrosshair = ShowCrosshair;
    }
}

// Every launcher is active every frame, not only the current one.
void WeaponController::Update() {
  for (const rg::Ref<WeaponLauncher>& entry : WeaponLists)
    if (WeaponLauncher* launcher = entry.Get()) launcher->OnActive = true;
}

WeaponLauncher* WeaponController::GetCurrentWeapon() const {
  // The index can be out of range, because LaunchWeapon(int) stores its argument unchecked, and an
  // empty list has no valid index.
  if (CurrentWeapon < 0 || CurrentWeapon >= static_cast<int>(WeaponLists.size())) return nullptr;
  return WeaponLists[static_cast<size_t>(CurrentWeapon)].Get();
}

void WeaponController::LaunchWeapon() {
  if (!GetCurrentWeapon()) return;
  for (size_t i = 0; i < WeaponLists.size(); ++i)
    if (WeaponLauncher* launcher = WeaponLists[i].Get()) launcher->Shoot();
}

void WeaponController::LaunchWeapon(int index) {
  CurrentWeapon = index;
  if (WeaponLauncher* launcher = GetCurrentWeapon()) launcher->Shoot();
}

void WeaponController::SwitchWeapon() {
  CurrentWeapon += 1;
  // With three launchers the index runs 0, 1, 2, 0; with none it stays at 0.
  if (CurrentWeapon >= static_cast<int>(WeaponLists.size())) CurrentWeapon = 0;
}

// ---------------------------------------------------------------- WeaponLauncher

void WeaponLauncher::Start() {
  // The template itself takes this launcher's damage: launchers that share a template leave it
  // with the damage of the one that started last.
  if (rg::GameObject* missile = Missile.Get())
    if (Damage* damage = missile->GetComponent<Damage>()) damage->DamageBase::Damage = DamageToMyPlayer;
  if (!Owner) Owner = &transform().root().gameObject();
  KeepShotsReady();
  rg::AudioSource* source = GetComponent<rg::AudioSource>();
  if (!source) {
    source = gameObject().AddComponent<rg::AudioSource>();
    source->playOnAwake = false;
  }
  audioSource = source;
}

void WeaponLauncher::KeepShotsReady() {
  if (shotsReady_) return;
  shotsReady_ = true;
  constexpr int kBurst = 8;  // shots of one launcher in the air at once, at most, as a rule
  const auto copies = static_cast<size_t>(InfinityAmmo ? kBurst : std::clamp(AmmoMax, 1, kBurst));
  rg::Engine& e = engine();
  if (rg::GameObject* missile = Missile.Get()) {
    // The template carries the tags each shot is given, so that its copies have their room.
    if (DamageBase* damage = missile->GetComponent<DamageBase>()) {
      damage->TargetTag = TargetTag;
      damage->IgnoreTag = IgnoreTag;
    }
    if (WeaponBase* mover = missile->GetComponent<WeaponBase>()) {
      mover->TargetTag = TargetTag;
      mover->IgnoreTag = IgnoreTag;
    }
    e.Reserve(*missile, copies);
    if (const Damage* damage = missile->GetComponent<Damage>())
      if (const rg::GameObject* effect = damage->Effect.Get()) world::ReserveCopies(*effect, 2);
  }
  if (const rg::GameObject* muzzle = Muzzle.Get()) {
    e.Reserve(*muzzle, 2);
    // Each flash burns on the barrel it came from.
    transform().ReserveChildren(2);
    for (const rg::Ref<rg::GameObject>& outer : MissileOuter)
      if (rg::GameObject* barrel = outer.Get()) barrel->transform().ReserveChildren(2);
  }
  if (const rg::GameObject* shell = Shell.Get()) e.Reserve(*shell, 2);
}

void WeaponLauncher::Play(const std::shared_ptr<rg::AudioClip>& sound) {
  if (rg::AudioSource* source = audioSource.Get(); source && sound && source->IsActiveAndEnabled()) source->PlayOneShot(sound);
}

void WeaponLauncher::Shoot() {
  if (InfinityAmmo)
    Ammo = 1;
  else if (Ammo <= 0)
    return;
  const float now = rg::Time::time();
  // Not later than the last shot and one interval: the interval is then added again at the end
  // of the shot, so a launcher held down fires a little more than two intervals apart.
  if (now <= nextFireTime + FireRate) return;
  // Example with a `FireRate` of 0.1: a shot at 5.0 stores 5.0 here and 5.1 at the end, so the
  // next one needs a time after 5.2.
  nextFireTime = now;
  // Gives the spinning part its full speed again; Update() lets it run down.
  torqueTemp = TorqueSpeedAxis;
  Ammo -= 1;

  rg::Transform* muzzlePoint = &transform();
  if (!MissileOuter.empty()) {
    // The remainder keeps the index valid even if the list has become shorter. Two outlets
    // alternate 0, 1, 0. A null entry still uses up its turn, and the shot then leaves from the
    // launcher itself.
    const size_t index = static_cast<size_t>(currentOuter) % MissileOuter.size();
    if (rg::GameObject* outer = MissileOuter[index].Get()) muzzlePoint = &outer->transform();
    currentOuter = static_cast<int>((index + 1) % MissileOuter.size());
  }
  const rg::Vec3 from = muzzlePoint->position();
  const rg::Quat facing = muzzlePoint->rotation();

  if (const rg::GameObject* muzzle = Muzzle.Get()) {
    rg::GameObject* flash = world::Spawn(*muzzle, from, facing);
    flash->transform().SetParent(muzzlePoint);  // it follows the barrel while it burns
    engine().Destroy(flash, MuzzleLifeTime);
  }

  if (const rg::GameObject* missile = Missile.Get()) {
    // The whole volley costs one unit of ammunition, whatever `NumBullet` is.
    for (int i = 0; i < NumBullet; ++i) {
      const rg::Vec3 spread(rg::Random::Range(-Spread, Spread), rg::Random::Range(-Spread, Spread),
                            rg::Random::Range(-Spread, Spread));
      // Spread is in hundredths of the forward vector: a `Spread` of 1 shifts each axis by up to
      // 0.01, roughly half a degree. The direction comes from the launcher, not from the outlet,
      // which supplies the position.
      const rg::Vec3 direction = transform().forward() + spread / 100.0f;
      rg::GameObject* shot = world::Spawn(*missile, from, facing);
      if (DamageBase* damage = shot->GetComponent<DamageBase>()) {
        damage->Owner = Owner;
        damage->TargetTag = TargetTag;
        damage->IgnoreTag = IgnoreTag;
      }
      if (WeaponBase* mover = shot->GetComponent<WeaponBase>()) {
        mover->Owner = Owner;
        mover->Target = target;
        mover->TargetTag = TargetTag;
        mover->IgnoreTag = IgnoreTag;
      }
      shot->transform().SetRotation(rg::LookRotation(direction, shot->transform().up()));
      if (rg::Rigidbody* body = shot->GetComponent<rg::Rigidbody>(); body && RigidbodyProjectile) {
        // The carrier's velocity is set before the force is added, so a shot from a moving vehicle
        // starts with the vehicle's speed.
        if (const rg::GameObject* owner = Owner.Get())
          if (const rg::Rigidbody* carrier = owner->GetComponent<rg::Rigidbody>()) body->SetVelocity(carrier->velocity());
        body->AddForce(direction * ForceShoot);
      }
    }
  }

  if (const rg::GameObject* shell = Shell.Get()) {
    // The shell point goes with the muzzle point just used, by the counter as already advanced.
    const rg::Transform* shellPoint = &transform();
    if (!ShellOuter.empty())
      if (const rg::GameObject* outer = ShellOuter[static_cast<size_t>(currentOuter) % ShellOuter.size()].Get())
        shellPoint = &outer->transform();
    rg::GameObject* spent = world::Spawn(*shell, shellPoint->position(), world::RandomRotation());
    engine().Destroy(spent, ShellLifeTime);
    if (rg::Rigidbody* body = spent->GetComponent<rg::Rigidbody>()) body->AddForce(shellPoint->forward() * ShellOutForce);
  }

  if (!SoundGun.empty()) Play(SoundGun[static_cast<size_t>(rg::Random::Range(0, static_cast<int>(SoundGun.size())))]);
  nextFireTime += FireRate;
}

void WeaponLauncher::Update() {
  const float now = rg::Time::time();
  // Reload() below runs even when the launcher is inactive, so an emptied launcher still refills.
  if (OnActive) {
    if (rg::GameObject* spinning = TorqueObject.Get()) {
      const float dt = rg::Time::deltaTime();
      spinning->transform().Rotate(torqueTemp * dt);
      // Takes off a share equal to the frame time, 2% for a frame of 0.02 s. The clamp keeps a
      // frame longer than a second from turning the spin backwards.
      torqueTemp = glm::mix(torqueTemp, rg::Vec3(0.0f), std::clamp(dt, 0.0f, 1.0f));
    }
    if (Seeker) LockOn(now);
    if (const rg::GameObject* locked = target.Get()) {
      const rg::Vec3 toTarget = locked->transform().position() - transform().position();
      const float distance = glm::length(toTarget);
      // At zero distance there is no direction to divide out, so the target counts as straight
      // ahead.
      const float facing = distance > 0.0f ? glm::dot(transform().forward(), toTarget / distance) : 1.0f;
      // `AimDirection` is the cosine of the widest allowed angle: 0.8 is about 37 degrees off the
      // forward axis. Losing the lock restarts the wait in LockOn().
      if (distance > DistanceLock || facing <= AimDirection) {
        target = nullptr;
        timetolockcount = now;
      }
    }
  }
  Reload(now);
}

void WeaponLauncher::LockOn(float now) {
  const bool waited = timetolockcount + TimeToLock < now;
  candidate = nullptr;
  const rg::Vec3 at = transform().position();
  const rg::Vec3 forward = transform().forward();
  for (const std::string& tag : TargetTag) {
    // Every seeker looks every frame: the tagged objects are visited in place, no list made.
    bool any = false;
    rg::GameObject* nearest = nullptr;
    float best = INFINITY;
    engine().ForEachWithTag(tag, [&](rg::GameObject& tagged) {
      any = true;
      const rg::Vec3 to = tagged.transform().position() - at;
      const float distance = glm::length(to);
      if (distance >= DistanceLock || distance <= 0.0f) return;
      if (glm::dot(forward, to / distance) < AimDirection) return;
      if (distance < best) best = distance, nearest = &tagged;
    });
    if (!any) continue;
    if (rg::GameObject* aimed = AimObject.Get(); aimed && aimed->tag() == tag) {
      if (glm::distance(aimed->transform().position(), at) < DistanceLock) {
        candidate = aimed;
        if (waited) target = aimed;
        continue;
      }
    }
    if (nearest) candidate = nearest;
    if (nearest && waited) target = nearest;
  }
}

// The lock-on display: the lock-on picture over a candidate while the lock waits, the locked
// picture over the target once locked, and the distance to it in metres.
void WeaponLauncher::DrawHUD() {
  rg::Image* mark = LockMark.Get();
  rg::Text* label = LockDistance.Get();
  if (!mark && !label) return;
  const rg::GameObject* locked = target.Get();
  const rg::GameObject* shown = locked ? locked : candidate.Get();
  const rg::Camera* camera = rg::Camera::Main(engine());
  bool visible = ShowHUD && OnActive && Seeker && shown && camera && IsActiveAndEnabled();
  rg::Vec3 at(0.0f);
  if (visible) {
    const auto* ui = engine().FindSystem<rg::UISystem>();
    const rg::Vec2 screen = ui ? ui->screenSize() : rg::UISystem::kDefaultScreenSize;
    at = camera->WorldToScreenPoint(shown->transform().position(), screen);
    visible = at.z > 0.0f;  // behind the view there is nothing to mark
  }
  if (mark) {
    mark->gameObject().SetActive(visible);
    if (visible) {
      mark->transform().SetPosition({at.x, at.y, 0.0f});
      mark->sprite = locked ? TargetLockedTexture : TargetLockOnTexture;
    }
  }
  if (label) {
    label->gameObject().SetActive(visible);
    if (visible) {
      const float distance = glm::distance(shown->transform().position(), transform().position());
      label->SetText(std::to_string(static_cast<int>(std::lround(distance))) + "m.");
    }
  }
}

void WeaponLauncher::LateUpdate() { DrawHUD(); }

void WeaponLauncher::Reload(float now) {
  // Endless ammunition is topped up at each shot and never reloads: no reload sound after every
  // shot, no lost lock.
  if (!Reloading && Ammo < 1 && !InfinityAmmo) {
    target = nullptr;
    timetolockcount = now;
    // Shooting is held off by the empty `Ammo`, not by this flag, which keeps the reload from
    // being started again each frame.
    Reloading = true;
    reloadTimeTemp = now;
    Play(SoundReloading);
  }
  if (!Reloading) return;
  // Two seconds of reload begun at 10 leave (2 + 10 - 10.5) / 2 = 0.75 at 10.5. The last frame can
  // end slightly below 0.
  ReloadingProcess = ReloadTime > 0.0f ? (ReloadTime + reloadTimeTemp - now) / ReloadTime : 0.0f;
  if (now >= reloadTimeTemp + ReloadTime) {
    Reloading = false;
    Play(SoundReloaded);
    Ammo = AmmoMax;
  }
}

// What the barrel points at matters only to a seeker's lock, and only within the lock's reach:
// a thousand guns casting ten kilometres every step, idle or not, was most of a big fight's cost.
void WeaponLauncher::FixedUpdate() {
  if (!OnActive || !Seeker) return;
  rg::Vec3 start = transform().position();
  rg::Vec3 direction = transform().forward();
  // Aimed through the screen: from the view through the pointer, where the player points.
  if (OnScreenAiming)
    if (const rg::Camera* camera = rg::Camera::Main(engine())) {
      const auto* ui = engine().FindSystem<rg::UISystem>();
      const rg::Vec2 screen = ui ? ui->screenSize() : rg::UISystem::kDefaultScreenSize;
      const rg::Vec3 pointer = rg::Input::mousePosition();
      camera->ScreenPointToRay({pointer.x, pointer.y}, screen, start, direction);
    }
  // A ray from the view starts behind the launcher: it reaches that much farther.
  const float range = std::min(static_cast<float>(MaxAimRange), DistanceLock + glm::distance(start, transform().position()));
  rg::RaycastHit hit;
  if (!rg::Physics::Raycast(start, direction, hit, range)) {
    AimPoint = start + direction * range;
    AimObject = nullptr;
    return;
  }
  const rg::GameObject* missile = Missile.Get();
  if (missile && hit.collider()->gameObject().tag() != missile->tag()) {
    AimPoint = hit.point;
    AimObject = &hit.collider()->gameObject();
  }
}
