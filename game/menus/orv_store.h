// The coin store panel: its item list and live balance (Orv_StoreManager), and its balance
// texts with the rewarded video that pays coins (StoreGamePlay).
#pragma once

#include "platform/ads/video_ads.h"
#include "platform/core/component.h"
#include "platform/ui/ui.h"

#include <memory>
#include <string>
#include <vector>

// An item for coins. Only the display fields are read by the store; the button's action is
// content.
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

  void InitializeStore();
  void UpdateCoins();
  // Closing the store always leaves the game running and audible.
  void CloseStore();

 protected:
  void Start() override;
  void LateUpdate() override;
};

class StoreGamePlay : public rg::Component {
  RG_COMPONENT(StoreGamePlay, rg::Component)

  rg::Ref<rg::Text> TotalcashText;
  rg::Ref<rg::Text> TotalCashTxtGamePlay;

  // Saves, then shows the balance in both texts.
  void UpdateCoins();
  void RewardedVideo();
  void HandleShowResult(rg::ads::video::ShowResult result);

  static constexpr int kVideoCoins = 1000;
  static constexpr const char* kPlacement = "rewardedVideo";

 protected:
  void Start() override;
};
