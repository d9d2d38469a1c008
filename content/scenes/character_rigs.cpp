/*
 * Builds the animation graph of a walking robot and puts the parts it needs on a game object. The
 * graph is made once and shared: small helpers make the clips, the states blend or play them, and
 * the transitions switch states on parameters set from outside. Movement is part of the clips, as
 * a forward root velocity, and so are the foot, impact and damage events. Rigging an object adds
 * body, capsule and animator first and the motor and stick input after them.
 */
#include "content/scenes/character_rigs.h"

#include "game/characters/third_person_character.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

#include <vector>

namespace content {
namespace {

// The root velocity points along local z only, so a clip carries the character forward and never
// sideways. A speed of 0 makes it play on the spot. Looping keeps its default here; OneShot turns
// it off.
std::shared_ptr<rg::AnimationClip> Clip(const char* name, float length, float metresPerSecond,
                                        std::vector<rg::AnimationClip::Event> events = {}) {
  auto clip = std::make_shared<rg::AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->rootVelocity = {0.0f, 0.0f, metresPerSecond};
  clip->events = std::move(events);
  return clip;
}

// A stomp plays once: the foot lands, and the ground shakes a moment later.
std::shared_ptr<rg::AnimationClip> OneShot(const char* name, float length, std::vector<rg::AnimationClip::Event> events) {
  auto clip = Clip(name, length, 0.0f, std::move(events));
  clip->loop = false;
  return clip;
}

// Each foot meets the ground once a cycle.
std::vector<rg::AnimationClip::Event> Steps() { return {{0.25f, "LeftFoot", {}}, {0.75f, "RightFoot", {}}}; }

// Heavy robots: a measured walk and a run that shakes the ground.
constexpr float kWalkSpeed = 1.8f;
constexpr float kRunSpeed = 5.0f;
// The stomps' damage at their impact moment.
constexpr float kStompDamage = 40.0f;
constexpr float kQuakeDamage = 25.0f;

}  // namespace

std::shared_ptr<const rg::AnimatorController> WalkerLocomotion() {
  // A function-local static: the first call builds the graph and later calls return the same one.
  // It is handed out as const because every rigged robot shares it, and a change for one would
  // change them all.
  static const std::shared_ptr<const rg::AnimatorController> controller = [] {
    using rg::ConditionMode;
    using rg::Motion;
    using rg::ParameterType;
    auto c = std::make_shared<rg::AnimatorController>();
    // OnGround starts at 1, that is true. Starting false, it would meet the condition from
    // Grounded to Airborne at once and the robot would begin in its fall.
    c->parameters = {{"Forward", ParameterType::Float}, {"Turn", ParameterType::Float},
                     {"Jump", ParameterType::Float},    {"JumpLeg", ParameterType::Float},
                     {"OnGround", ParameterType::Bool, 1.0f}, {"Aim", ParameterType::Bool},
                     {"Shoot", ParameterType::Bool},    {"Stomp", ParameterType::Trigger},
                     {"Stomp2", ParameterType::Trigger}};
    rg::AnimatorLayer base{"Base Layer", {}, "Grounded", {}};
    // The thresholds set the gait: Forward 0 stands, 0.5 walks at 1.8 and 1 runs at 5.0. A value
    // of 0.75 lies halfway between walk and run.
    base.states.push_back({"Grounded", Motion::BlendBy("Forward", {{0.0f, Clip("Idle", 2.0f, 0.0f)},
                                                                   {0.5f, Clip("Walk", 1.2f, kWalkSpeed, Steps())},
                                                                   {1.0f, Clip("Run", 0.8f, kRunSpeed, Steps())}})});
    // Jump spans -9 to 9, so 0, the top of a jump, is an even mix of Fall and Rise.
    base.states.push_back({"Airborne", Motion::BlendBy("Jump", {{-9.0f, Clip("Fall", 1.0f, 0.0f)},
                                                                {9.0f, Clip("Rise", 1.0f, 0.0f)}})});
    // Aiming, the robot walks with its gun raised, forward or back, at the speed of its walk.
    base.states.push_back({"Aiming", Motion::BlendBy("Forward", {{0.0f, Clip("AimIdle", 2.0f, 0.0f)},
                                                                 {1.0f, Clip("AimWalk", 1.2f, kWalkSpeed, Steps())}})});
    // Same thresholds as Aiming, so starting or ending fire at the same Forward does not change
    // the walking speed. Neither state has a run: Forward 1 gives 1.8 here, not 5.0.
    base.states.push_back({"Shooting", Motion::BlendBy("Forward", {{0.0f, Clip("ShootIdle", 0.3f, 0.0f)},
                                                                   {1.0f, Clip("ShootWalk", 1.2f, kWalkSpeed, Steps())}})});
    base.states.push_back({"Stomp", Motion::Clip(OneShot("Stomp", 1.2f, {{0.45f, "StompHit", {}},
                                                                            {0.5f, "Damage", rg::Arg(kStompDamage)}}))});
    // The second stomp raises Damage1 where the first raises Damage, so the receiver can tell them
    // apart. The damage travels as the event's argument: 25 here, 40 for the first.
    base.states.push_back({"Stomp2", Motion::Clip(OneShot("Stomp2", 1.0f, {{0.5f, "Damage1", rg::Arg(kQuakeDamage)}}))});
    // Airborne and both stomps are entered from Grounded only, so an aiming robot has to leave its
    // aim first. The stomps return without a condition: their exit flag with time 1.0 lets the
    // clip play through. Shooting has two ways out: to Aiming when Shoot clears, and straight to
    // Grounded when Aim clears, even with Shoot still set.
    base.transitions = {{"Grounded", "Airborne", {{"OnGround", ConditionMode::IfNot}}, false, 1.0f, 0.1f},
                        {"Airborne", "Grounded", {{"OnGround", ConditionMode::If}}, false, 1.0f, 0.15f},
                        {"Grounded", "Stomp", {{"Stomp", ConditionMode::If}}, false, 1.0f, 0.1f},
                        {"Grounded", "Stomp2", {{"Stomp2", ConditionMode::If}}, false, 1.0f, 0.1f},
                        {"Stomp", "Grounded", {}, true, 1.0f, 0.2f},
                        {"Stomp2", "Grounded", {}, true, 1.0f, 0.2f},
                        {"Grounded", "Aiming", {{"Aim", ConditionMode::If}}, false, 1.0f, 0.2f},
                        {"Aiming", "Shooting", {{"Shoot", ConditionMode::If}}, false, 1.0f, 0.05f},
                        {"Shooting", "Aiming", {{"Shoot", ConditionMode::IfNot}}, false, 1.0f, 0.1f},
                        {"Aiming", "Grounded", {{"Aim", ConditionMode::IfNot}}, false, 1.0f, 0.2f},
                        {"Shooting", "Grounded", {{"Aim", ConditionMode::IfNot}}, false, 1.0f, 0.2f}};
    c->layers.push_back(base);
    return c;
  }();
  return controller;
}

// Adds its components without looking for existing ones, so it is meant to be called once for an
// object.
void RigWalker(rg::GameObject& body) {
  auto* rb = body.AddComponent<rg::Rigidbody>();
  rb->SetMass(200.0f);
  auto* capsule = body.AddComponent<rg::CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(2.0f);
  // Half of the height of 2, so the capsule spans 0 to 2 and the object's origin is at the feet.
  capsule->SetCenter({0.0f, 1.0f, 0.0f});
  body.AddComponent<rg::Animator>()->SetController(WalkerLocomotion());
  // The ground ray reaches a little below the feet, so that the physics' contact margin and
  // small steps do not lift the robot off its animation.
  body.AddComponent<ThirdPersonCharacterPell>()->m_GroundCheckDistance = 0.3f;
  body.AddComponent<ThirdPersonUserControlPell>();
}

}  // namespace content
