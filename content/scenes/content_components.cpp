#include "content/scenes/content_components.h"

#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/menus/scene_loading.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <algorithm>

RG_REGISTER(FinishPoint)
RG_REGISTER(PanelSwitch, RG_METHOD(Show), RG_METHOD(Hide))
RG_REGISTER(FadeOverlay)
RG_REGISTER(ChaseCamera)
RG_REGISTER(BackKeyExit)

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

rg::GameObject* ChaseCamera::Target() const {
  rg::GameObject* any = nullptr;
  for (rg::GameObject* player : engine().FindGameObjectsWithTag("Player")) {
    if (!player->activeInHierarchy()) continue;
    if (player->name().rfind("PlayerBody", 0) == 0) return player;
    if (!any) any = player;
  }
  return any;
}

void ChaseCamera::LateUpdate() {
  const rg::GameObject* target = Target();
  if (!target) return;
  const rg::Transform& body = target->transform();
  const float yaw = body.eulerAngles().y;
  const rg::Vec3 wanted = body.position() + rg::Euler(0.0f, yaw, 0.0f) * offset;
  // Real time: the view keeps up while the game is paused at time scale 0.
  const float share = 1.0f - std::exp(-catchUp * rg::Time::unscaledDeltaTime());
  rg::Transform& self = transform();
  self.SetPosition(placed_ ? rg::Lerp(self.position(), wanted, share) : wanted);
  placed_ = true;
  self.LookAt(body.position() + rg::Vec3(0.0f, lookHeight, 0.0f));
}

void BackKeyExit::Update() {
  rg::GameObject* panel = ExitPanel.Get();
  if (!panel || !scene_loading::BackKeyPressed()) return;
  for (const rg::Ref<rg::GameObject>& other : Blockers)
    if (const rg::GameObject* shown = other.Get(); shown && shown->activeInHierarchy()) return;
  Orv_GameController* controller = Controller.Get();
  if (panel->activeSelf()) {
    panel->SetActive(false);
    if (controller) controller->ResumeGame();
  } else {
    panel->SetActive(true);
    // The level freezes as for the store; no advert covers the question.
    if (controller) controller->StorePlay();
  }
}
