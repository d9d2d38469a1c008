// The offer wall: a panel inviting the player to watch a rewarded video. The game keeps it
// hidden; rewarded videos that pay are asked for through the ad mediation instead.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class Orv_OfferWall : public rg::Component {
  RG_COMPONENT(Orv_OfferWall, rg::Component)

  bool EnabeOfferWall = false;  // read by no operation
  rg::Ref<rg::GameObject> OfferWall;
  int SequenceID = 0;  // read by no operation

  // The panel's button: it has no effect.
  void ShowRewardedVideo();

 protected:
  void Start() override;
};
