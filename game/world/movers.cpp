/*
 * Flies projectiles in two rhythms: physics steps set the body's velocity from the current heading
 * and speed, while the missile's updates turn that heading and manage its target. Start schedules
 * the removal, so a shot that meets nothing still goes. A launcher may have filled Target at the
 * shot; a seeker searches only while it is empty.
 */
#include "game/world/movers.h"

#include "game/world/damage.h"
#include "game/world/spawn.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"

#include <cmath>

RG_REGISTER(MoverMissile)
RG_REGISTER(MoverBullet)

// ---------------------------------------------------------------- MoverMissile

void MoverMissile::Start() {
  timeCount = rg::Time::time();
  engine().Destroy(&gameObject(), LifeTime);
}

void MoverMissile::FixedUpdate() {
  const float step = rg::Time::fixedDeltaTime();
  if (rg::Rigidbody* body = GetComponent<rg::Rigidbody>()) {
    const rg::Vec3 wobble(rg::Random::Range(-Noise.x, Noise.x), rg::Random::Range(-Noise.y, Noise.y),
                          rg::Random::Range(-Noise.z, Noise.z));
    body->SetVelocity(transform().forward() * Speed * step + wobble);
  }
  if (Speed < SpeedMax) Speed += SpeedMult * step;
}

void MoverMissile::Update() {
  const float now = rg::Time::time();
  // With the default 5 seconds of life this holds from 4.5 seconds on, in each update until the
  // missile is gone.
  if (now >= timeCount + LifeTime - kBurstLead)
    if (Damage* payload = GetComponent<Damage>()) payload->Active();

  if (const rg::GameObject* chased = Target.Get()) {
    const rg::Vec3 to = chased->transform().position() - transform().position();
    if (glm::length(to) > 0.0f) {
      const rg::Quat towards = rg::LookRotation(to);
      transform().SetRotation(rg::Slerp(transform().rotation(), towards, rg::Time::deltaTime() * Damping));
      // Checked after this frame's turn: at 0.5, a target more than 60 degrees off the nose is let
      // go.
      if (glm::dot(transform().forward(), glm::normalize(to)) < TargetLockDirection) Target = nullptr;
    }
  }
  if (Seeker) {
    if (timetorock <= DurationLock) {
      ++timetorock;
    } else if (!locked && !Target) {
      rg::GameObject* nearest = nullptr;
      // Both the reach and the best so far: from 70, a candidate at 50 makes a later one at 60
      // fail.
      float best = static_cast<float>(DistanceLock);
      // A missile looks every step until it locks: the tagged objects are visited in place.
      for (const std::string& tag : TargetTag)
        engine().ForEachWithTag(tag, [&](rg::GameObject& candidate) {
          const rg::Vec3 to = candidate.transform().position() - transform().position();
          const float distance = glm::length(to);
          if (distance >= best || distance <= 0.0f) return;
          if (glm::dot(transform().forward(), to / distance) < TargetLockDirection) return;
          best = distance;
          nearest = &candidate;
        });
      if (nearest) {
        Target = nearest;
        locked = true;
      }
    }
  }
  // A lost target reopens the search at the next update without a new wait, as timetorock is not
  // reset.
  if (!Target) locked = false;
}

// ---------------------------------------------------------------- MoverBullet

void MoverBullet::Start() { engine().Destroy(&gameObject(), static_cast<float>(Lifetime)); }

void MoverBullet::FixedUpdate() {
  const float step = rg::Time::fixedDeltaTime();
  if (rg::Rigidbody* body = GetComponent<rg::Rigidbody>()) {
    if (!RigidbodyProjectile) {
      body->SetVelocity(transform().forward() * Speed);
    } else if (const rg::Vec3 v = body->velocity(); glm::length(v) > 0.0f) {
      // Here physics owns the path and only the nose follows it; a body at rest gives no direction
      // to face.
      transform().SetRotation(rg::LookRotation(v, transform().up()));
    }
  }
  if (Speed < SpeedMax) Speed += SpeedMult * step;
}
