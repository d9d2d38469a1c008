#include "game/gameplay/game_manager.h"

#include "game/gameplay/orv_game_controller.h"
#include "platform/core/engine.h"

namespace {

constexpr const char* kControllerTag = "GameController";

// Reports also come from outside the gameplay scene (menus, tools); they change the game state
// and are otherwise dropped, with one line so that a missing controller can be noticed.
Orv_GameController* ControllerFor(const char* report) {
  Orv_GameController* controller = GameManager::FindController();
  if (!controller) rg::Log::Info(std::string(report) + ": no GameController in this scene, nothing to judge");
  return controller;
}

// A report that reaches a decided level is dropped before it touches the game state, so that
// the state keeps the outcome the level was decided by (a death during the win delay does not
// turn a won level into a lost one).
bool Decided(const char* report) {
  const Orv_GameController* controller = GameManager::FindController();
  if (!controller || !controller->OutcomeDecided()) return false;
  rg::Log::Info(std::string(report) + " ignored: the level's outcome is already decided");
  return true;
}

}  // namespace

GameManager& GameManager::Instance() {
  static GameManager instance;
  return instance;
}

Orv_GameController* GameManager::FindController() {
  if (!rg::Engine::HasCurrent()) return nullptr;
  rg::GameObject* holder = rg::Engine::Current().FindWithTag(kControllerTag);
  return holder ? holder->GetComponent<Orv_GameController>() : nullptr;
}

void GameManager::TaskComplete() {
  if (Decided("TaskComplete")) return;
  if (Objectives - 1 >= 0) Objectives -= 1;
  if (Orv_GameController* controller = ControllerFor("TaskComplete")) controller->OnLevelCheck(0);
}

void GameManager::GameLoose(int reasonIndex) {
  if (GameStatus == "Loose") {
    rg::Log::Warning("Game loose being called multiple times !");
    return;
  }
  if (Decided("GameLoose")) return;
  GameStatus = "Loose";
  if (Orv_GameController* controller = ControllerFor("GameLoose")) controller->OnLevelCheck(reasonIndex);
}

void GameManager::PauseTimer() {
  if (Orv_GameController* controller = ControllerFor("PauseTimer")) controller->TimerPaused = true;
}

void GameManager::ResumeTimer() {
  if (Orv_GameController* controller = ControllerFor("ResumeTimer")) controller->TimerPaused = false;
}
