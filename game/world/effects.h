// Effects placed on spawned objects: an explosion's push and sound, a burst of flying pieces, a
// fading flash and a wreck that smokes, fades and goes.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/work_list.h"

#include <memory>
#include <vector>

namespace rg {
class AudioClip;
class Collider;
class ParticleSystem;
class Rigidbody;
class ShapeRenderer;
}

class Explosion : public rg::Component {
  RG_COMPONENT(Explosion, rg::Component)

  int Force = 0;
  int Radius = 0;
  std::vector<std::shared_ptr<rg::AudioClip>> Sounds;

  static constexpr float kUpwardsModifier = 3.0f;

 private:
  // Kept for the next blast of a pooled copy.
  rg::WorkList<rg::Collider*, 32> reached_;
  rg::WorkList<rg::Rigidbody*, 32> pushed_;

 public:

 protected:
  void Start() override;
};

class ExplosionObject : public rg::Component {
  RG_COMPONENT(ExplosionObject, rg::Component)

  rg::Vec3 Force{0.0f};
  rg::Ref<rg::GameObject> Piece;
  int Num = 0;
  int Scale = 0;
  std::vector<std::shared_ptr<rg::AudioClip>> Sounds;
  float LifeTimeObject = 0.0f;
  bool RandomScale = false;

 protected:
  void Start() override;
};

// A flash that fades: the light on its object loses LightMult of intensity per second.
class FlashLight : public rg::Component {
  RG_COMPONENT(FlashLight, rg::Component)

  float LightMult = 2.0f;

 protected:
  void Update() override;
};

// What is left of a destroyed machine: after `Delay` seconds its smoke stops rising and its
// shapes fade out over `FadeTime`; once faded and its last smoke is gone, the object is removed.
class FadeAway : public rg::Component {
  RG_COMPONENT(FadeAway, rg::Component)

  float Delay = 8.0f;
  float FadeTime = 3.0f;

 protected:
  void Start() override;
  void Update() override;

 private:
  static constexpr size_t kParts = 32;  // of a machine's wreck, and more
  float born_ = 0.0f;
  rg::WorkList<float, kParts> alphas_;  // of the shapes, as they were
  // Kept between frames, so that a fading wreck allocates nothing.
  rg::WorkList<rg::ShapeRenderer*, kParts> shapes_;
  rg::WorkList<rg::ParticleSystem*, kParts> smokes_;
};
