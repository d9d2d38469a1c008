#include "game/world/kill_floor.h"

#include "game/gameplay/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"

RG_REGISTER(KillFloor)

namespace {
// Enough to finish any enemy: hit points are at most 100000.
constexpr int kFatalDamage = 1000000;
}  // namespace

// Room for a fight's bodies, shots included, so that a sweep in a busy moment makes no list.
void KillFloor::Awake() { bodies_.reserve(1024); }

void KillFloor::Update() {
  sinceSweep_ += rg::Time::deltaTime();
  if (sinceSweep_ < sweepInterval) return;
  sinceSweep_ = 0.0f;
  Sweep();
}

// Only bodies fall: what has no rigid body stays where the level put it.
void KillFloor::Sweep() {
  engine().FindObjectsOfType(bodies_);
  for (rg::Rigidbody* body : bodies_) {
    rg::GameObject& object = body->gameObject();
    if (object.IsDestroyPending() || object.transform().position().y >= height) continue;
    if (object.transform().root().gameObject().CompareTag("Player")) {
      body->SetIsKinematic(true);  // it hangs there instead of falling to the far end of the numbers
      if (reported_) continue;
      reported_ = true;
      rg::Log::Info("The player fell off the world");
      GameManager::Instance().GameLoose(fallReason);
      continue;
    }
    const rg::Ref<rg::GameObject> alive = &object;
    object.SendMessage("ApplyDamage", rg::Arg(kFatalDamage), rg::SendMessageOptions::DontRequireReceiver);
    if (alive && !alive->IsDestroyPending()) engine().Destroy(alive.Get());
  }
}
