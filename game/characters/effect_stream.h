// A stand-in for a particle system that plays while something fires (a muzzle flash, a bullet
// stream): playing shows the shapes on its object and below it, stopping hides them again.
// The object itself stays active, so that its placement keeps being updated while it is dark.
#pragma once

#include "platform/core/component.h"

class EffectStream : public rg::Component {
  RG_COMPONENT(EffectStream, rg::Component)

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }

 protected:
  void Awake() override;

 private:
  void ShowShapes(bool shown) const;
  bool playing_ = false;
};
