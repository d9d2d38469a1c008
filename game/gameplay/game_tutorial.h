// A tutorial: messages shown one at a time, each waiting for the player to do the step it
// describes (content reports it with ShowInstruction). The last step completes an objective.
#pragma once

#include "platform/core/component.h"

#include <vector>

class GameTutorial : public rg::Component {
  RG_COMPONENT(GameTutorial, rg::Component)

  std::vector<rg::Ref<rg::GameObject>> Instruction;  // the messages, in order
  rg::Ref<rg::GameObject> MsgPanel;
  bool nextMsg = false;  // a message is shown and waits for its step
  int x = 0;             // the message expected next, from 1

  static constexpr float kGap = 3.0f;  // game seconds between a step done and the next message

  // The player has done the step of message `count` (from 1). Anything but the step of the
  // message now shown is ignored.
  void ShowInstruction(int count);

 protected:
  void Start() override;

 private:
  void ShowMessage(int number);
  rg::Routine NextMessage(int done);
};
