/*
 * Runs two things side by side: a coroutine that reveals the skip button after a delay, and the
 * typing of the current level's briefing, whose end event reveals the okay button. Without a
 * controller or a matching level the text stays empty, but typing is still started with it.
 */
#include "game/gameplay/level_instruction.h"

#include "game/gameplay/game_manager.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/gameplay/typing.h"
#include "platform/core/engine.h"

RG_REGISTER(LevelInstruction, RG_METHOD(PlayLevel), RG_METHOD(TypingEnd))

void LevelInstruction::Start() {
  rg::SetActive(SkipButton, false);
  StartCoroutine(ShowSkip());

  AutoType* typer = GetComponent<AutoType>();
  if (!typer) {
    // Without its typewriter the briefing cannot run; the okay button must still let the
    // player in.
    rg::Log::Error("LevelInstruction on " + gameObject().Path() + " has no AutoType beside it");
    TypingEnd();
    return;
  }
  // The listener holds a Ref and checks it, so an event raised after this component is gone does
  // nothing. It is added before StartTyping so that an end raised within that call is not missed.
  typer->OnTextTypingEnd.AddListener([self = rg::Ref<LevelInstruction>(this)] {
    if (LevelInstruction* instruction = self.Get()) instruction->TypingEnd();
  });

  const int level = GameManager::Instance().CurrentLevel;
  const Orv_GameController* controller = Controller.Get();
  std::string briefing;
  if (!controller)
    rg::Log::Error("LevelInstruction has no gameplay controller to read the briefing from");
  else if (level < 1 || level > static_cast<int>(controller->Levels.size()))
    rg::Log::Error("No briefing for level " + std::to_string(level) + ": the controller describes " +
                   std::to_string(controller->Levels.size()) + " levels");
  else
    briefing = controller->Levels[static_cast<size_t>(level - 1)].LevelDetails;
  typer->StartTyping(briefing);
}

rg::Routine LevelInstruction::ShowSkip() {
  co_await rg::WaitForSeconds(kSkipDelay);
  rg::SetActive(SkipButton, true);
}

void LevelInstruction::TypingEnd() { rg::SetActive(OkayButton, true); }

void LevelInstruction::PlayLevel() { rg::Time::SetTimeScale(1.0f); }
