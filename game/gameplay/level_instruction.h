// The level's briefing on the starting panel: typed out by the AutoType on the same object, with
// a skip button that appears after a few seconds and an okay button once the text is complete.
#pragma once

#include "platform/core/component.h"

class Orv_GameController;

class LevelInstruction : public rg::Component {
  RG_COMPONENT(LevelInstruction, rg::Component)

  rg::Ref<Orv_GameController> Controller;  // whose levels hold the briefings
  rg::Ref<rg::GameObject> OkayButton;
  rg::Ref<rg::GameObject> SkipButton;

  static constexpr float kSkipDelay = 4.0f;  // game seconds before the skip button appears

  void PlayLevel();
  void TypingEnd();

 protected:
  void Start() override;

 private:
  rg::Routine ShowSkip();
};
