/*
 * Turns stick and button input into movement of a physics body. The input component's Update holds
 * a jump press until its FixedUpdate, which builds a world-space move and hands both to Move. Move
 * checks the ground first, because turning aside, its later steps depend on m_IsGrounded and
 * m_GroundNormal. While grounded, OnAnimatorMove converts the animator's displacement into
 * horizontal velocity. Both components read takeHorizontalInput, so aim mode changes direction,
 * speed and playback together.
 */
#include "game/characters/third_person_character.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/virtual_input.h"
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

RG_REGISTER(ThirdPersonCharacterPell)
RG_REGISTER(ThirdPersonUserControlPell)

namespace {
// The ground ray starts this far above the character's feet.
constexpr float kGroundRayLift = 0.1f;
// Pulled back in aim mode, the forward walk carries the character backwards at this share of
// its speed; pushed forward, at this share too.
constexpr float kAimWalkShare = 0.7f;
constexpr float kAimPlaybackSpeed = 0.8f;
constexpr float kAimForwardLimit = 0.6f;
constexpr float kDampTime = 0.1f;

// Removes the part of v along the normal. Dividing by the squared length allows a normal of any
// length; a zero normal returns v unchanged.
rg::Vec3 ProjectOnPlane(const rg::Vec3& v, const rg::Vec3& normal) {
  const float n2 = glm::dot(normal, normal);
  return n2 > 0.0f ? v - normal * (glm::dot(v, normal) / n2) : v;
}
}  // namespace

// ---------------------------------------------------------------- the motor

void ThirdPersonCharacterPell::Start() {
  m_Animator = GetComponent<rg::Animator>();
  m_Rigidbody = GetComponent<rg::Rigidbody>();
  m_Capsule = GetComponent<rg::CapsuleCollider>();
  tpu = GetComponent<ThirdPersonUserControlPell>();
  if (!m_Animator || !m_Rigidbody || !m_Capsule) {
    rg::Log::Error("ThirdPersonCharacterPell on " + gameObject().Path() +
                   " needs an Animator, a Rigidbody and a CapsuleCollider beside it; the character will not move");
    return;
  }
  m_CapsuleHeight = m_Capsule->height();
  m_CapsuleCenter = m_Capsule->center();
  m_Rigidbody->SetConstraints(rg::RigidbodyConstraints::FreezeRotation);
  m_OrigGroundCheckDistance = m_GroundCheckDistance;
  ready_ = true;
}

bool ThirdPersonCharacterPell::TakesHorizontalInput() const {
  const ThirdPersonUserControlPell* input = tpu.Get();
  return !input || input->takeHorizontalInput;
}

void ThirdPersonCharacterPell::Move(rg::Vec3 move, bool crouch, bool jump) {
  if (!ready_ || !m_Rigidbody || !m_Animator || !m_Capsule) return;
  // Caps a diagonal push: (1, 0, 1) has length 1.41 and becomes about (0.71, 0, 0.71). Shorter
  // moves keep their length, so a half-pushed stick asks for less.
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  move = transform().InverseTransformDirection(move);
  CheckGroundStatus();
  move = ProjectOnPlane(move, m_GroundNormal);
  // In local space x is right and z is forward, so a move straight ahead gives 0 and one to the
  // right gives 1.571.
  m_TurnAmount = std::atan2(move.x, move.z);
  m_ForwardAmount = move.z;
  ApplyExtraTurnRotation();
  if (m_IsGrounded)
    HandleGroundedMovement(crouch, jump);
  else
    HandleAirborneMovement();
  ScaleCapsuleForCrouching(crouch);
  PreventStandingInLowHeadroom();
  UpdateAnimator(move);
}

bool ThirdPersonCharacterPell::NewMethod(rg::RaycastHit& hitInfo) const {
  return rg::Physics::Raycast(transform().position() + rg::Vectors::up * kGroundRayLift, rg::Vectors::down, hitInfo,
                              m_GroundCheckDistance, rg::Physics::kDefaultRaycastLayers);
}

void ThirdPersonCharacterPell::CheckGroundStatus() {
  rg::RaycastHit hit;
  if (NewMethod(hit)) {
    m_GroundNormal = hit.normal;
    m_IsGrounded = true;
    m_Animator->applyRootMotion = true;
  } else {
    m_IsGrounded = false;
    m_GroundNormal = rg::Vectors::up;
    m_Animator->applyRootMotion = false;
  }
}

void ThirdPersonCharacterPell::ApplyExtraTurnRotation() {
  const float turnSpeed = m_StationaryTurnSpeed + (m_MovingTurnSpeed - m_StationaryTurnSpeed) * rg::Clamp01(m_ForwardAmount);
  // The turn amount enters as its plain radian number: a quarter turn asked for while standing
  // turns 1.571 x 180 degrees a second.
  transform().Rotate(rg::Vec3(0.0f, m_TurnAmount * turnSpeed * rg::Time::deltaTime(), 0.0f));
}

void ThirdPersonCharacterPell::HandleGroundedMovement(bool crouch, bool jump) {
  // A press that fails these tests is dropped, because the input component clears it after each
  // physics step.
  if (!jump || crouch || !m_Animator->GetCurrentAnimatorStateInfo(0).IsName("Grounded")) return;
  const rg::Vec3 v = m_Rigidbody->velocity();
  m_Rigidbody->SetVelocity({v.x, m_JumpPower, v.z});
  m_IsGrounded = false;
  m_Animator->applyRootMotion = false;
  m_GroundCheckDistance = 0.1f;
}

void ThirdPersonCharacterPell::HandleAirborneMovement() {
  // As an acceleration, so that the multiplier scales gravity for a body of any mass: as a plain
  // force it would double gravity only for a body of mass 1, and a robot of 200 kg would float
  // seven metres high on every jump.
  const rg::Vec3 gravity = rg::Physics::gravity();
  // The body's own gravity is the first share, so this adds the remainder: with a multiplier of 2,
  // one more gravity.
  m_Rigidbody->AddForce(gravity * m_GravityMultiplier - gravity, rg::ForceMode::Acceleration);
  // Rising, the ground ray is nearly off so that the character does not land again at once.
  m_GroundCheckDistance = m_Rigidbody->velocity().y < 0.0f ? m_OrigGroundCheckDistance : 0.01f;
}

// Sweeps a sphere of half the capsule's radius up from the feet until its centre is at standing
// height. It uses the saved height, not the present one, so a crouched character tests for room to
// stand.
bool ThirdPersonCharacterPell::HeadroomBlocked() const {
  const float radius = m_Capsule->radius() * k_Half;
  rg::RaycastHit hit;
  return rg::Physics::SphereCast(m_Rigidbody->position() + rg::Vectors::up * radius, radius, rg::Vectors::up, hit,
                                 m_CapsuleHeight - radius, rg::Physics::kAllLayers,
                                 rg::QueryTriggerInteraction::Ignore);
}

void ThirdPersonCharacterPell::ScaleCapsuleForCrouching(bool crouch) {
  if (m_IsGrounded && crouch) {
    // Without this return the capsule would halve again in each physics step: 2, 1, 0.5 and on
    // down.
    if (m_Crouching) return;
    m_Capsule->SetHeight(m_Capsule->height() / 2.0f);
    m_Capsule->SetCenter(m_Capsule->center() / 2.0f);
    m_Crouching = true;
    return;
  }
  if (HeadroomBlocked()) {
    m_Crouching = true;
    return;
  }
  m_Capsule->SetHeight(m_CapsuleHeight);
  m_Capsule->SetCenter(m_CapsuleCenter);
  m_Crouching = false;
}

void ThirdPersonCharacterPell::PreventStandingInLowHeadroom() {
  if (!m_Crouching && HeadroomBlocked()) m_Crouching = true;
}

void ThirdPersonCharacterPell::UpdateAnimator(const rg::Vec3& move) {
  const float dt = rg::Time::deltaTime();
  m_Animator->SetFloat("Forward", m_ForwardAmount, kDampTime, dt);
  m_Animator->SetFloat("Turn", m_TurnAmount, kDampTime, dt);
  m_Animator->SetBool("OnGround", m_IsGrounded);
  m_Animator->SetFloat("Jump", m_IsGrounded ? 0.0f : m_Rigidbody->velocity().y);

  // normalizedTime counts finished loops too, so the fraction is what matters: 3.4 plus the 0.2
  // offset leaves 0.6, the second half of the cycle, which flips the leg's sign.
  const float cycle = m_Animator->GetCurrentAnimatorStateInfo(0).normalizedTime + m_RunCycleLegOffset;
  const float runCycle = cycle - std::floor(cycle);
  if (m_IsGrounded) m_Animator->SetFloat("JumpLeg", (runCycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount);

  if (m_IsGrounded && glm::length(move) > 0.0f)
    m_Animator->speed = TakesHorizontalInput() ? m_AnimSpeedMultiplier : kAimPlaybackSpeed;
  else
    m_Animator->speed = 1.0f;
}

void ThirdPersonCharacterPell::OnAnimatorMove() {
  const float dt = rg::Time::deltaTime();
  if (!ready_ || !m_IsGrounded || !(dt > 0.0f) || !m_Rigidbody) return;
  // Displacement over time gives velocity: 0.05 metres in 0.02 seconds is 2.5 metres a second.
  rg::Vec3 v = m_Animator->deltaPosition() * m_MoveSpeedMultiplier / dt;
  // In aim mode the input component passes a positive forward amount whichever way the stick
  // points, so the stick's sign has to be read again here.
  if (!TakesHorizontalInput()) v *= rg::VirtualInput::GetAxis("Vertical") > 0.0f ? kAimWalkShare : -kAimWalkShare;
  m_Rigidbody->SetVelocity({v.x, m_Rigidbody->velocity().y, v.z});
}

// ---------------------------------------------------------------- the input

void ThirdPersonUserControlPell::Start() { m_Character = GetComponent<ThirdPersonCharacterPell>(); }

void ThirdPersonUserControlPell::Update() {
  // A press shows for one frame, and several frames may pass before the next physics step; reading
  // again would overwrite a waiting press with false.
  if (m_Jump) return;
  m_Jump = rg::VirtualInput::GetButtonDown("Jump");
  // The push comes with every press, whether or not the motor can start a jump.
  if (m_Jump)
    if (rg::Rigidbody* body = GetComponent<rg::Rigidbody>()) body->AddForce(transform().forward() * kJumpPush, rg::ForceMode::Acceleration);
}

void ThirdPersonUserControlPell::FixedUpdate() {
  const float h = takeHorizontalInput ? rg::VirtualInput::GetAxis("Horizontal") : 0.0f;
  float v = rg::VirtualInput::GetAxis("Vertical");
  const bool crouch = rg::Input::GetKey(rg::KeyCode::C);
  if (const rg::Transform* cam = m_Cam.Get()) {
    const rg::Vec3 flat(cam->forward().x, 0.0f, cam->forward().z);
    m_CamForward = glm::length(flat) > 0.0f ? glm::normalize(flat) : rg::Vec3(0.0f);
    // A full pull of -1 becomes 0.6, as does a full push; OnAnimatorMove supplies the direction.
    if (!takeHorizontalInput) v = std::clamp(std::fabs(v), 0.0f, kAimForwardLimit);
    m_Move = v * m_CamForward + h * cam->right();
  } else {
    m_Move = v * rg::Vectors::forward + h * rg::Vectors::right;
  }
  if (ThirdPersonCharacterPell* character = m_Character.Get()) character->Move(m_Move, crouch, m_Jump);
  m_Jump = false;
}
