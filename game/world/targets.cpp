#include "game/world/targets.h"

#include "game/gameplay/game_manager.h"
#include "game/world/enemies.h"
#include "game/world/spawn.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

RG_REGISTER(CollisionController, RG_METHOD(ApplyDamage), RG_METHOD(Effectsss))
RG_REGISTER(DamageController)

void CollisionController::Start() {
  TotalHealth = static_cast<float>(HP);
  if (!HealthBar) rg::Log::Error(gameObject().Path() + ": a CollisionController needs its HealthBar");
}

void CollisionController::ApplyDamage(int damage) {
  if (HP <= 0) return;  // already dead
  HP -= damage;
  // The image keeps the fill within 0 and 1; a target that started without points shows empty.
  if (rg::Image* bar = HealthBar.Get()) bar->SetFillAmount(TotalHealth > 0.0f ? static_cast<float>(HP) / TotalHealth : 0.0f);
  if (HP > 0) return;
  if (IsRobot)
    if (auto* robot = GetComponent<RobotMovementController>()) {
      robot->SetEnabled(false);
      robot->Dead = true;
    }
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
