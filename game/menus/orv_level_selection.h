// The level map: one button per level, opened as the player advances (or all open up to a
// bound), the model of the character chosen last, and the way on to the character screen
// through the loading sequence. The map's camera is moved by Orv_LevelPan.
#pragma once

#include "game/gameplay/enums.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

#include <memory>
#include <vector>

namespace rg {
class AsyncOperation;
}

class Orv_LevelSelection : public rg::Component {
  RG_COMPONENT(Orv_LevelSelection, rg::Component)

  // ---- content
  Scenes PreviousScene = Scenes::MainMenu;
  Scenes NextScene = Scenes::PlayerSelection;
  bool Locked = true;       // levels open as the player advances; false: the first PlayableLevels are open
  int PlayableLevels = 15;  // no more levels than this are ever open
  rg::Ref<rg::GameObject> LoadingScreen;
  rg::Ref<rg::GameObject> LevelsPanel;  // every active button below it is a level button named by its number
  rg::Ref<rg::Image> FillBar;
  std::vector<rg::Ref<rg::GameObject>> Players;  // entry k shows character k + 1
  rg::Ref<rg::AudioSource> ButtonClick;
  bool LoadingSequence = true;  // wait 3 s before loading

  static constexpr float kLoadingDelay = 3.0f;

  // ---- buttons
  // Chooses `level` (from 1) and opens the next scene through the loading sequence. Only an
  // open level of this map can be chosen, and only once: the loading sequence then owns the
  // screen.
  void PlayLevel(int level);
  void BackBtn();

  // ---- start-up steps
  void CacheButtons();
  void LevelsInit();
  void InitializeGame();
  void Kangerkhana();

  // The level buttons in level order (entry i plays level i + 1).
  const std::vector<rg::Ref<rg::Button>>& levelButtons() const { return LevelButtons; }
  bool IsOpen(int level) const;

 protected:
  void Start() override;
  void Update() override;

 private:
  rg::Routine LevelStart();
  void SetOpen(const rg::Ref<rg::Button>& button, bool open);

  std::vector<rg::Ref<rg::Button>> LevelButtons;
  std::shared_ptr<rg::AsyncOperation> async;
  bool chosen_ = false;
};
