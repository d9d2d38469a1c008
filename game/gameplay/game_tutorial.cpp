/*
 * Shows one message at a time, with x and nextMsg deciding which report counts. An accepted report
 * hides the message, and after a gap a coroutine shows the next or completes an objective.
 */
#include "game/gameplay/game_tutorial.h"

#include "game/gameplay/game_manager.h"
#include "platform/core/engine.h"

RG_REGISTER(GameTutorial, RG_METHOD(ShowInstruction))

void GameTutorial::Start() {
  if (Instruction.empty()) {
    rg::Log::Error("GameTutorial on " + gameObject().Path() + " has no messages");
    return;
  }
  ShowMessage(1);
  x = 1;
}

void GameTutorial::ShowMessage(int number) {
  rg::SetActive(MsgPanel, true);
  rg::SetActive(Instruction[static_cast<size_t>(number - 1)], true);
  nextMsg = true;
}

void GameTutorial::ShowInstruction(int count) {
  // nextMsg stays false during the gap, so reporting the same step twice cannot start a second
  // coroutine.
  if (!nextMsg || count != x) return;
  x = count + 1;
  rg::Time::SetTimeScale(1.0f);
  rg::SetActive(MsgPanel, false);
  rg::SetActive(Instruction[static_cast<size_t>(count - 1)], false);
  nextMsg = false;
  StartCoroutine(NextMessage(count));
}

rg::Routine GameTutorial::NextMessage(int done) {
  co_await rg::WaitForSeconds(kGap);
  if (done == static_cast<int>(Instruction.size()))
    GameManager::Instance().TaskComplete();
  else
    ShowMessage(done + 1);
}
