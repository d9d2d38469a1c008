#include "game/world/targets.h"

#include "game/gameplay/game_manager.h"
#include "game/world/enemies.h"
#include "game/world/spawn.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

RG_REGISTER(CollisionController, RG_METHOD(ApplyDamage), RG_METHOD(Effectsss))
RG_REGISTER(DamageController)
RG_REGISTER(RayShoot)

void CollisionController::Start() {
  TotalHealth = static_cast<float>(HP);
  // It dies once: its wreck is copied with the level rather than in the frame it falls.
  if (const rg::GameObject* effect = Effect.Get()) world::ReserveCopies(*effect, 1);
  if (!HealthBar) rg::Log::Error(gameObject().Path() + ": a CollisionController needs its HealthBar");
}

void CollisionController::ApplyDamage(int damage) {
  if (HP <= 0) return;  // already dead
  rg::ShapeRenderer::FlashHit(gameObject());
  HP -= damage;
  // The image keeps the fill within 0 and 1; a target that started without points shows empty.
  if (rg::Image* bar = HealthBar.Get()) bar->SetFillAmount(TotalHealth > 0.0f ? static_cast<float>(HP) / TotalHealth : 0.0f);
  if (HP > 0) return;
  // A wreck neither walks, drives nor fires in the seconds before it is cleared away.
  if (auto* robot = GetComponent<RobotMovementController>()) {
    robot->SetEnabled(false);
    if (IsRobot) robot->Dead = true;
  }
  if (auto* car = GetComponent<CarMovementController>()) {
    car->SetEnabled(false);
    car->StopCar = true;  // its wheels stop turning
  }
  if (auto* chaser = GetComponent<MovetoWayPoint>()) chaser->SetEnabled(false);
  Dead();
}

void CollisionController::Dead() {
  if (IsRobot) {
    if (auto* animation = GetComponent<rg::Animation>()) animation->Play("Death");
    // Rays and projectiles pass through the wreck.
    if (auto* capsule = GetComponent<rg::CapsuleCollider>()) capsule->SetEnabled(false);
  }
  if (rg::Image* bar = HealthBar.Get()) bar->gameObject().SetActive(false);
  SetEnabled(false);
  if (auto* agent = GetComponent<rg::NavMeshAgent>()) agent->SetEnabled(false);
  gameObject().SendMessage("RemoveMinimapMarker", {}, rg::SendMessageOptions::DontRequireReceiver);
  // Both belong to the object: an effect due after the removal is never seen.
  Invoke("Effectsss", TimeToEffect);
  engine().Destroy(&gameObject(), TimeToDestroy);
  // Counted at the moment of death, without waiting for `TimeToDestroy`.
  GameManager::Instance().TaskComplete();
}

void CollisionController::Effectsss() {
  if (const rg::GameObject* effect = Effect.Get())
    world::Spawn(*effect, transform().position(), transform().localRotation());
}

void DamageController::OnCollisionEnter(const rg::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->tag() != "Beam") return;
  const rg::GameObject* holder = engine().FindWithTag("Slider");
  if (rg::Slider* slider = holder ? holder->GetComponent<rg::Slider>() : nullptr) slider->SetValue(slider->value() - kBeamDamage);
}

void RayShoot::Start() {
  const rg::Vec3 from = transform().position();
  const rg::Vec3 along = transform().forward();
  const float range = static_cast<float>(Range);
  rg::RaycastHit hit;
  rg::GameObject* struck = nullptr;
  if (rg::Physics::Raycast(from, along, hit, range, rg::Physics::kAllLayers)) {
    AimPoint = hit.point;
    struck = &hit.collider()->gameObject();
  } else {
    // A miss still has an end point, so the impact is spawned and the beam drawn at full range;
    // `struck` stays null and no damage is sent.
    AimPoint = from + along * range;
  }
  rg::GameObject* impact = nullptr;
  if (const rg::GameObject* explosion = Explosion.Get()) impact = world::Spawn(*explosion, AimPoint, transform().rotation());
  // Not filtered by tags: whatever the ray meets is told.
  if (struck) struck->SendMessage("ApplyDamage", rg::Arg(DamageBase::Damage), rg::SendMessageOptions::DontRequireReceiver);
  // The impact's own area damage follows the shooter's targets.
  if (impact)
    if (DamageBase* area = impact->GetComponent<DamageBase>()) area->TargetTag = TargetTag;
  if (rg::LineRenderer* beam = Trail.Get()) {
    // The beam needs two points before they can be set; points beyond the second are left as they
    // are.
    if (beam->positionCount() < 2) beam->SetPositionCount(2);
    beam->SetPosition(0, from);
    beam->SetPosition(1, AimPoint);
  }
  // Delayed so that the beam and its object remain for `LifeTime` seconds after the single cast.
  engine().Destroy(&gameObject(), LifeTime);
}
