/*
 * A ray along the camera's view picks the target point, and from then on each physics step moves
 * the character towards it, probes ahead and starts another sticking sequence. These sequences
 * overlap and share the latest probe result. The first to finish, about 2.2 game seconds after the
 * glide began, stops the glide by setting stickToWall.
 */
#include "game/characters/spider_man_controller.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

#include <glm/geometric.hpp>

RG_REGISTER(SpiderManController, RG_METHOD(forward), RG_METHOD(ResetGroundData), RG_METHOD(ResetRayCastDistance))

void SpiderManController::Start() {
  rb = GetComponent<rg::Rigidbody>();
  anime = GetComponent<rg::Animator>();
  if (transform().childCount() > 0) detectionObject = transform().GetChild(0);
  else rg::Log::Error(gameObject().Path() + ": the wall-climber needs its wall probe's origin as its first child");
  if (!rb) rg::Log::Error(gameObject().Path() + ": the wall-climber needs a Rigidbody");
  tempFarwd = frwDistance;
}

void SpiderManController::forward() {
  if (stop) return;
  const rg::GameObject* camera = mainCam.Get();
  if (!camera) {
    rg::Log::Error(gameObject().Path() + ": the web needs mainCam to aim");
    return;
  }
  rg::RaycastHit web;
  const rg::Transform& view = camera->transform();
  if (!rg::Physics::Raycast(view.position(), view.forward(), web, range)) return;
  // The first collider on the web's way decides: the character's own body refuses the zip.
  if (!web.collider() || !web.collider()->gameObject().CompareTag("Building") || canStickAgain) return;
  // The zip is spent from here on; a ray that met nothing, or something other than a building, has
  // already returned and leaves the web usable.
  newposition = web.point;
  canStickAgain = true;
  stop = true;
}

void SpiderManController::FixedUpdate() {
  if (stickToWall || !canStickAgain) return;
  rg::Transform& self = transform();
  // Covers a share of the remaining way, so the glide slows as it nears: with a 0.02 second step
  // the share is 0.1, and 10 metres left become 9, then 8.1.
  self.SetPosition(rg::Lerp(self.position(), newposition, rg::Clamp01(kGlideRate * rg::Time::fixedDeltaTime())));
  hit = rg::RaycastHit{};
  if (const rg::Transform* probe = detectionObject.Get())
    rg::Physics::SphereCast(probe->position(), radius, self.forward(), hit, frwDistance, myMask);
  StartCoroutine(StickToWall(hit.collider() ? &hit.collider()->gameObject() : nullptr, hit.normal));
}

rg::Routine SpiderManController::StickToWall(rg::Ref<rg::GameObject>, rg::Vec3) {
  co_await rg::WaitForSeconds(kStickDelay);
  if (rg::Animator* a = anime.Get()) a->SetBool("WallRun", true);
  if (rg::Rigidbody* body = rb.Get()) {
    body->SetUseGravity(false);
    // Clinging means staying put: what the fall gathered before gravity went off would
    // otherwise carry the character down and off the wall.
    body->SetVelocity(rg::Vec3(0.0f));
  }
  // A zero normal means the probe met nothing, and the character keeps its rotation.
  if (glm::length(hit.normal) > 0.0f) {
    rg::Transform& self = transform();
    self.SetRotation(rg::FromToRotation(self.up(), hit.normal) * self.rotation());
  }
  co_await rg::WaitForSeconds(kApproachTime);
  canStickAgain = false;
  stickToWall = true;
}

void SpiderManController::ResetGroundData() {
  if (rg::Rigidbody* body = rb.Get()) body->SetIsKinematic(false);
  rg::Transform& self = transform();
  self.SetRotation(rg::FromToRotation(self.up(), rg::Vectors::up) * self.rotation());
  if (rg::Animator* a = anime.Get()) a->SetBool("WallRun", false);
  // Stays zero until the delayed call restores the reach that Start saved in tempFarwd.
  frwDistance = 0.0f;
  Invoke("ResetRayCastDistance", kProbeRestTime);
  stickToWall = false;
}

void SpiderManController::ResetRayCastDistance() { frwDistance = tempFarwd; }
