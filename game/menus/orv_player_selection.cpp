#include "game/menus/orv_player_selection.h"

#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/session.h"
#include "game/menus/scene_loading.h"
#include "game/persistence/save_data.h"
#include "game/persistence/save_load.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

#include <algorithm>
#include <string>

RG_REGISTER(Orv_PlayerSelection, RG_METHOD(Next), RG_METHOD(Previous), RG_METHOD(BuyCurrentPlayerWithCashPrice),
            RG_METHOD(MyRewardedVideo), RG_METHOD(BandBaja), RG_METHOD(PlayLevel), RG_METHOD(BackBtn),
            RG_METHOD(Exit), RG_METHOD(ReInitializeObject), RG_METHOD(UpdateCoins), RG_METHOD(LocalSavePlayersData),
            RG_METHOD(LocalLoadSavedPlayersData), RG_METHOD(UpdateUI), RG_METHOD(InitializeGame),
            RG_METHOD(Kangerkhana))

namespace {

void Fill(const rg::Ref<rg::Image>& bar, int value) {
  // Turns an attribute of 0 to 100 into a fill of 0 to 1, so 75 gives 0.75. The cast comes before
  // the division because 75 / 100 in integers would be 0.
  if (rg::Image* image = bar.Get()) image->SetFillAmount(static_cast<float>(value) / 100.0f);
}

void Show(const rg::Ref<rg::Button>& button, bool shown) {
  if (rg::Button* b = button.Get()) b->gameObject().SetActive(shown);
}
void Show(const rg::Ref<rg::Image>& image, bool shown) {
  if (rg::Image* i = image.Get()) i->gameObject().SetActive(shown);
}

}  // namespace

Orv_PlayerSelection* Orv_PlayerSelection::Instance() {
  // The search runs again at each call, so a screen from a scene already closed is not returned.
  // Without a current engine there is nothing to search and the result is null.
  instance = rg::Engine::HasCurrent() ? rg::Engine::Current().FindObjectOfType<Orv_PlayerSelection>() : nullptr;
  return instance.Get();
}

void Orv_PlayerSelection::Start() {
  rg::Time::SetTimeScale(1.0f);
  scene_loading::Prepare(Selection_UI.LoadingScreen, Selection_UI.FillBar);
  if (!GameManager::Instance().Initialized) InitializeGame();
  const SaveData* save = SaveData::Instance.get();
  if (save && save->players && save->players->size() >= Players.size())
    LocalLoadSavedPlayersData();
  else
    LocalSavePlayersData();
  Kangerkhana();
  if (AdManager* ads = AdManager::Instance()) ads->PrepareSequence(kRewardedVideoSequence);
  // The toggle shows the setting the player chose, without handling it as a new choice.
  if (rg::Toggle* sound = Selection_UI.MySounds.Get())
    sound->SetIsOnWithoutNotify(!SaveData::Instance || SaveData::Instance->Sound);
  current = 0;
  UpdateUI();
}

void Orv_PlayerSelection::Update() {
  scene_loading::ShowProgress(async, Selection_UI.FillBar);
  if (scene_loading::BackKeyPressed()) rg::SetActive(ExitDialogue, true);
}

void Orv_PlayerSelection::InitializeGame() { session::InitializeGame(); }
void Orv_PlayerSelection::Kangerkhana() { session::Kangerkhana(); }
// Repeats the whole start-up, so the screen goes back to the first character.
void Orv_PlayerSelection::ReInitializeObject() { Start(); }

void Orv_PlayerSelection::LocalSavePlayersData() {
  if (!SaveData::Instance) {
    rg::Log::Error("The roster is not saved: progress has not been loaded");
    return;
  }
  // The list is built in full from the content's roster and then replaces the saved one, so entry
  // i of the save keeps matching entry i of Players.
  std::vector<PlayerSaveableAttributes> roster;
  roster.reserve(Players.size());
  for (const PlayerAttributes& p : Players) roster.push_back({p.Name, p.rewardedVideoPrice, p.Locked});
  SaveData::Instance->players = std::move(roster);
  Orv_SaveLoad::SaveProgress();
}

void Orv_PlayerSelection::LocalLoadSavedPlayersData() {
  if (!SaveData::Instance || !SaveData::Instance->players) return;
  const std::vector<PlayerSaveableAttributes>& saved = *SaveData::Instance->players;
  // Matched by position only: a renamed character keeps what was bought in its place.
  for (size_t i = 0; i < saved.size() && i < Players.size(); ++i) {
    // Only these two values come from the save; the attributes and cashPrice stay as the content
    // sets them.
    Players[i].rewardedVideoPrice = saved[i].rewardedVideoPrice;
    Players[i].Locked = saved[i].Locked;
  }
}

void Orv_PlayerSelection::Shown(int index) {
  // The empty roster is handled apart because clamp would get an upper bound of -1, below its
  // lower bound, which is undefined behaviour. With four characters, Next on index 3 asks for 4
  // and stays on 3.
  if (Players.empty()) {
    current = 0;
  } else {
    // Next and Previous are only offered inside the roster; a call by name past either end
    // stays on the end rather than reading past the list.
    current = std::clamp(index, 0, static_cast<int>(Players.size()) - 1);
  }
  UpdateUI();
}

void Orv_PlayerSelection::Next() { Shown(current + 1); }
void Orv_PlayerSelection::Previous() { Shown(current - 1); }

// Redraws everything that depends on the shown character, and needs current to be a valid index
// unless the roster is empty. It ends up in UpdateCoins on both paths, so each redraw also saves
// progress.
void Orv_PlayerSelection::UpdateUI() {
  if (Players.empty()) {
    rg::Log::Warning("The character screen has no characters to show");
    UpdateCoins();
    return;
  }
  for (size_t i = 0; i < Players.size(); ++i) rg::SetActive(Players[i].PlayerObject, static_cast<int>(i) == current);
  const PlayerAttributes& e = Players[static_cast<size_t>(current)];
  Fill(Selection_UI.Speed_Bar, e.Speed);
  Fill(Selection_UI.Handling_Bar, e.Handling);
  Fill(Selection_UI.Acceleration_Bar, e.Acceleration);
  Fill(Selection_UI.Aiming_Bar, e.Aiming);
  Fill(Selection_UI.Power_Bar, e.Power);
  if (rg::Text* price = Selection_UI.CarPriceCoins.Get()) price->SetText(std::to_string(e.cashPrice));
  UpdateCoins();
  const int last = static_cast<int>(Players.size()) - 1;
  // With three characters, index 0 hides PrevBtn and index 2 hides NextBtn; with a single one both
  // are hidden.
  rg::SetActive(Selection_UI.PrevBtn, current != 0);
  rg::SetActive(Selection_UI.NextBtn, current != last);
  // Buying and playing exclude each other: a locked character shows the buy control and the lock,
  // an unlocked one only the play button.
  rg::SetActive(Selection_UI.buyWithCashBtn, e.Locked);
  Show(Selection_UI.PlayBtn, !e.Locked);
  Show(Selection_UI.lockedIndicator, e.Locked);
}

void Orv_PlayerSelection::UpdateCoins() {
  Orv_SaveLoad::SaveProgress();
  // Without a record the balance reads 0 rather than leaving the old text in place.
  const std::string coins = std::to_string(SaveData::Instance ? SaveData::Instance->Coins : 0);
  if (rg::Text* text = Selection_UI.TotalcashText.Get()) text->SetText(coins);
  if (rg::Text* text = Selection_UI.TotalCashTxtStore.Get()) text->SetText(coins);
}

void Orv_PlayerSelection::BuyCurrentPlayerWithCashPrice() {
  if (Players.empty() || !SaveData::Instance) {
    rg::Log::Error("Nothing can be bought: no characters or no progress loaded");
    return;
  }
  PlayerAttributes& e = Players[static_cast<size_t>(current)];
  // The buy control stays on screen until the refresh: a second press meanwhile must not
  // charge again for a character that is already the player's.
  if (!e.Locked) {
    rg::Log::Info("Character " + e.Name + " is already unlocked; nothing is charged");
    return;
  }
  if (SaveData::Instance->Coins < e.cashPrice) {
    rg::SetActive(Selection_UI.NotEnoughCoinsPnl, true);
  } else {
    // The payment and the unlock reach the file in one save: a game closed before the
    // refresh must not keep the robot and the coins both.
    SaveData::Instance->Coins -= e.cashPrice;
    e.Locked = false;
    LocalSavePlayersData();
    rg::SetActive(Selection_UI.CarUnlockPnl, true);
  }
  StartCoroutine(WaitforDialogs());
}

// Serves both outcomes of a purchase: after the wait it closes whichever panel was opened, and the
// redraw swaps the buy control for the play button if the character is now unlocked.
rg::Routine Orv_PlayerSelection::WaitforDialogs() {
  co_await rg::WaitForSeconds(kDialogSeconds);
  if (rg::GameObject* unlocked = Selection_UI.CarUnlockPnl.Get()) {
    unlocked->SetActive(false);
    UpdateUI();
    UpdateCoins();
  }
  rg::SetActive(Selection_UI.NotEnoughCoinsPnl, false);
}

void Orv_PlayerSelection::MyRewardedVideo() {
  AdManager* ads = AdManager::Instance();
  if (ads && ads->ShowSequence(kRewardedVideoSequence)) return;
  // A press that shows nothing says so, rather than leaving the player to wonder.
  rg::Log::Info("No video is available now");
  if (rg::GameObject* panel = Selection_UI.NoVideoPnl.Get()) {
    panel->SetActive(true);
    StartCoroutine(HideLater(Selection_UI.NoVideoPnl));
  }
}

rg::Routine Orv_PlayerSelection::HideLater(rg::Ref<rg::GameObject> panel) {
  co_await rg::WaitForSeconds(kDialogSeconds);
  rg::SetActive(panel, false);
}

void Orv_PlayerSelection::BandBaja() {
  // The setting is read from the toggle, not flipped, so a repeated call with the toggle unchanged
  // gives the same result. Without a toggle nothing is applied or saved.
  if (const rg::Toggle* toggle = Selection_UI.MySounds.Get()) session::BandBaja(toggle->isOn());
}

void Orv_PlayerSelection::PlayLevel() {
  if (playing_) return;  // the loading sequence owns the screen from the first press
  if (Players.empty()) {
    rg::Log::Error("No character to play: the roster is empty");
    return;
  }
  playing_ = true;
  // Characters count from 1 outside this screen, so index 2 is stored as 3.
  GameManager::Instance().CurrentPlayer = current + 1;
  // Every model goes, not only the first three: the loading panel shows over an empty room.
  for (const PlayerAttributes& p : Players) rg::SetActive(p.PlayerObject, false);
  rg::SetActive(Selection_UI.LoadingScreen, true);
  StartCoroutine(LevelStart());
}

rg::Routine Orv_PlayerSelection::LevelStart() {
  // Passes on the routine that Load makes, and gives it the same async member that Update hands to
  // ShowProgress for the bar.
  return scene_loading::Load(NextScene, LoadingSequence, kLoadingDelay, async);
}

void Orv_PlayerSelection::BackBtn() { scene_loading::ChangeScene(PreviousScene); }

void Orv_PlayerSelection::Exit() { rg::Application::Quit(); }
