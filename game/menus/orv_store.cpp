/*
 * Sells items for coins and pays coins for watched videos, with SaveData::Instance->Coins as the
 * one balance behind both. A button press runs BuyItem, which checks, charges, gives, saves and
 * then refreshes the texts. A video runs from RewardedVideo through its result callback to
 * PayVideo. The two components look each other up on the same game object, and each works without
 * the other.
 */
#include "game/menus/orv_store.h"

#include "game/characters/player_health.h"
#include "game/persistence/save_load.h"
#include "platform/audio/listener.h"
#include "platform/core/engine.h"
#include "platform/io/settings.h"

RG_REGISTER(Orv_StoreManager, RG_METHOD(InitializeStore), RG_METHOD(UpdateCoins), RG_METHOD(CloseStore),
            RG_METHOD(BuyItem))
RG_REGISTER(StoreGamePlay, RG_METHOD(UpdateCoins), RG_METHOD(RewardedVideo))

namespace {

namespace video = rg::ads::video;

// Reads as "0" while no progress is loaded.
std::string Balance() { return std::to_string(SaveData::Instance ? SaveData::Instance->Coins : 0); }

// One labelled element of an item button; a gap in content is reported and skipped.
template <class T>
T* Part(const rg::Button& button, const char* child, const std::string& item) {
  const rg::Transform* found = button.transform().Find(child);
  T* part = found ? found->gameObject().GetComponent<T>() : nullptr;
  if (!part) rg::Log::Warning("Store item '" + item + "' has no " + child + " element on its button");
  return part;
}

// `price` turns an item into its label text, since a virtual item holds a number (500 becomes
// "500") and a currency item holds finished text. A missing child only leaves its own part
// unfilled; the other labels are still set.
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
  // The saturating sum stops at the limit of the type, so a balance near the maximum cannot wrap
  // round to a negative one.
  SaveData::Instance->Coins = rg::SaturatingAdd(SaveData::Instance->Coins, StoreGamePlay::kVideoCoins);
  Orv_SaveLoad::SaveProgress();
}

// Holds 1 once the rocket pack is owned. BuyItem both writes it to give the pack and reads it to
// refuse a second one.
constexpr const char* kRocketSetting = "bazokaActivated";

// The health of the form in play (robot or car): the active object tagged "Player".
PlayerHealth* HealthInPlay() {
  rg::GameObject* player = rg::Engine::Current().FindWithTag("Player");
  if (!player) return nullptr;
  // The player object's own component wins; its children are searched only when it has none. Null
  // means there is nothing to repair.
  if (PlayerHealth* health = player->GetComponent<PlayerHealth>()) return health;
  return player->GetComponentInChildren<PlayerHealth>();
}

// Must name the same keys as the branches in BuyItem. A key known only here gets a working button
// that answers "cannot be bought", and a key known only there never gets a listener.
bool KnownGoods(const std::string& key) {
  return key == Orv_StoreManager::kArmorPlating || key == Orv_StoreManager::kRocketPack;
}

}  // namespace

void Orv_StoreManager::Start() {
  if (rg::Text* message = Message.Get()) message->gameObject().SetActive(false);
  InitializeStore();
}

// Reading the balance again each frame shows coins that were paid or spent elsewhere without
// anyone having to notify the store.
void Orv_StoreManager::LateUpdate() { UpdateCoins(); }

// Labels are filled on every run, listeners are added only on the first. The listeners carry
// positions in VirtualItems, so the order of that list must not change afterwards.
void Orv_StoreManager::InitializeStore() {
  for (const VirtualItem& item : VirtualItems) Fill(item, [](const VirtualItem& i) { return std::to_string(i.Price); });
  for (const CurrencyItem& item : CurrencyItems) Fill(item, [](const CurrencyItem& i) { return i.Price; });
  // A second run (the store filled again) must not make one press buy twice.
  if (wired_) return;
  wired_ = true;
  // The listeners hold this reference instead of a bare `this`, and check it on each press in case
  // the store is gone.
  const rg::Ref<Orv_StoreManager> self(this);
  for (size_t i = 0; i < VirtualItems.size(); ++i) {
    const VirtualItem& item = VirtualItems[i];
    if (!KnownGoods(item.ItemKey)) {
      rg::Log::Warning("Store item '" + item.Name + "' gives '" + item.ItemKey + "', which the store does not know; it cannot be bought");
      continue;
    }
    if (rg::Button* button = item.ItemButton.Get())
      button->onClick.AddListener([self, index = static_cast<int>(i)] {
        if (Orv_StoreManager* store = self.Get()) store->BuyItem(index);
      });
  }
}

// Every refusal returns before the balance is touched, so a refused press costs nothing. `index`
// counts from 0 and may come from a call by name, hence the range check.
void Orv_StoreManager::BuyItem(int index) {
  if (index < 0 || static_cast<size_t>(index) >= VirtualItems.size()) {
    rg::Log::Warning("The store has no item " + std::to_string(index));
    return;
  }
  if (!SaveData::Instance) {
    rg::Log::Error("Nothing can be bought: progress has not been loaded");
    return;
  }
  const VirtualItem& item = VirtualItems[static_cast<size_t>(index)];
  PlayerHealth* health = nullptr;
  if (item.ItemKey == kArmorPlating) {
    health = HealthInPlay();
    if (!health || health->isDead) return Say("No robot to repair");
    // Full health is refused here because the repair would take the coins and change nothing.
    if (health->currentHealth() >= health->maxHealth) return Say("Your armor is already whole");
  } else if (item.ItemKey == kRocketPack) {
    if (rg::Settings::GetInt(kRocketSetting) == 1) return Say("You already carry the rocket pack");
  } else {
    return Say(item.Name + " cannot be bought");
  }
  SaveData& save = *SaveData::Instance;
  // A balance equal to the price is enough: with 1000 coins, an item at 1000 is sold and leaves 0.
  if (save.Coins < item.Price) return Say("Not enough coins for " + item.Name);

  save.Coins -= item.Price;
  // `health` is set only in the armor branch, so null here stands for the rocket pack. A third
  // kind of goods needs its own case, or it would switch on the rocket setting.
  if (health) health->ChangeHealth(static_cast<int>(health->maxHealth));
  else rg::Settings::SetInt(kRocketSetting, 1);
  Orv_SaveLoad::SaveProgress();
  if (StoreGamePlay* balances = gameObject().GetComponent<StoreGamePlay>()) balances->UpdateCoins();
  UpdateCoins();
  Say(item.Name + " bought");
}

void Orv_StoreManager::Say(const std::string& text) {
  rg::Log::Info("Store: " + text);
  rg::Text* message = Message.Get();
  if (!message) return;
  message->SetText(text);
  message->gameObject().SetActive(true);
  // Each message takes the next number, and its routine hides the line only if that number is
  // still the latest. With messages at 0 s and 1.5 s, the first routine wakes at 2 s, sees 2
  // instead of 1 and leaves; the second hides the line at 3.5 s.
  StartCoroutine(HideMessage(++messages_));
}

rg::Routine Orv_StoreManager::HideMessage(int shown) {
  co_await rg::WaitForSecondsRealtime(kMessageSeconds);
  // A later message keeps its own time on screen.
  if (shown != messages_) co_return;
  if (rg::Text* message = Message.Get()) message->gameObject().SetActive(false);
}

void Orv_StoreManager::UpdateCoins() {
  if (rg::Text* coins = Coins.Get()) coins->SetText(Balance());
}

void Orv_StoreManager::CloseStore() {
  rg::Time::SetTimeScale(1.0f);
  rg::AudioListener::SetPaused(false);
  // The panel is deactivated, not destroyed, so `wired_` and the button listeners are kept for the
  // next opening.
  gameObject().SetActive(false);
}

void StoreGamePlay::Start() {
  // The same game id as the ad mediation's.
  video::Initialize(rg::Settings::GetString("aSVideoAdsID"));
  UpdateCoins();
}

void StoreGamePlay::UpdateCoins() {
  // Without loaded progress nothing is saved, and both texts show 0.
  if (SaveData::Instance) Orv_SaveLoad::SaveProgress();
  const std::string coins = Balance();
  if (rg::Text* text = TotalcashText.Get()) text->SetText(coins);
  if (rg::Text* text = TotalCashTxtGamePlay.Get()) text->SetText(coins);
}

void StoreGamePlay::RewardedVideo() {
  if (!video::IsReady(kPlacement)) {
    rg::Log::Info("Not Ready");
    // A press that plays nothing says so where the player looks.
    if (Orv_StoreManager* store = GetComponent<Orv_StoreManager>()) store->Say("No video is available now");
    return;
  }
  video::ShowOptions options;
  // The result can arrive after this component is gone, so the callback captures a checked
  // reference and not `this`.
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
      // Only a finished video pays. Paying comes before the refresh so that the texts include the
      // reward: 250 coins show as 1250.
      PayVideo();
      UpdateCoins();
      return;
    case video::ShowResult::Skipped: rg::Log::Info("Skipped"); return;
    case video::ShowResult::Failed: rg::Log::Info("Failed"); return;
  }
  // Reached only by a value outside the three named results; it pays nothing.
  rg::Log::Info("Default");
}
