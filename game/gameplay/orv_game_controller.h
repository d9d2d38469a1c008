// The gameplay scene's controller: it keeps only what the chosen level and character need,
// runs the objectives and the countdown, judges the reports that reach it through GameManager,
// shows the outcome, pays and saves, and offers the in-level actions to the scene's buttons.
// Its object carries the tag "GameController".
#pragma once

#include "game/gameplay/enums.h"
#include "game/gameplay/level_data.h"
#include "platform/core/component.h"

#include <string>
#include <vector>

class Orv_GameController : public rg::Component {
  RG_COMPONENT(Orv_GameController, rg::Component)

  // ---- content
  Scenes PreviousScene = Scenes::LevelSelection;
  Scenes NextScene = Scenes::GamePlay;
  Game_Dialogues Game_Elements;
  SFX_Objects SFX_Elements;
  int PlayableLevels = 20;
  std::vector<Level_Data> Levels;  // entry n - 1 is level n
  bool ReasonBased = false;
  std::vector<GameOver> States;
  float GameWinDelay = 0.0f;
  float GameLooseDelay = 0.0f;

  // ---- working state
  rg::Ref<rg::GameObject> AudioSource_Parent;
  rg::Ref<rg::GameObject> FX_AudioSource;
  int minutes = 0;
  int seconds = 0;
  std::string time;
  int reward = 0;
  float TimePerct = 0.0f;
  int currentLevel = 0;
  int FinishCount = 0;
  bool isTimerEnabled = false;
  bool TimerPaused = false;
  float LevelTime = 0.0f;

  // ---- content
  std::vector<rg::Ref<rg::GameObject>> SpawnPoints;  // entry n - 1 for level n
  std::vector<rg::Ref<rg::GameObject>> PlayerBody;   // entry c - 1 is character c
  std::vector<rg::Ref<rg::GameObject>> PlayerCars;

  // ---- working state
  rg::Ref<rg::GameObject> MyPlayerIs;
  static inline rg::Ref<rg::Transform> lastSpawnPoint;
  rg::Ref<rg::GameObject> StartingPanel;  // content
  int getcoins = 0;
  bool calNow = false;

  // ---- reports and content hooks
  void OnLevelCheck(int reasonIndex);
  // The level was won or lost: later reports change nothing.
  bool OutcomeDecided() const { return outcomeDecided_; }
  void ShowInstruction();
  void RepositionPlayer();

  // ---- the scene's buttons and toggle
  void PauseGame();
  void StorePlay();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  void BandBaja();

 protected:
  void Start() override;

 private:
  void Init();
  void InitializeGame();
  void SpecifyCurrentLevel();
  void SpawnPlayer();
  void InitializeLevel();
  void SetItemPosition(rg::GameObject& item, const rg::Transform& marker);
  void InitializeAudio(const std::string& objectName);
  void ActivateLevel();
  void Kangerkhana();
  void LevelSpecificDecisions();

  void ActivateFinishPoint();
  void GameTimer();
  rg::Routine OnLevelStatus();
  void GiveRewards();
  void CalculateRewardAmount(int index);
  void SetGameOverReason(int reasonIndex);
  void DisableAudio();
  void UpDateCoins(int value);
  void UpdateLevel();

  // The level being played, or null when the scene has no such level or no spawn point for it.
  const Level_Data* PlayedLevel() const;
  bool outcomeDecided_ = false;
};
