// The floor below the world. A level's ground has walls on every side, but an explosion can
// still throw something over them; whatever falls past `height` is gone for good. The player's
// robot or vehicle loses the level (a loss report with `fallReason`) and stops where it is;
// anything else is destroyed, an enemy through its own damage first so that its objective
// still counts.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace rg {
class Rigidbody;
}

class KillFloor : public rg::Component {
  RG_COMPONENT(KillFloor, rg::Component)

  float height = -50.0f;      // well below the lowest ground of every level
  int fallReason = 0;         // the controller's loss reason for a fall
  float sweepInterval = 0.25f;  // game seconds between two looks; a fall takes longer than that

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Sweep();

  float sinceSweep_ = 0.0f;
  std::vector<rg::Rigidbody*> bodies_;  // the sweep's list, kept between sweeps
  bool reported_ = false;
};
