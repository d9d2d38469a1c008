#include "content/scenes/character_rigs.h"

#include "game/characters/third_person_character.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace content {
namespace {

std::shared_ptr<rg::AnimationClip> Clip(const char* name, float length, float metresPerSecond) {
  auto clip = std::make_shared<rg::AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->rootVelocity = {0.0f, 0.0f, metresPerSecond};
  return clip;
}

// Heavy robots: a measured walk and a run that shakes the ground.
constexpr float kWalkSpeed = 1.8f;
constexpr float kRunSpeed = 5.0f;

}  // namespace

std::shared_ptr<const rg::AnimatorController> WalkerLocomotion() {
  static const std::shared_ptr<const rg::AnimatorController> controller = [] {
    using rg::ConditionMode;
    using rg::Motion;
    using rg::ParameterType;
    auto c = std::make_shared<rg::AnimatorController>();
    c->parameters = {{"Forward", ParameterType::Float}, {"Turn", ParameterType::Float},
                     {"Jump", ParameterType::Float},    {"JumpLeg", ParameterType::Float},
                     {"OnGround", ParameterType::Bool, 1.0f}};
    rg::AnimatorLayer base{"Base Layer", {}, "Grounded", {}};
    base.states.push_back({"Grounded", Motion::BlendBy("Forward", {{0.0f, Clip("Idle", 2.0f, 0.0f)},
                                                                   {0.5f, Clip("Walk", 1.2f, kWalkSpeed)},
                                                                   {1.0f, Clip("Run", 0.8f, kRunSpeed)}})});
    base.states.push_back({"Airborne", Motion::BlendBy("Jump", {{-9.0f, Clip("Fall", 1.0f, 0.0f)},
                                                                {9.0f, Clip("Rise", 1.0f, 0.0f)}})});
    base.transitions = {{"Grounded", "Airborne", {{"OnGround", ConditionMode::IfNot}}, false, 1.0f, 0.1f},
                        {"Airborne", "Grounded", {{"OnGround", ConditionMode::If}}, false, 1.0f, 0.15f}};
    c->layers.push_back(base);
    return c;
  }();
  return controller;
}

void RigWalker(rg::GameObject& body) {
  auto* rb = body.AddComponent<rg::Rigidbody>();
  rb->SetMass(200.0f);
  auto* capsule = body.AddComponent<rg::CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(2.0f);
  capsule->SetCenter({0.0f, 1.0f, 0.0f});
  body.AddComponent<rg::Animator>()->SetController(WalkerLocomotion());
  // The ground ray reaches a little below the feet, so that the physics' contact margin and
  // small steps do not lift the robot off its animation.
  body.AddComponent<ThirdPersonCharacterPell>()->m_GroundCheckDistance = 0.3f;
  body.AddComponent<ThirdPersonUserControlPell>();
}

}  // namespace content
