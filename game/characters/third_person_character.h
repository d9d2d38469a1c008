// A character on foot: the motor that turns it, keeps it on the ground, jumps, crouches and
// lets its animations carry it, and the input component that drives the motor from the
// on-screen stick and buttons, relative to the player's view.
//
// Both sit on the character's root object with a Rigidbody, a CapsuleCollider and an Animator.
// Speed over the ground comes from the animations themselves: the motor turns the animator's
// root motion into the body's velocity.
#pragma once

#include "platform/anim/animator.h"
#include "platform/core/component.h"

namespace rg {
class CapsuleCollider;
class Rigidbody;
struct RaycastHit;
}  // namespace rg

class ThirdPersonUserControlPell;

class ThirdPersonCharacterPell : public rg::Component, public rg::AnimatorMoveHandler {
  RG_COMPONENT(ThirdPersonCharacterPell, rg::Component)

  // ---- tuning, content may override
  float m_MovingTurnSpeed = 360.0f;      // degrees per second at full forward amount
  float m_StationaryTurnSpeed = 180.0f;  // degrees per second standing
  float m_JumpPower = 12.0f;
  float m_GravityMultiplier = 2.0f;
  float m_RunCycleLegOffset = 0.2f;
  float m_MoveSpeedMultiplier = 1.0f;
  float m_AnimSpeedMultiplier = 1.0f;
  float m_GroundCheckDistance = 0.1f;  // changes while the character jumps and falls

  // ---- working state
  rg::Ref<rg::Rigidbody> m_Rigidbody;
  rg::Ref<rg::Animator> m_Animator;
  rg::Ref<rg::CapsuleCollider> m_Capsule;
  rg::Ref<ThirdPersonUserControlPell> tpu;
  bool m_IsGrounded = false;
  float m_OrigGroundCheckDistance = 0.0f;
  static constexpr float k_Half = 0.5f;
  float m_TurnAmount = 0.0f;     // radians, -pi to pi
  float m_ForwardAmount = 0.0f;  // -1 to 1
  rg::Vec3 m_GroundNormal{0.0f, 1.0f, 0.0f};
  float m_CapsuleHeight = 0.0f;
  rg::Vec3 m_CapsuleCenter{0.0f};
  bool m_Crouching = false;

  // One motor step with a desired move in world space; the input component calls it once per
  // physics step.
  void Move(rg::Vec3 move, bool crouch, bool jump);

  void OnAnimatorMove() override;

 protected:
  void Start() override;

 private:
  void CheckGroundStatus();
  bool NewMethod(rg::RaycastHit& hitInfo) const;
  void ApplyExtraTurnRotation();
  void HandleGroundedMovement(bool crouch, bool jump);
  void HandleAirborneMovement();
  void ScaleCapsuleForCrouching(bool crouch);
  void PreventStandingInLowHeadroom();
  bool HeadroomBlocked() const;
  void UpdateAnimator(const rg::Vec3& move);
  bool TakesHorizontalInput() const;
  bool ready_ = false;
};

class ThirdPersonUserControlPell : public rg::Component {
  RG_COMPONENT(ThirdPersonUserControlPell, rg::Component)

  // Full input when true; the robot's aim mode sets it false: no sideways input, forward input
  // capped, and a pulled-back stick walks the character backwards.
  bool takeHorizontalInput = true;
  rg::Ref<ThirdPersonCharacterPell> m_Character;
  rg::Ref<rg::Transform> m_Cam;  // the view whose forward counts as forward; empty: world axes
  rg::Vec3 m_CamForward{0.0f};
  rg::Vec3 m_Move{0.0f};
  bool m_Jump = false;

  static constexpr float kJumpPush = 500.0f;  // forward acceleration at a jump press

 protected:
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
};
