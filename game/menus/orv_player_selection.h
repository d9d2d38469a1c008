// The character screen: browse the roster one character at a time with its attributes and
// price, buy locked characters with coins, watch a rewarded video for coins, and play with the
// shown character through the loading sequence. The roster's unlocks live in the save
// (SaveData::players), matched to the roster by position.
//
// The ad mediation reaches the open screen through Instance() to refresh its balance after it
// paid a rewarded video.
#pragma once

#include "game/gameplay/enums.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

#include <memory>
#include <string>
#include <vector>

namespace rg {
class AsyncOperation;
}

// One character of the roster, filled in content; entry k is character number k + 1.
struct PlayerAttributes {
  std::string Name;  // saved with the roster, not shown
  rg::Ref<rg::GameObject> PlayerObject;  // the model in the showroom
  // Attributes from 0 to 100, shown as bars.
  int Speed = 0;
  int Handling = 0;
  int Acceleration = 0;
  int Aiming = 0;
  int Power = 0;
  int cashPrice = 0;
  int rewardedVideoPrice = 0;  // kept with the roster; no control of the screen spends it
  bool Locked = false;         // the content's starting value; a saved roster overrides it
};

// The screen's interface references, set in content.
struct Selection_Elements {
  rg::Ref<rg::Image> lockedIndicator;
  rg::Ref<rg::GameObject> LoadingScreen;
  rg::Ref<rg::Image> FillBar;
  rg::Ref<rg::Button> PlayBtn;
  rg::Ref<rg::GameObject> NextBtn;
  rg::Ref<rg::GameObject> PrevBtn;
  rg::Ref<rg::Toggle> MySounds;
  rg::Ref<rg::Image> Speed_Bar;
  rg::Ref<rg::Image> Handling_Bar;
  rg::Ref<rg::Image> Acceleration_Bar;
  rg::Ref<rg::Image> Aiming_Bar;
  rg::Ref<rg::Image> Power_Bar;
  rg::Ref<rg::Text> TotalcashText;      // the balance on the screen
  rg::Ref<rg::Text> TotalCashTxtStore;  // the balance on the screen's coin panel
  rg::Ref<rg::Text> CarPriceCoins;
  rg::Ref<rg::GameObject> buyWithCashBtn;
  rg::Ref<rg::GameObject> CarUnlockPnl;
  rg::Ref<rg::GameObject> NotEnoughCoinsPnl;
  rg::Ref<rg::GameObject> NoVideoPnl;  // "no video now", after a video press that shows none
};

class Orv_PlayerSelection : public rg::Component {
  RG_COMPONENT(Orv_PlayerSelection, rg::Component)

  // ---- content
  Scenes PreviousScene = Scenes::LevelSelection;
  Scenes NextScene = Scenes::GamePlay;
  Selection_Elements Selection_UI;
  rg::Ref<rg::GameObject> ExitDialogue;
  std::vector<PlayerAttributes> Players;
  bool LoadingSequence = true;  // wait half a second before loading

  static constexpr float kLoadingDelay = 0.5f;
  static constexpr float kDialogSeconds = 2.3f;
  static constexpr int kRewardedVideoSequence = 4;

  // The screen among the open scene's objects, looked up at every access; null while the
  // screen is not open.
  static Orv_PlayerSelection* Instance();

  // ---- controls
  void Next();
  void Previous();
  void BuyCurrentPlayerWithCashPrice();
  void MyRewardedVideo();
  void BandBaja();
  void PlayLevel();
  void BackBtn();
  void Exit();
  void ReInitializeObject();
  // Saves progress, then shows the balance in both balance texts.
  void UpdateCoins();

  // ---- steps
  void LocalSavePlayersData();
  void LocalLoadSavedPlayersData();
  void UpdateUI();
  void InitializeGame();
  void Kangerkhana();

  int currentIndex() const { return current; }

 protected:
  void Start() override;
  void Update() override;

 private:
  rg::Routine WaitforDialogs();
  rg::Routine HideLater(rg::Ref<rg::GameObject> panel);
  rg::Routine LevelStart();
  void Shown(int index);

  int current = 0;
  std::shared_ptr<rg::AsyncOperation> async;
  bool playing_ = false;
  static inline rg::Ref<Orv_PlayerSelection> instance;
};
