// What a level and the gameplay scene are made of, as the scene builder fills them in on the
// gameplay controller. Plain records: every unfilled field is empty, 0 or false, and the
// controller reports the gaps that matter.
#pragma once

#include "game/gameplay/enums.h"
#include "platform/core/game_object.h"

#include <memory>
#include <string>
#include <vector>

namespace rg {
class Text;
class Toggle;
class Image;
class AudioClip;
class Sprite;
}  // namespace rg

struct Objectives_Info {
  // Marker of the objective in the world, with a box collider that is enabled only while its
  // objective is current. May be empty: the objective is then completed by a report alone.
  rg::Ref<rg::GameObject> FinishPoint;
};

struct ItemSpawner {
  rg::Ref<rg::GameObject> Item;
  rg::Ref<rg::Transform> SpawnPoint;
};

struct Reward_Info {
  RewardTypes RewardType = RewardTypes::Coins;
  int RewardAmount = 0;
};

// A band of the share of time left at a win, in whole percent, both bounds inclusive.
struct Reward_Data {
  int MinTime = 0;
  int MaxTime = 0;
  std::vector<Reward_Info> RewardInfo;
};

struct Level_Data {
  rg::Ref<rg::GameObject> LevelObject;  // the level's world; destroyed when another level is played
  std::vector<ItemSpawner> Items;
  std::vector<Objectives_Info> Objectives;  // in the order they become current
  bool isTimeBased = false;
  int Minutes = 0;
  int Seconds = 0;
  bool GiveReward = false;
  std::vector<Reward_Data> RewardLevels;
  std::string LevelDetails;  // the briefing
};

// A reason for losing; entry r of the controller's States is the reason of GameLoose(r).
struct GameOver {
  std::shared_ptr<rg::Sprite> Icon;
  std::string Reason;
};

struct Game_Dialogues {
  rg::Ref<rg::GameObject> LevelComplete;
  rg::Ref<rg::GameObject> FinalComplete;
  rg::Ref<rg::GameObject> LevelFailed;
  rg::Ref<rg::GameObject> GameExit;
  rg::Ref<rg::GameObject> PauseMenu;
  rg::Ref<rg::GameObject> HelpScreen;
  rg::Ref<rg::GameObject> LoadingScreen;
  rg::Ref<rg::GameObject> MyAdvertisement;
  rg::Ref<rg::GameObject> Timer;
  rg::Ref<rg::Text> Timer_txt;
  rg::Ref<rg::Toggle> DhumDhum;
  rg::Ref<rg::Text> TotalCoins;
  rg::Ref<rg::Text> LevelCoins;
  // The balance once the outcome's coins are paid, beside them on the result panel: TotalCoins,
  // set once when the level starts, still shows the balance before the payment.
  rg::Ref<rg::Text> CoinBalance;
  rg::Ref<rg::GameObject> LevelRewardPnl;
  rg::Ref<rg::Text> CurrentLevelTxt;
};

struct SFX_Objects {
  std::vector<rg::Ref<rg::GameObject>> BGMusicLoops;  // each plays while active
  std::shared_ptr<rg::AudioClip> LevelCompleteSFX;
  std::shared_ptr<rg::AudioClip> LevelFailedSFX;
  rg::Ref<rg::GameObject> CountDown;
};
