// What a player feels of a hit: a red glow on the edge of the screen toward where it came from,
// and, while health is low, a red frame that beats and an alarm as it falls that low.
#pragma once

#include "platform/core/component.h"

#include <array>

namespace rg {
class AudioSource;
class Image;
class Transform;
class Engine;
}  // namespace rg

class PlayerHealth;

class HurtFeedback : public rg::Component {
  RG_COMPONENT(HurtFeedback, rg::Component)

  // The glows on the screen's top (ahead), right, bottom (behind) and left edges.
  std::array<rg::Ref<rg::Image>, 4> Edges;
  rg::Ref<rg::GameObject> Warning;  // the low-health frame
  std::array<rg::Ref<rg::Image>, 4> WarningEdges;  // its four sides, which beat together
  rg::Ref<rg::AudioSource> Alarm;
  float LowShare = 0.25f;  // of the maximum health: below it the warning shows
  float FadeTime = 0.6f;   // seconds a hit's glow takes to go

 protected:
  void LateUpdate() override;

 private:
  const rg::GameObject* watched_ = nullptr;  // the machine whose hits were last counted
  rg::Ref<PlayerHealth> health_;             // its health, found once per machine
  int seenHits_ = 0;
  std::array<float, 4> glow_{};
  bool low_ = false;
  float beat_ = 0.0f;
};

namespace content {
// The glows and the warning over the world and beneath the rest of the heads-up display.
void BuildHurtFeedback(rg::Engine& engine, rg::Transform& root);
}  // namespace content
