// The state that outlives scene loads: whether progress was loaded, the level and character
// chosen in the menus, and how the level being played stands. Everything that can decide a
// level reports here; the report is handed to the gameplay scene's controller, found by its
// tag at every call, so nothing ever holds the controller across scene loads.
#pragma once

#include <optional>
#include <string>

class Orv_GameController;

class GameManager {
 public:
  static GameManager& Instance();

  bool Initialized = false;  // saved progress has been loaded in this process
  int CurrentLevel = 1;      // from 1
  int CurrentPlayer = 1;     // from 1
  std::optional<std::string> GameStatus;  // "Loose" once the level is lost, otherwise none
  int Objectives = 0;        // objectives of the level still open; never below 0
  bool SessionAd = false;
  bool Jet = false;               // a vehicle is the player's active form
  bool FollowCameraStart = false; // the player chose the aiming camera

  // One objective done; the controller then judges the level.
  void TaskComplete();
  // The level is lost for reason `reasonIndex`; a second loss report is only logged.
  void GameLoose(int reasonIndex);
  void PauseTimer();
  void ResumeTimer();

  // Back to the state of a process just started, for tests and benchmarks that play several games
  // in one process.
  void Restart() { *this = GameManager(); }

  // The controller of the open gameplay scene, or null outside it.
  static Orv_GameController* FindController();

 private:
  GameManager() = default;
};
