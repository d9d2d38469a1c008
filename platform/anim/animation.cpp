/*
 * Plays one clip at a time, posing the object's parts and sending the clip's events. Play moves
 * the outgoing clip into the fade slot and restarts the time; Update advances it, calls Pose on
 * the frames PoseDue picks and then sends the events just passed. playing_ points into the clip
 * that hold_ owns, so the two are set and cleared together.
 */
#include "platform/anim/animation.h"

#include "platform/core/engine.h"
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

namespace rg {

RG_REGISTER(Animation, RG_METHOD(Stop))

const AnimationClip* Animation::GetClip(std::string_view name) const {
  for (const auto& c : clips)
    if (c && c->name == name) return c.get();
  return nullptr;
}

bool Animation::Play(std::string_view name) {
  if (IsPlaying(name)) return true;
  for (const auto& c : clips)
    if (c && c->name == name) {
      if (hold_ && fadeTime > 0.0f) {
        fadingFrom_ = hold_;
        // The outgoing clip is frozen as a fraction of its length: 0.5 seconds into a 2 second
        // clip gives 0.25 for the whole fade.
        fadingTime_ = hold_->length > 0.0f ? time_ / hold_->length : 0.0f;
        fadeElapsed_ = 0.0f;
      }
      hold_ = c;
      playing_ = c.get();
      time_ = 0.0f;
      poseNow_ = true;
      // Events at the very start come with the first frame of the clip.
      for (const AnimationClip::Event& e : c->events)
        if (e.time <= 0.0f) gameObject().SendMessage(e.function, e.argument);
      return true;
    }
  Log::Warning("Animation on " + gameObject().name() + " has no clip '" + std::string(name) + "'");
  return false;
}

void Animation::Stop() {
  playing_ = nullptr;
  hold_.reset();
  fadingFrom_.reset();
  time_ = 0.0f;
}

void Animation::Pose(float dt) {
  if (!pose_.bound()) {
    std::vector<const AnimationClip*> all;
    for (const auto& c : clips) all.push_back(c.get());
    pose_.Bind(transform(), all, "Animation on " + gameObject().name());
  }
  if (!pose_.animates() || !hold_) return;
  const AnimationClip& current = *hold_;
  float w = 1.0f;
  if (fadingFrom_) {
    fadeElapsed_ += dt;
    w = std::min(fadeElapsed_ / fadeTime, 1.0f);
  }
  pose_.BeginLayer();
  if (fadingFrom_ && w < 1.0f) pose_.Add(*fadingFrom_, fadingTime_, 1.0f - w);
  // A looping clip passes its count of passes on uncapped, such as 2.5 midway through the third;
  // any other stops at 1, its last pose.
  pose_.Add(current, current.length > 0.0f ? std::min(time_ / current.length, current.loop ? time_ / current.length : 1.0f) : 0.0f, w);
  pose_.EndLayer(true);
  pose_.Apply();
  if (w >= 1.0f) fadingFrom_.reset();
}

void Animation::Start() {
  if (playAutomatically && !clip.empty() && !playing_) Play(clip);
}

bool Animation::PoseDue() const {
  if (poseNow_ || fullRateDistance <= 0.0f) return true;
  const Engine& e = engine();
  const Camera* camera = Camera::Main(e);  // found once a frame, then kept
  if (!camera) return true;
  const Vec3 offset = transform().position() - camera->transform().position();
  const float distance2 = glm::dot(offset, offset);
  const float near = fullRateDistance * fullRateDistance;
  // Squared distances spare the root. With fullRateDistance 40, a model 70 away is posed every
  // second frame (4900 is within 6400) and one 100 away every fourth.
  const uint64_t every = distance2 <= near ? 1 : (distance2 <= 4.0f * near ? 2 : 4);
  return (static_cast<uint64_t>(e.time().frameCount) + sequence()) % every == 0;
}

void Animation::Update() {
  if (!playing_ || !(playing_->length > 0.0f)) return;
  const std::shared_ptr<const AnimationClip> current = hold_;
  const float length = current->length;
  const float before = time_ / length;
  time_ += Time::deltaTime();
  // Gathers the time of frames that were not posed, so a fade keeps its real duration at the lower
  // rate.
  sincePose_ += Time::deltaTime();
  const float after = time_ / length;
  if (PoseDue() || (!current->loop && time_ >= length)) {
    Pose(sincePose_);
    sincePose_ = 0.0f;
    poseNow_ = false;
  }
  const Ref<Animation> alive = this;
  for (float pass = std::floor(before); pass <= after; pass += 1.0f) {
    if (!current->loop && pass >= 1.0f) break;
    for (const AnimationClip::Event& e : current->events) {
      const float at = pass + e.time;
      // The range excludes its start and includes its end, so an event on a frame boundary is not
      // sent twice. Going from 0.9 to 1.2, a looping clip's event at 0.1 is met as 1.1 in the
      // second pass. Events at zero are left to Play.
      if (at > before && at <= after && e.time > 0.0f) gameObject().SendMessage(e.function, e.argument);
      // A receiver may have destroyed this component or changed the clip; the remaining events and
      // the Stop below would then hit the wrong one.
      if (!alive || hold_ != current) return;
    }
  }
  // A clip that does not loop holds its last pose; it counts as played out.
  if (!current->loop && time_ >= length) Stop();
}

}  // namespace rg
