#include "content/scenes/content_components.h"

#include "game/gameplay/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <algorithm>

RG_REGISTER(FinishPoint)
RG_REGISTER(PanelSwitch, RG_METHOD(Show), RG_METHOD(Hide))
RG_REGISTER(FadeOverlay)

void FinishPoint::OnTriggerEnter(rg::Collider& other) {
  // The body's colliders may sit on its children; the player is the tagged root.
  if (reported || !other.transform().root().gameObject().CompareTag("Player")) return;
  reported = true;
  GameManager::Instance().TaskComplete();
}

void FinishPoint::LateUpdate() {
  auto* beacon = GetComponent<rg::ShapeRenderer>();
  const auto* trigger = GetComponent<rg::BoxCollider>();
  if (beacon && trigger) beacon->SetEnabled(trigger->enabled());
}

void PanelSwitch::Show() { gameObject().SetActive(true); }
void PanelSwitch::Hide() { gameObject().SetActive(false); }

void FadeOverlay::Update() {
  const rg::Animator* animator = GetComponent<rg::Animator>();
  rg::CanvasGroup* group = GetComponent<rg::CanvasGroup>();
  if (!animator || !group) return;
  const float step = speed * rg::Time::deltaTime();
  if (animator->GetBool("Out")) group->alpha = std::max(0.0f, group->alpha - step);
  if (animator->GetBool("In")) group->alpha = std::min(1.0f, group->alpha + step);
}
