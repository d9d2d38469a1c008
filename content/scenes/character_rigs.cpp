/*
 * Shows a walking machine's state through its animator, and puts together the components a
 * playable walker needs. RigWalker adds the physics body, the model or a plain capsule in its
 * place, an animator with the graph from WalkerLocomotion, then the motor, the stick input and
 * MachinePose. From there MachinePose and the graph meet only in parameter names: the pose sets
 * "Hit", "WebThrow", "Die" and "Crouch", and the graph's transitions read them. A name changed on
 * one side must change on the other, since both are plain strings.
 */
#include "content/scenes/character_rigs.h"

#include "content/models/model_library.h"
#include "content/scenes/looks.h"
#include "game/characters/player_controller.h"
#include "game/characters/player_health.h"
#include "platform/audio/audio.h"
#include "game/characters/third_person_character.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

#include <vector>

// The listed methods are the ones reached by name, from messages such as "DamageGot" and from the
// walk clips' foot events, so a rename has to be carried into the content as well.
RG_REGISTER(MachinePose, RG_METHOD(DamageGot), RG_METHOD(Throw), RG_METHOD(LeftFoot), RG_METHOD(RightFoot))

namespace {
// The robot's controller plays its own footfalls; only a machine without one plays them here.
void Step(rg::Component& pose, const std::shared_ptr<rg::AudioClip>& sound) {
  // A machine with no sound set, or with no audio source, simply steps in silence.
  if (!sound || pose.GetComponent<PlayerController>()) return;
  if (rg::AudioSource* source = pose.GetComponent<rg::AudioSource>()) source->PlayOneShot(sound);
}
}  // namespace

void MachinePose::LeftFoot() { Step(*this, leftFootStep); }
void MachinePose::RightFoot() { Step(*this, rightFootStep); }

void MachinePose::DamageGot(float) {
  // The amount of damage plays no part: any hit gives the same flinch. Once fallen_ is set,
  // neither hits nor throws reach the animator, so a collapsed body does not twitch.
  if (rg::Animator* animator = GetComponent<rg::Animator>(); animator && !fallen_) animator->SetTrigger("Hit");
}

void MachinePose::Throw() {
  if (rg::Animator* animator = GetComponent<rg::Animator>(); animator && !fallen_) animator->SetTrigger("WebThrow");
}

void MachinePose::Update() {
  rg::Animator* animator = GetComponent<rg::Animator>();
  if (!animator) return;
  // Death is watched for here rather than received as a message. fallen_ is never cleared, so
  // "Die" is set at most once in the component's life, not again on each frame that isDead holds.
  if (const PlayerHealth* health = GetComponent<PlayerHealth>(); health && health->isDead && !fallen_) {
    fallen_ = true;
    animator->SetTrigger("Die");
  }
  // A crouch is a lasting state and not an event, so it is copied every frame as a bool; that also
  // ends the crouch when the motor stands up.
  if (const ThirdPersonCharacterPell* motor = GetComponent<ThirdPersonCharacterPell>())
    animator->SetBool("Crouch", motor->m_Crouching);
}

namespace content {
namespace {

constexpr rg::Vec4 kStandInColor{0.85f, 0.45f, 0.12f, 1.0f};

}  // namespace

// The root itself is not tested. Each child's whole subtree is searched before its next sibling:
// with children A and B, a "Muzzle" inside A is found before one directly under the root after A.
// The result is null when nothing matches, so callers must check it.
rg::Transform* FindPart(rg::Transform& root, const std::string& name) {
  for (rg::Transform* child : root.children()) {
    if (child->gameObject().name() == name) return child;
    if (rg::Transform* found = FindPart(*child, name)) return found;
  }
  return nullptr;
}

// Builds a fresh controller on each call. States are joined by name, so every name in a transition
// has to match a state of the same layer.
std::shared_ptr<const rg::AnimatorController> WalkerLocomotion(const ModelLibrary& library) {
  using rg::ConditionMode;
  using rg::Motion;
  using rg::ParameterType;
  // A clip missing from the set becomes a still one, so each state below has something to play.
  auto clip = [&](const char* name) { return library.ClipOrStill("walker", name); };
  auto c = std::make_shared<rg::AnimatorController>();
  // "OnGround" starts true; otherwise the robot would leave "Grounded" for "Airborne" before its
  // motor had reported anything.
  c->parameters = {{"Forward", ParameterType::Float}, {"Turn", ParameterType::Float},
                   {"Jump", ParameterType::Float},    {"JumpLeg", ParameterType::Float},
                   {"OnGround", ParameterType::Bool, 1.0f}, {"Aim", ParameterType::Bool},
                   {"Shoot", ParameterType::Bool},    {"Stomp", ParameterType::Trigger},
                   {"Stomp2", ParameterType::Trigger}, {"WallRun", ParameterType::Bool},
                   {"Die", ParameterType::Trigger},   {"Hit", ParameterType::Trigger},
                   {"Crouch", ParameterType::Bool},   {"WebThrow", ParameterType::Trigger}};
  rg::AnimatorLayer base{"Base Layer", {}, "Grounded", {}};
  // A "Forward" of 0.25 lies halfway between idle and walk, 0.75 halfway between walk and run.
  base.states.push_back({"Grounded", Motion::BlendBy("Forward", {{0.0f, clip("Idle")}, {0.5f, clip("Walk")}, {1.0f, clip("Run")}})});
  // "Jump" is signed: falling at -9, rising at 9, an even mix of both at 0.
  base.states.push_back({"Airborne", Motion::BlendBy("Jump", {{-9.0f, clip("Fall")}, {9.0f, clip("Rise")}})});
  // Aiming, the robot walks with its gun raised, forward or back, at the speed of its walk.
  base.states.push_back({"Aiming", Motion::BlendBy("Forward", {{0.0f, clip("AimIdle")}, {1.0f, clip("AimWalk")}})});
  // The same clips as "Aiming": the kick of the gun comes from the "Recoil" state of the second
  // layer, which listens to the same "Shoot".
  base.states.push_back({"Shooting", Motion::BlendBy("Forward", {{0.0f, clip("AimIdle")}, {1.0f, clip("AimWalk")}})});
  base.states.push_back({"Stomp", Motion::Clip(clip("Stomp"))});
  base.states.push_back({"Stomp2", Motion::Clip(clip("Stomp2"))});
  base.states.push_back({"WallRun", Motion::Clip(clip("WallRun"))});
  base.states.push_back({"Dead", Motion::Clip(clip("Death"))});
  // An empty source name means from any state, so death and the wall cling can break into whatever
  // plays. Airborne and the stomps are entered only from "Grounded". The stomps return without a
  // condition, once their clip has run out. "Shooting" has its own way to "Grounded", so lowering
  // the gun while firing need not pass through "Aiming".
  base.transitions = {{"", "Dead", {{"Die", ConditionMode::If}}, false, 1.0f, 0.15f},
                      {"", "WallRun", {{"WallRun", ConditionMode::If}}, false, 1.0f, 0.3f},
                      {"WallRun", "Grounded", {{"WallRun", ConditionMode::IfNot}}, false, 1.0f, 0.3f},
                      {"Grounded", "Airborne", {{"OnGround", ConditionMode::IfNot}}, false, 1.0f, 0.1f},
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
  // The layer is copied in, so it must be complete by now. The order of the two pushes makes this
  // layer 0 and the reactions layer 1.
  c->layers.push_back(base);
  rg::AnimatorLayer over{"Reactions", {}, "None", {}};
  // The resting state of the layer, which the reactions fall back to when they end.
  over.states.push_back({"None", Motion::Clip(clip("None"))});
  over.states.push_back({"Hit", Motion::Clip(clip("Hit"))});
  over.states.push_back({"Recoil", Motion::Clip(clip("Recoil"))});
  over.states.push_back({"Crouch", Motion::Clip(clip("Crouch"))});
  over.states.push_back({"WebThrow", Motion::Clip(clip("WebThrow"))});
  // A flinch or a throw may interrupt a crouch or a recoil. Both end in "None", and as "Crouch"
  // and "Shoot" are bools that may still hold, the interrupted pose is then taken up again from
  // there.
  over.transitions = {{"", "Hit", {{"Hit", ConditionMode::If}}, false, 1.0f, 0.05f},
                      {"", "WebThrow", {{"WebThrow", ConditionMode::If}}, false, 1.0f, 0.05f},
                      {"Hit", "None", {}, true, 1.0f, 0.15f},
                      {"WebThrow", "None", {}, true, 1.0f, 0.2f},
                      {"None", "Recoil", {{"Shoot", ConditionMode::If}}, false, 1.0f, 0.05f},
                      {"Recoil", "None", {{"Shoot", ConditionMode::IfNot}}, false, 1.0f, 0.1f},
                      {"None", "Crouch", {{"Crouch", ConditionMode::If}}, false, 1.0f, 0.2f},
                      {"Crouch", "None", {{"Crouch", ConditionMode::IfNot}}, false, 1.0f, 0.2f}};
  c->layers.push_back(over);
  return c;
}

// Meant to be called once for a body: it adds every component without looking for one already
// there.
void RigWalker(rg::Engine& engine, rg::GameObject& body, const std::string& model, float cadence) {
  const ModelLibrary& library = engine.System<ModelLibrary>();
  auto* rb = body.AddComponent<rg::Rigidbody>();
  rb->SetMass(200.0f);
  auto* capsule = body.AddComponent<rg::CapsuleCollider>();
  // With height 2 and centre 1 the capsule runs from y = 0 to y = 2, so the object's origin is at
  // the feet. These sizes are fixed and do not follow the model's scale.
  capsule->SetRadius(0.5f);
  capsule->SetHeight(2.0f);
  capsule->SetCenter({0.0f, 1.0f, 0.0f});
  float stride = 1.0f;
  if (const ModelDesign* design = library.Model(model)) {
    BuildModel(engine, *design, &body.transform());
    stride = design->scale;
  } else {
    // Drawn at the collider's own size: twice the radius of 0.5 across, 2 high, on the same
    // centre.
    Look(body, rg::Shape::Capsule, {1.0f, 2.0f, 1.0f}, capsule->center(), kStandInColor);
  }
  body.AddComponent<rg::Animator>()->SetController(WalkerLocomotion(library));
  auto* motor = body.AddComponent<ThirdPersonCharacterPell>();
  // The ground ray reaches a little below the feet, so that the physics' contact margin and
  // small steps do not lift the robot off its animation.
  motor->m_GroundCheckDistance = 0.3f;
  // The walks carry a body of the clips' own leg length; a bigger machine covers more ground
  // per step at the same beat.
  motor->m_MoveSpeedMultiplier = stride;
  // Cadence touches playback only, and the model's scale only movement: a model of scale 1.5 with
  // cadence 1.2 gets the multipliers 1.5 and 1.2.
  motor->m_AnimSpeedMultiplier = cadence;
  body.AddComponent<ThirdPersonUserControlPell>();
  body.AddComponent<MachinePose>();
}

}  // namespace content
