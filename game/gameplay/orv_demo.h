// Hooks for content: buttons, trigger zones and animation events report through these.
#pragma once

#include "platform/core/component.h"

class OrvDemo : public rg::Component {
  RG_COMPONENT(OrvDemo, rg::Component)

  void TaskComplete();
  void GameLoose(int index);
  void PauseTimer();
  void ResumeTimer();
};
