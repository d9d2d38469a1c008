// The heavy robot's own behaviour, beside the motor and its input on the robot's root object:
// two control modes (walking, where the follow camera trails the robot and the stomps are at
// hand, and aiming, where the camera rig rides on the robot, a drag turns the view and body,
// and the gun fires at what the crosshair covers), the gun, the two stomps with their area
// damage, foot-step sounds, and the on-screen controls that belong to each mode.
//
// The robot's controls and animations reach the public operations by name. The flag
// `transforming` means a stomp is in progress; the shape-change control is only shown and
// hidden here.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/work_list.h"
#include "platform/physics/queries.h"
#include "platform/render/particle_system.h"

#include <memory>
#include <vector>

namespace rg {
class Animator;
class AudioClip;
class AudioSource;
class Button;
class Camera;
class Rigidbody;
class Sprite;
}  // namespace rg

class ThirdPersonUserControlPell;

class PlayerController : public rg::Component {
  RG_COMPONENT(PlayerController, rg::Component)

  static constexpr uint32_t kDefaultAimLayers = 513;  // layers 0 and 9
  static constexpr int kGunDamage = 20;
  static constexpr float kAimRayLength = 10000.0f;

  // ---- content
  rg::Ref<rg::GameObject> gunMesh;
  rg::Ref<rg::GameObject> crossHair;
  rg::Ref<rg::ParticleSystem> muzzle;
  rg::Ref<rg::ParticleSystem> bullets;
  rg::Ref<rg::Transform> bulletSpawnPoint;
  uint32_t layerMask = kDefaultAimLayers;
  rg::Ref<rg::GameObject> fireButton;
  rg::Ref<rg::GameObject> touchPannal;
  rg::Ref<rg::GameObject> stompButton;
  rg::Ref<rg::GameObject> stompButton2;
  rg::Ref<rg::Button> fireModeBtn;
  std::shared_ptr<rg::Sprite> overRideSprite;
  rg::Ref<rg::GameObject> missileButton;
  rg::Ref<rg::GameObject> TransformBtn;
  rg::Ref<rg::GameObject> jumpBtn;
  std::vector<rg::Ref<rg::GameObject>> disableControlles;
  rg::Ref<rg::Transform> playerUperBody;
  rg::Ref<rg::Transform> playerUperArm;
  rg::Vec3 uperBodyRotation{0.0f};
  rg::Vec3 uperArmRotation{0.0f};
  rg::Ref<rg::Transform> dumyUperRotation;
  rg::Ref<rg::Transform> mainCam;  // the camera rig's root
  std::vector<rg::Ref<rg::Transform>> camTargetObject;  // element 1 is the aim mount
  float camShakeBackSpeed = 0.0f;
  std::shared_ptr<rg::AudioClip> stompSound;
  rg::Ref<rg::GameObject> stompObj;
  rg::Ref<rg::GameObject> stompObj2;
  float radius_ = 0.0f;
  std::shared_ptr<rg::AudioClip> leftFootStep;
  std::shared_ptr<rg::AudioClip> rightFootStep;
  // What a player hears and sees of the gun while the trigger is held: a shot every
  // `gunSoundInterval` seconds on the robot, and sparks with the sound of bullets striking
  // wherever the aim ray meets something.
  std::shared_ptr<rg::AudioClip> gunSound;
  std::shared_ptr<rg::AudioClip> impactSound;
  float gunSoundInterval = 0.1f;
  rg::Ref<rg::ParticleSystem> impactSparks;

  // ---- working state
  bool shootingMode = false;
  bool groundShooting = false;
  bool transforming = false;  // a stomp is in progress
  float nextGunSound = 0.0f;
  rg::RaycastHit hit;
  rg::Ref<ThirdPersonUserControlPell> tpu;
  rg::Ref<rg::Animator> anime;
  rg::Ref<rg::AudioSource> myAudio;
  rg::Ref<rg::Camera> camComponent;

  void GroundShootingMode();
  void Stomping();
  void StompHit();
  void Damage(float damage);
  void StompHit2();
  void Damage1(float damage);
  void UnStomp();
  void UnStomp2();
  void LeftFoot();
  void RightFoot();
  void EnableAllControlles();
  void DisableAllControlles();

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  void EnterAimMode();
  void LeaveAimMode();
  void Aim();
  void Fire();
  void SoundAndSparks();
  void SettleCamera();
  void PoseUpperBody();
  void Impact(const char* trigger, const rg::Ref<rg::GameObject>& effect);
  void AreaDamage(float damage);
  void PushKinematic(rg::GameObject& object, const rg::Rigidbody& body, const rg::Vec3& centre) const;
  void PlayOnce(const std::shared_ptr<rg::AudioClip>& sound) const;
  void SetAnimatorBool(const char* name, bool value) const;
  // The rig's look and follow components, or a logged refusal when the content lacks them.
  bool RigReady() const;

  // What a stomp reached, with room made with the player: a stomp among many allocates nothing.
  rg::WorkList<rg::Collider*, 64> stompFound_;
  rg::WorkList<rg::Ref<rg::Collider>, 64> stompReached_;
};
