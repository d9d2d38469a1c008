#include "content/scenes/content_components.h"

#include "game/gameplay/game_manager.h"
#include "platform/physics/physics.h"

RG_REGISTER(FinishPoint)
RG_REGISTER(PanelSwitch, RG_METHOD(Show), RG_METHOD(Hide))

void FinishPoint::OnTriggerEnter(rg::Collider& other) {
  // The body's colliders may sit on its children; the player is the tagged root.
  if (reported || !other.transform().root().gameObject().CompareTag("Player")) return;
  reported = true;
  GameManager::Instance().TaskComplete();
}

void PanelSwitch::Show() { gameObject().SetActive(true); }
void PanelSwitch::Hide() { gameObject().SetActive(false); }
