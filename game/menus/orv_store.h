// The coin store panel: its item list and live balance (Orv_StoreManager), and its balance
// texts with the rewarded video that pays coins (StoreGamePlay).
#pragma once

#include "platform/ads/video_ads.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

#include <memory>
#include <string>
#include <vector>

// An item for coins. Pressing its button buys it (Orv_StoreManager::BuyItem): `ItemKey` names
// what it gives, one of the goods the store knows (kArmorPlating, kRocketPack).
struct VirtualItem {
  std::string Name;
  std::string ItemKey;
  int Price = 0;
  int AmountToGive = 0;
  std::shared_ptr<rg::Sprite> Icon;
  rg::Ref<rg::Button> ItemButton;  // with direct children "Name", "Price" (texts) and "Icon" (image)
};

// An item for real money; its price is shown as the text it holds.
struct CurrencyItem {
  std::string Name;
  std::string ItemKey;
  std::string Price;
  std::shared_ptr<rg::Sprite> Icon;
  rg::Ref<rg::Button> ItemButton;
};

class Orv_StoreManager : public rg::Component {
  RG_COMPONENT(Orv_StoreManager, rg::Component)

  std::vector<VirtualItem> VirtualItems;
  std::vector<CurrencyItem> CurrencyItems;
  rg::Ref<rg::Text> Coins;
  rg::Ref<rg::Text> Message;  // why a purchase was refused, or what it gave; hidden after a while

  // The goods a virtual item can give.
  static constexpr const char* kArmorPlating = "ArmorPlating";  // the player's health, full again
  static constexpr const char* kRocketPack = "RocketPack";      // the missile control of aim mode
  static constexpr float kMessageSeconds = 2.0f;  // real seconds: the store pauses the game

  // Fills the labels and makes every item's button buy it.
  void InitializeStore();
  void UpdateCoins();
  // Charges the item's price once and gives the item, saving at once; refused with a message
  // when the balance is short or the item would give nothing.
  void BuyItem(int index);
  // Closing the store always leaves the game running and audible.
  void CloseStore();
  // Shows `text` in the store's message line for a while (and logs it).
  void Say(const std::string& text);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  rg::Routine HideMessage(int shown);
  int messages_ = 0;
  bool wired_ = false;
};

class StoreGamePlay : public rg::Component {
  RG_COMPONENT(StoreGamePlay, rg::Component)

  rg::Ref<rg::Text> TotalcashText;
  rg::Ref<rg::Text> TotalCashTxtGamePlay;

  // Saves, then shows the balance in both texts.
  void UpdateCoins();
  // Plays a paying video, or tells the player in the store that none is available now.
  void RewardedVideo();
  void HandleShowResult(rg::ads::video::ShowResult result);

  static constexpr int kVideoCoins = 1000;
  static constexpr const char* kPlacement = "rewardedVideo";

 protected:
  void Start() override;
};
