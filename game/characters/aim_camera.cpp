#include "game/characters/aim_camera.h"

#include "game/characters/follow_camera.h"
#include "game/gameplay/game_manager.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_input.h"

RG_REGISTER(FreeOrbitCamera, RG_METHOD(Init))
RG_REGISTER(AimCameraState, RG_METHOD(MainStartIt), RG_METHOD(MyCameraState), RG_METHOD(Kuta),
            RG_METHOD(MyCameraStateUp))

// ---------------------------------------------------------------- the orbit camera

void FreeOrbitCamera::Init() {
  for (rg::GameObject* player : engine().FindGameObjectsWithTag("Player"))
    if (player->activeInHierarchy()) {
      target = &player->transform();
      break;
    }
  yaw = transform().eulerAngles().y;
}

void FreeOrbitCamera::LateUpdate() {
  if (!target) Init();  // enabled without Init, as a level that starts in the aim camera does
  rg::Transform& rig = transform();
  const rg::Transform* followed = target.Get();
  if (!followed || rig.parent()) return;
  if (rg::Time::timeScale() > 0.0f) {  // the view stands still while the game is paused
    yaw += rg::VirtualInput::GetAxis("Mouse X") * xSpeed;
    pitch = rg::Clamp(pitch - rg::VirtualInput::GetAxis("Mouse Y") * ySpeed, yMinLimit, yMaxLimit);
  }
  const rg::Quat turn = rg::Euler(pitch, yaw, 0.0f);
  const rg::Vec3 focus = followed->position() + rg::Vec3(0.0f, height, 0.0f);
  rig.SetPositionAndRotation(focus + turn * rg::Vec3(0.0f, 0.0f, -distance), turn);
}

// ---------------------------------------------------------------- the toggle

void AimCameraState::Start() { MainStartIt(); }

bool AimCameraState::Ready() const {
  if (Follow && FreeCam) return true;
  rg::Log::Error("AimCameraState on " + gameObject().Path() +
                 ": the camera rig needs both a follow camera and a free orbit camera; the aim camera stays off");
  return false;
}

void AimCameraState::MainStartIt() {
  aimButton = engine().FindObjectOfType<rg::AimToggleButton>(true);
  if (rg::GameObject* rig = PlayerCamera.Get()) {
    FreeCam = rig->GetComponent<FreeOrbitCamera>();
    Follow = rig->GetComponent<FollowCameraPell>();
  }
  GameManager& game = GameManager::Instance();
  if (!game.FollowCameraStart || !Ready()) return;
  if (rg::AimToggleButton* button = aimButton.Get()) button->isInUse = true;
  game.FollowCameraStart = false;
  konSa = true;
  FreeCam->SetEnabled(true);
  Follow->SetEnabled(false);
}

void AimCameraState::MyCameraState() {
  if (!Ready()) return;
  if (!FreeCam->enabled() && !konSa) {
    GameManager::Instance().FollowCameraStart = true;
    konSa = true;
    FreeCam->SetEnabled(true);
    FreeCam->Init();
    Follow->SetEnabled(false);
  } else if (konSa && (!Follow->enabled() || FreeCam->enabled())) {
    // The robot's aim mode hands the rig back to the follow camera when it ends, so both may be
    // on while the aim camera is the chosen one; the press still returns to following.
    BackToFollow(true);
  }
}

void AimCameraState::Kuta() {
  if (Ready() && !Follow->enabled() && konSa) BackToFollow(true);
}

void AimCameraState::MyCameraStateUp() {
  if (Ready() && !Follow->enabled() && konSa) BackToFollow(false);
}

void AimCameraState::BackToFollow(bool forget) {
  if (forget) GameManager::Instance().FollowCameraStart = false;
  konSa = false;
  FreeCam->SetEnabled(false);
  Follow->SetEnabled(true);
}
