/*
 * Drives four independent effects that begin when their spawned object starts. Two do their work
 * once in Start, pushing the bodies nearby or throwing out copies of a piece; the other two work
 * frame by frame, dimming a light or fading a wreck until it is removed.
 */
#include "game/world/effects.h"

#include "game/world/spawn.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

#include <algorithm>

RG_REGISTER(Explosion)
RG_REGISTER(ExplosionObject)
RG_REGISTER(FlashLight)
RG_REGISTER(FadeAway)

// Every body within the radius is pushed once, however many colliders it has there.
void Explosion::Start() {
  const rg::Vec3 centre = transform().position();
  world::PlayOneOf(Sounds, centre);
  const float radius = static_cast<float>(Radius);
  // A reused copy still lists the bodies of its last blast; without the clear they would be
  // skipped this time.
  pushed_.clear();
  rg::Physics::OverlapSphere(centre, radius, reached_);
  for (rg::Collider* collider : reached_) {
    rg::Rigidbody* body = collider->attachedRigidbody();
    if (!body || std::find(pushed_.begin(), pushed_.end(), body) != pushed_.end()) continue;
    pushed_.push_back(body);
    body->AddExplosionForce(static_cast<float>(Force), centre, radius, kUpwardsModifier);
  }
}

void ExplosionObject::Start() {
  const rg::Vec3 centre = transform().position();
  world::PlayOneOf(Sounds, centre);
  const rg::GameObject* piece = Piece.Get();
  if (!piece) return;
  for (int i = 0; i < Num; ++i) {
    // Whole steps, divided by ten below, scatter the pieces up to one unit sideways and from one
    // unit below to two above the centre.
    const rg::Vec3 offset(static_cast<float>(rg::Random::Range(-10, 10)), static_cast<float>(rg::Random::Range(-10, 20)),
                          static_cast<float>(rg::Random::Range(-10, 10)));
    rg::GameObject* flying = world::Spawn(*piece, centre + offset / 10.0f, world::RandomRotation());
    engine().Destroy(flying, LifeTimeObject);
    const int scale = RandomScale ? rg::Random::Range(1, Scale) : Scale;
    // A scale of zero or less leaves the piece at its template's size.
    if (scale > 0) flying->transform().SetLocalScale(rg::Vec3(static_cast<float>(scale)));
    if (rg::Rigidbody* body = flying->GetComponent<rg::Rigidbody>())
      body->AddForce({rg::Random::Range(-Force.x, Force.x), rg::Random::Range(-Force.y, Force.y),
                      rg::Random::Range(-Force.z, Force.z)});
  }
}

void FlashLight::Update() {
  if (rg::Light* light = GetComponent<rg::Light>()) light->intensity -= LightMult * rg::Time::deltaTime();
}

void FadeAway::Start() {
  born_ = rg::Time::time();
  gameObject().GetComponentsInChildren(shapes_, true);
  alphas_.clear();
  for (const rg::ShapeRenderer* shape : shapes_) alphas_.push_back(shape->color.a);
}

void FadeAway::Update() {
  const float age = rg::Time::time() - born_;
  if (age < Delay) return;
  // With Delay 8 and FadeTime 3, an age of 9.5 gives 1 - 1.5 / 3 = 0.5. A FadeTime of zero drops
  // straight to 0 once the delay is over.
  const float left = FadeTime > 0.0f ? std::clamp(1.0f - (age - Delay) / FadeTime, 0.0f, 1.0f) : 0.0f;
  gameObject().GetComponentsInChildren(shapes_, true);
  // Scaling the alpha stored at the start, not the current one, keeps the fade linear instead of
  // compounding each frame. Shapes and alphas pair by index, so the order of the shapes must not
  // change.
  for (size_t i = 0; i < shapes_.size() && i < alphas_.size(); ++i) shapes_[i]->color.a = alphas_[i] * left;
  bool smoking = false;
  gameObject().GetComponentsInChildren(smokes_, true);
  for (rg::ParticleSystem* smoke : smokes_) {
    if (smoke->isPlaying()) smoke->Stop();
    smoking = smoking || smoke->particleCount() > 0;
  }
  if (left <= 0.0f && !smoking) engine().Destroy(&gameObject());
}
