#include "game/menus/orv_store.h"

#include "game/persistence/save_load.h"
#include "platform/audio/listener.h"
#include "platform/core/engine.h"
#include "platform/io/settings.h"

RG_REGISTER(Orv_StoreManager, RG_METHOD(InitializeStore), RG_METHOD(UpdateCoins), RG_METHOD(CloseStore))
RG_REGISTER(StoreGamePlay, RG_METHOD(UpdateCoins), RG_METHOD(RewardedVideo))

namespace {

namespace video = rg::ads::video;

std::string Balance() { return std::to_string(SaveData::Instance ? SaveData::Instance->Coins : 0); }

// One labelled element of an item button; a gap in content is reported and skipped.
template <class T>
T* Part(const rg::Button& button, const char* child, const std::string& item) {
  const rg::Transform* found = button.transform().Find(child);
  T* part = found ? found->gameObject().GetComponent<T>() : nullptr;
  if (!part) rg::Log::Warning("Store item '" + item + "' has no " + child + " element on its button");
  return part;
}

template <class Item, class PriceText>
void Fill(const Item& item, PriceText price) {
  const rg::Button* button = item.ItemButton.Get();
  if (!button) {
    rg::Log::Warning("Store item '" + item.Name + "' has no button");
    return;
  }
  if (rg::Text* name = Part<rg::Text>(*button, "Name", item.Name)) name->SetText(item.Name);
  if (rg::Text* label = Part<rg::Text>(*button, "Price", item.Name)) label->SetText(price(item));
  if (rg::Image* icon = Part<rg::Image>(*button, "Icon", item.Name)) icon->sprite = item.Icon;
}

// The coins of a finished video; saved at once, so that they survive whatever comes next.
void PayVideo() {
  if (!SaveData::Instance) {
    rg::Log::Error("Video reward not paid: progress has not been loaded");
    return;
  }
  SaveData::Instance->Coins = rg::SaturatingAdd(SaveData::Instance->Coins, StoreGamePlay::kVideoCoins);
  Orv_SaveLoad::SaveProgress();
}

}  // namespace

void Orv_StoreManager::Start() { InitializeStore(); }

void Orv_StoreManager::LateUpdate() { UpdateCoins(); }

void Orv_StoreManager::InitializeStore() {
  for (const VirtualItem& item : VirtualItems) Fill(item, [](const VirtualItem& i) { return std::to_string(i.Price); });
  for (const CurrencyItem& item : CurrencyItems) Fill(item, [](const CurrencyItem& i) { return i.Price; });
}

void Orv_StoreManager::UpdateCoins() {
  if (rg::Text* coins = Coins.Get()) coins->SetText(Balance());
}

void Orv_StoreManager::CloseStore() {
  rg::Time::SetTimeScale(1.0f);
  rg::AudioListener::SetPaused(false);
  gameObject().SetActive(false);
}

void StoreGamePlay::Start() {
  // The same game id as the ad mediation's.
  video::Initialize(rg::Settings::GetString("aSVideoAdsID"));
  UpdateCoins();
}

void StoreGamePlay::UpdateCoins() {
  if (SaveData::Instance) Orv_SaveLoad::SaveProgress();
  const std::string coins = Balance();
  if (rg::Text* text = TotalcashText.Get()) text->SetText(coins);
  if (rg::Text* text = TotalCashTxtGamePlay.Get()) text->SetText(coins);
}

void StoreGamePlay::RewardedVideo() {
  if (!video::IsReady(kPlacement)) {
    rg::Log::Info("Not Ready");
    return;
  }
  video::ShowOptions options;
  options.resultCallback = [self = rg::Ref<StoreGamePlay>(this)](video::ShowResult result) {
    if (StoreGamePlay* store = self.Get()) {
      store->HandleShowResult(result);
    } else if (result == video::ShowResult::Finished) {
      // The store went while the video played (a scene change): the player still earned it.
      PayVideo();
    }
  };
  video::Show(kPlacement, std::move(options));
}

void StoreGamePlay::HandleShowResult(video::ShowResult result) {
  switch (result) {
    case video::ShowResult::Finished:
      PayVideo();
      UpdateCoins();
      return;
    case video::ShowResult::Skipped: rg::Log::Info("Skipped"); return;
    case video::ShowResult::Failed: rg::Log::Info("Failed"); return;
  }
  rg::Log::Info("Default");
}
