// A clip player: plays one of its named clips at a time ("Walk", "Idle", "Death"), each once or
// looping as the clip says, and raises the clips' events on its object. It carries no state
// machine; whoever owns it says what plays. Clips with curves move the object's parts, and a
// change of clip fades from the old pose to the new one over `fadeTime`.
#pragma once

#include "platform/anim/animator_controller.h"
#include "platform/anim/part_pose.h"
#include "platform/core/component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

class Animation final : public Component {
  RG_COMPONENT(Animation, Component)

  std::vector<std::shared_ptr<const AnimationClip>> clips;
  std::string clip;  // played on the first frame, if playAutomatically
  bool playAutomatically = true;
  float fadeTime = 0.2f;  // seconds
  // Far from the main camera a model is a few pixels tall: beyond this distance its parts are
  // posed every second frame, beyond twice it every fourth, each model on a beat of its own (a
  // crowd's poses spread over the frames). A clip's first frame and the frame it ends are always
  // posed; time and events run every frame. Zero poses every frame.
  float fullRateDistance = 40.0f;

  // Starts the clip from its beginning; an unknown name is logged and changes nothing. Playing
  // the clip that already plays keeps it going.
  bool Play(std::string_view name);
  void Stop();
  bool isPlaying() const { return playing_ != nullptr; }
  bool IsPlaying(std::string_view name) const { return playing_ && playing_->name == name; }
  // Seconds into the clip that plays.
  float time() const { return time_; }
  const AnimationClip* GetClip(std::string_view name) const;

 protected:
  void Start() override;
  void Update() override;

 private:
  const AnimationClip* playing_ = nullptr;
  std::shared_ptr<const AnimationClip> hold_;  // keeps the playing clip alive
  float time_ = 0.0f;
  // The clip being faded out, and where it stood.
  std::shared_ptr<const AnimationClip> fadingFrom_;
  float fadingTime_ = 0.0f;
  float fadeElapsed_ = 0.0f;
  void Pose(float dt);
  bool PoseDue() const;
  PartPose pose_;
  float sincePose_ = 0.0f;  // game time since the parts were last posed
  bool poseNow_ = true;     // a new clip, or the first frame
};

}  // namespace rg
