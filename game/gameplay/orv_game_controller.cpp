/*
 * Runs one play of a level from scene start to result panel. Start resets the shared state, then
 * Init picks the level from GameManager, places the character, clears the interface, removes the
 * other levels' worlds and starts the countdown if the level is timed. From then on the level
 * moves by reports: GameManager changes its objective count or loss status first and then calls
 * OnLevelCheck, which reads that state to advance the markers or decide the outcome. A decided
 * outcome starts OnLevelStatus once, and that coroutine saves progress, shows the panels, pays the
 * coins and freezes the game.
 */
#include "game/gameplay/orv_game_controller.h"

#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/session.h"
#include "game/persistence/save_load.h"
#include "platform/audio/audio.h"
#include "platform/audio/listener.h"
#include "platform/core/engine.h"
#include "platform/packages/rate/rate_popup.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstdlib>

// GameTimer has to stay in this list under its exact name, because LevelSpecificDecisions starts
// it by that string.
RG_REGISTER(Orv_GameController, RG_METHOD(OnLevelCheck), RG_METHOD(ShowInstruction), RG_METHOD(RepositionPlayer),
            RG_METHOD(PauseGame), RG_METHOD(StorePlay), RG_METHOD(ResumeGame), RG_METHOD(RetryLevel),
            RG_METHOD(NextLevel), RG_METHOD(MainMenu), RG_METHOD(BandBaja), RG_METHOD(GameTimer))

namespace {

// Paid for a won level whichever reward band the remaining time falls in.
constexpr int kWinCoins = 1000;
constexpr float kWarningSeconds = 15.0f;
constexpr int kOutcomeAdSequence = 3;
constexpr int kPauseAdSequence = 2;
constexpr int kFxPriority = 128;

// An unfilled text field is skipped, so callers need not check which parts of the interface the
// content supplies.
void SetText(const rg::Ref<rg::Text>& text, std::string value) {
  if (rg::Text* t = text.Get()) t->SetText(std::move(value));
}

// As the countdown shows a number: at least two digits.
std::string TwoDigits(int value) {
  // The sign is set apart before padding, so 7 gives "07", -7 gives "-07" and 120 stays "120".
  const std::string digits = std::to_string(std::abs(value));
  return (value < 0 ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
}

// Copies position and rotation only; the moved object keeps its own scale.
void PlaceAt(rg::Transform& moved, const rg::Transform& marker) {
  moved.SetPosition(marker.position());
  moved.SetRotation(marker.rotation());
}

// Acts on a box collider alone: a marker with another collider shape is left as it is, and an
// empty reference is skipped.
void SetColliderEnabled(const rg::Ref<rg::GameObject>& object, bool enabled) {
  if (rg::GameObject* o = object.Get())
    if (rg::BoxCollider* box = o->GetComponent<rg::BoxCollider>()) box->SetEnabled(enabled);
}

// Without an ad manager the request is dropped and the calling step carries on.
void RequestAd(int sequence) {
  if (AdManager* ads = AdManager::Instance()) ads->ShowSequence(sequence);
}

// An empty status compares unequal to "Loose", so a level that Start has just reset counts as not
// lost.
bool IsLost() { return GameManager::Instance().GameStatus == "Loose"; }

}  // namespace

// ---------------------------------------------------------------- set-up

void Orv_GameController::Start() {
  GameManager& game = GameManager::Instance();
  // The status survives scene loads. A loss left from the previous play would make GameLoose drop
  // new losses as repeats and OnLevelCheck see this level as lost.
  game.GameStatus.reset();
  SetText(Game_Elements.CurrentLevelTxt, std::to_string(game.CurrentLevel) + "/20");
  rg::SetActive(StartingPanel, true);
  // Arms the single coin credit of this play; UpDateCoins clears it after paying.
  calNow = true;
  for (const rg::Ref<rg::GameObject>& car : PlayerCars) rg::SetActive(car, false);
  Init();
}

// The order matters: the level number must be known before anything looks up its data, and
// InitializeLevel switches all the level's markers off before LevelSpecificDecisions switches the
// first one on.
void Orv_GameController::Init() {
  InitializeGame();
  SpecifyCurrentLevel();
  if (!PlayedLevel()) {
    // Only a broken menu or content can get here; the scene stays up so that the player can
    // still leave it.
    rg::Log::Error("Level " + std::to_string(currentLevel) + " is not in this scene (it has " +
                   std::to_string(Levels.size()) + " levels)");
  }
  // These steps also run when the level is missing. Each one checks for it, so the panels are
  // still cleared and the time scale restored, while no character is spawned and no countdown
  // starts.
  SpawnPlayer();
  InitializeLevel();
  ActivateLevel();
  Kangerkhana();
  if (SaveData::Instance) SetText(Game_Elements.TotalCoins, std::to_string(SaveData::Instance->Coins));
  LevelSpecificDecisions();
}

void Orv_GameController::InitializeGame() { session::InitializeGame(); }

void Orv_GameController::SpecifyCurrentLevel() { currentLevel = GameManager::Instance().CurrentLevel; }

// Levels are numbered from 1, so level 3 is Levels[2]. Returns null for a number outside the list.
// The result points into Levels, so it must not be kept across a change to that vector.
const Level_Data* Orv_GameController::PlayedLevel() const {
  if (currentLevel < 1 || currentLevel > static_cast<int>(Levels.size())) return nullptr;
  return &Levels[static_cast<size_t>(currentLevel - 1)];
}

void Orv_GameController::SpawnPlayer() {
  if (!PlayedLevel()) return;
  const int player = GameManager::Instance().CurrentPlayer;
  rg::GameObject* body = player >= 1 && player <= static_cast<int>(PlayerBody.size())
                             ? PlayerBody[static_cast<size_t>(player - 1)].Get()
                             : nullptr;
  if (!body) {
    rg::Log::Error("Character " + std::to_string(player) + " is not in this scene (it has " +
                   std::to_string(PlayerBody.size()) + " characters)");
    return;
  }
  // A level without its spawn marker is still played, from wherever the body stands.
  const rg::GameObject* spawn =
      currentLevel <= static_cast<int>(SpawnPoints.size()) ? SpawnPoints[static_cast<size_t>(currentLevel - 1)].Get()
                                                           : nullptr;
  // The body is moved while it has yet to be activated here, so it comes alive already standing at
  // its marker.
  if (spawn)
    PlaceAt(body->transform(), spawn->transform());
  else
    rg::Log::Error("Level " + std::to_string(currentLevel) + " has no spawn point");
  body->SetActive(true);
  MyPlayerIs = body;
}

void Orv_GameController::InitializeLevel() {
  // OnLevelStatus and PauseGame leave the time scale at 0, and neither RetryLevel nor NextLevel
  // restores it. Without this line a level entered that way would start frozen.
  rg::Time::SetTimeScale(1.0f);
  const Game_Dialogues& ui = Game_Elements;
  for (const rg::Ref<rg::GameObject>* panel : {&ui.LevelComplete, &ui.FinalComplete, &ui.LevelFailed, &ui.GameExit,
                                               &ui.LoadingScreen, &ui.PauseMenu, &ui.HelpScreen, &ui.MyAdvertisement})
    rg::SetActive(*panel, false);

  if (const Level_Data* level = PlayedLevel()) {
    // No marker may react before its objective is the current one.
    if (!level->Objectives.empty()) {
      for (const Objectives_Info& objective : level->Objectives) SetColliderEnabled(objective.FinishPoint, false);
    } else {
      rg::Log::Error("No Objectives have been defined in the inspector !");
    }
    // An item moves only when both it and its marker are filled in; otherwise it stays where the
    // scene has it.
    for (const ItemSpawner& spawner : level->Items) {
      rg::GameObject* item = spawner.Item.Get();
      const rg::Transform* marker = spawner.SpawnPoint.Get();
      if (item && marker) SetItemPosition(*item, *marker);
    }
    if (level->GiveReward && level->RewardLevels.empty()) rg::Log::Error("No Rewards have been defined in the inspector !");
  }
  InitializeAudio("FX_AudioSource");
}

void Orv_GameController::SetItemPosition(rg::GameObject& item, const rg::Transform& marker) {
  PlaceAt(item.transform(), marker);
}

// Builds the source that plays the win and loss sounds. It is separate from the music loops, so
// DisableAudio can silence those without cutting the outcome sound.
void Orv_GameController::InitializeAudio(const std::string& objectName) {
  AudioSource_Parent = rg::Find("SFXController");
  rg::GameObject* parent = AudioSource_Parent.Get();
  if (!parent) rg::Log::Warning("No SFXController in the scene: the outcome sounds play from the scene's root");
  rg::GameObject* fx = rg::CreateObject(objectName, parent ? &parent->transform() : nullptr);
  if (parent) PlaceAt(fx->transform(), parent->transform());
  fx->AddComponent<rg::AudioSource>()->priority = kFxPriority;
  FX_AudioSource = rg::Find(objectName);
}

void Orv_GameController::ActivateLevel() {
  // Only the world objects of the other levels are destroyed. Their records stay in Levels, so the
  // numbering used by PlayedLevel still holds.
  for (size_t i = 0; i < Levels.size(); ++i) {
    if (static_cast<int>(i) + 1 == currentLevel)
      rg::SetActive(Levels[i].LevelObject, true);
    else if (rg::GameObject* world = Levels[i].LevelObject.Get())
      rg::Destroy(world);
  }
  const Level_Data* level = PlayedLevel();
  // Reports are judged against this count, so it has to match the level's list before the first
  // one arrives. An allowance of 2 minutes 30 seconds gives a LevelTime of 150.
  GameManager::Instance().Objectives = level ? static_cast<int>(level->Objectives.size()) : 0;
  LevelTime = level ? static_cast<float>(level->Minutes * 60 + level->Seconds) : 0.0f;
}

// Brings the sound toggle in line with the saved setting, taking sound as on while no progress is
// loaded. BandBaja goes the other way, from toggle to session.
void Orv_GameController::Kangerkhana() {
  const bool soundOn = !SaveData::Instance || SaveData::Instance->Sound;
  if (rg::Toggle* toggle = Game_Elements.DhumDhum.Get()) toggle->SetIsOn(soundOn);
  session::Kangerkhana();
}

void Orv_GameController::LevelSpecificDecisions() {
  const Level_Data* level = PlayedLevel();
  if (!level) return;
  if (!level->Objectives.empty()) ActivateFinishPoint();
  isTimerEnabled = level->isTimeBased;
  rg::SetActive(Game_Elements.Timer, isTimerEnabled);
  // The first tick comes without delay and the rest one second apart, until OnLevelStatus cancels
  // them.
  if (isTimerEnabled) InvokeRepeating("GameTimer", 0.0f, 1.0f);
}

void Orv_GameController::RepositionPlayer() {
  rg::Log::Info("in RepositionPlayer => CP = " + std::to_string(GameManager::Instance().CurrentPlayer));
  rg::GameObject* player = MyPlayerIs.Get();
  if (!player) return;
  // Speed is cleared first, so a falling or sliding body does not carry its motion on from the new
  // place.
  if (rg::Rigidbody* body = player->GetComponent<rg::Rigidbody>()) body->SetVelocity(rg::Vectors::zero);
  // Nothing records a last spawn point yet; without one the player stays where it is.
  if (const rg::Transform* marker = lastSpawnPoint.Get()) PlaceAt(player->transform(), *marker);
}

// ---------------------------------------------------------------- objectives and countdown

void Orv_GameController::ActivateFinishPoint() {
  const Level_Data* level = PlayedLevel();
  if (!level || level->Objectives.empty()) return;
  const std::vector<Objectives_Info>& objectives = level->Objectives;
  const int n = static_cast<int>(objectives.size());
  // FinishCount is the number of the current objective, from 1, or 0 before the first. With two
  // objectives, the call at set-up enables marker 1, the call after the first completion hides
  // marker 1 and enables marker 2, and the call at the win hides marker 2. Every call moves on one
  // step, so it must run once per completed objective.
  const int k = FinishCount;
  if (k <= 0) {
    SetColliderEnabled(objectives[0].FinishPoint, true);
    FinishCount = 1;
  } else if (k < n) {
    rg::SetActive(objectives[static_cast<size_t>(k - 1)].FinishPoint, false);
    SetColliderEnabled(objectives[static_cast<size_t>(k)].FinishPoint, true);
    FinishCount = k + 1;
  } else {
    // Also past the end, which only extra ShowInstruction calls can reach: the last marker retires.
    rg::SetActive(objectives[static_cast<size_t>(n - 1)].FinishPoint, false);
  }
}

// Moves the count without touching a marker. With three objectives and a count of 1, it becomes 2,
// and the next ActivateFinishPoint hides the second marker and enables the third.
void Orv_GameController::ShowInstruction() { ++FinishCount; }

void Orv_GameController::GameTimer() {
  if (TimerPaused) return;
  GameManager& game = GameManager::Instance();
  // Time runs down only while the level is undecided: not lost, and with an objective still open.
  const bool running = !IsLost() && game.Objectives >= 1;
  if (LevelTime >= 0.0f && running) LevelTime -= 1.0f;
  // With 75 seconds left, a tick brings LevelTime to 74, which splits into 1 and 14 and shows as
  // "01:14".
  const int whole = static_cast<int>(LevelTime);
  minutes = whole / 60;
  seconds = whole % 60;
  time = TwoDigits(minutes) + ":" + TwoDigits(seconds);
  SetText(Game_Elements.Timer_txt, time);
  // Covers 15 down to 1 second left. Zero is left to the branch below, which ends the level. The
  // exact comparison there works because LevelTime starts as a whole number and drops by exactly
  // 1.
  if (LevelTime > 0.0f && LevelTime <= kWarningSeconds) {
    if (rg::Text* text = Game_Elements.Timer_txt.Get()) text->SetColor(rg::Colors::red);
    rg::SetActive(SFX_Elements.CountDown, true);
    if (game.Objectives <= 0) rg::SetActive(SFX_Elements.CountDown, false);
  } else if (LevelTime == 0.0f && running) {
    rg::SetActive(SFX_Elements.CountDown, false);
    // Comes back into OnLevelCheck through GameManager, which marks the level lost on the way.
    game.GameLoose(0);
  }
}

// ---------------------------------------------------------------- judgement and outcome

void Orv_GameController::OnLevelCheck(int reasonIndex) {
  const Level_Data* level = PlayedLevel();
  if (!level) {
    rg::Log::Warning("Report ignored: level " + std::to_string(currentLevel) + " is not in this scene");
    return;
  }
  if (outcomeDecided_) {
    // The level is decided; a late report (a death during the win delay) must not change it.
    rg::Log::Info("Report ignored: the level's outcome is already decided");
    return;
  }
  // With three objectives, the first two completions leave 2 and 1 open and only advance the
  // markers, and the third leaves 0 and wins. A loss is recognised by its status while objectives
  // are still open.
  const int open = GameManager::Instance().Objectives;
  const bool lost = IsLost();
  if (open >= 1 && !lost) {
    if (!level->Objectives.empty())
      ActivateFinishPoint();
    else
      rg::Log::Warning("No Objectives have been defined in the inspector !");
    return;
  }
  std::shared_ptr<rg::AudioClip> sound;
  if (open >= 1) {
    DisableAudio();
    if (ReasonBased) SetGameOverReason(reasonIndex);
    sound = SFX_Elements.LevelFailedSFX;
  } else {
    if (!level->Objectives.empty())
      ActivateFinishPoint();
    else
      rg::Log::Warning("No Objectives have been defined in the inspector !");
    // Uses the LevelTime left at the moment of the win.
    if (level->GiveReward) GiveRewards();
    DisableAudio();
    sound = SFX_Elements.LevelCompleteSFX;
  }
  if (rg::GameObject* fx = FX_AudioSource.Get())
    if (rg::AudioSource* source = fx->GetComponent<rg::AudioSource>(); source && sound) source->PlayOneShot(sound);
  // Set before the sequence starts, so a report arriving during its delays cannot start a second
  // one with another payment and ad request.
  outcomeDecided_ = true;
  StartCoroutine(OnLevelStatus());
}

rg::Routine Orv_GameController::OnLevelStatus() {
  // Ends the countdown ticks. The pause on the next line also makes GameTimer return at once if it
  // is called by name.
  CancelInvoke();
  GameManager::Instance().PauseTimer();
  rg::SetActive(SFX_Elements.CountDown, false);
  // Decided once: the panels show the outcome that was judged, whatever arrives later.
  const bool lost = IsLost();
  if (lost) {
    co_await rg::WaitForSeconds(GameLooseDelay);
  } else {
    // The next level is unlocked and saved before the delay, so leaving during it does not lose
    // the unlock. The coins are credited only after the delay.
    UpdateLevel();
    // A won level is a good moment to ask for a rating, counted towards the pop-up's rule.
    rg::rate::RegisterEvent();
    co_await rg::WaitForSeconds(GameWinDelay);
  }
  const Game_Dialogues& ui = Game_Elements;
  rg::SetActive(ui.LevelRewardPnl, true);
  if (lost) {
    SetText(ui.LevelCoins, "0");
    rg::SetActive(ui.LevelFailed, true);
  } else {
    SetText(ui.LevelCoins, std::to_string(kWinCoins));
    getcoins = kWinCoins;
    rg::SetActive(currentLevel == PlayableLevels ? ui.FinalComplete : ui.LevelComplete, true);
  }
  rg::SetActive(ui.MyAdvertisement, true);
  // Runs after a loss too, since it also fills in the balance on the panel and saves.
  UpDateCoins(getcoins);
  RequestAd(kOutcomeAdSequence);
  co_await rg::WaitForSeconds(1.0f);
  // Time stays stopped until ResumeGame or the InitializeLevel of a newly loaded level sets the
  // scale back to 1.
  rg::Time::SetTimeScale(0.0f);
}

void Orv_GameController::GiveRewards() {
  const Level_Data* level = PlayedLevel();
  if (!level) return;
  if (level->RewardLevels.empty()) {
    rg::Log::Error("No rewards have been defined in the inspector !");
    return;
  }
  // Bands are tried in order without stopping at a match. Where bands overlap, each match is
  // logged and the last one leaves its amount in `reward`.
  for (size_t i = 0; i < level->RewardLevels.size(); ++i) CalculateRewardAmount(static_cast<int>(i));
}

void Orv_GameController::CalculateRewardAmount(int index) {
  const Level_Data* level = PlayedLevel();
  if (!level || index < 0 || index >= static_cast<int>(level->RewardLevels.size())) return;
  const int allowed = level->Minutes * 60 + level->Seconds;
  // A level allowed no time at all has none of it left to lose: it counts as all of it left.
  TimePerct = allowed == 0 ? 100.0f : LevelTime / static_cast<float>(allowed) * 100.0f;
  // The fraction is cut off, so whole-number bands that follow each other leave no gap. With 45 of
  // 120 seconds left the share is 37.5, which counts as 37 and falls in a band of 0 to 37, not in
  // one starting at 38.
  const int percent = static_cast<int>(TimePerct);
  const Reward_Data& band = level->RewardLevels[static_cast<size_t>(index)];
  if (percent < band.MinTime || percent > band.MaxTime) return;
  for (size_t j = 0; j < band.RewardInfo.size(); ++j) {
    reward = band.RewardInfo[j].RewardAmount;
    rg::Log::Info("Reward # " + std::to_string(j) + "-> " + std::to_string(reward) + " " +
                  std::string(RewardTypeName(band.RewardInfo[j].RewardType)));
  }
}

void Orv_GameController::SetGameOverReason(int reasonIndex) {
  if (reasonIndex < 0 || reasonIndex >= static_cast<int>(States.size()))
    rg::Log::Error("Game over reason for index " + std::to_string(reasonIndex) + " does not exist !");
}

void Orv_GameController::DisableAudio() {
  for (const rg::Ref<rg::GameObject>& loop : SFX_Elements.BGMusicLoops) rg::SetActive(loop, false);
}

// Credits at most once per play, however often it is called; later calls only refresh the balance
// text and save again. The sums stop at the integer limit instead of wrapping to a negative
// balance.
void Orv_GameController::UpDateCoins(int value) {
  if (!SaveData::Instance) {
    rg::Log::Error("The level's coins cannot be credited: progress has not been loaded");
    return;
  }
  if (calNow) {
    SaveData::Instance->Coins = rg::SaturatingAdd(SaveData::Instance->Coins, value);
    SaveData::Instance->LeaderPoints = rg::SaturatingAdd(SaveData::Instance->LeaderPoints, value);
    calNow = false;
  }
  SetText(Game_Elements.CoinBalance, "Coins: " + std::to_string(SaveData::Instance->Coins));
  Orv_SaveLoad::SaveProgress();
}

void Orv_GameController::UpdateLevel() {
  // Only a win on the furthest level reached moves progress on. With 5 saved, winning level 3
  // again changes nothing, while winning level 5 saves 6.
  if (!SaveData::Instance || currentLevel != SaveData::Instance->Level) return;
  SaveData::Instance->Level += 1;
  Orv_SaveLoad::SaveProgress();
}

// ---------------------------------------------------------------- in-level actions

void Orv_GameController::PauseGame() {
  RequestAd(kPauseAdSequence);
  rg::Time::SetTimeScale(0.0f);
  rg::AudioListener::SetPaused(true);
  rg::SetActive(Game_Elements.MyAdvertisement, true);
}

// The same freeze as PauseGame, without the ad request and the promotion panel.
void Orv_GameController::StorePlay() {
  rg::Time::SetTimeScale(0.0f);
  rg::AudioListener::SetPaused(true);
}

void Orv_GameController::ResumeGame() {
  rg::Time::SetTimeScale(1.0f);
  Kangerkhana();
  rg::SetActive(Game_Elements.MyAdvertisement, false);
}

// GameManager keeps CurrentLevel across the reload, so the new controller sets up the same level
// again.
void Orv_GameController::RetryLevel() {
  rg::SetActive(Game_Elements.LoadingScreen, true);
  rg::SceneManager& scenes = engine().scenes();
  scenes.LoadScene(scenes.ActiveSceneIndex());
}

void Orv_GameController::NextLevel() {
  if (currentLevel == PlayableLevels) return;
  // Raised before the load, because the next controller reads its level from here. On the last
  // playable level the early return keeps the number within range.
  GameManager::Instance().CurrentLevel += 1;
  rg::SetActive(Game_Elements.LoadingScreen, true);
  engine().scenes().LoadScene(SceneName(NextScene));
}

void Orv_GameController::MainMenu() {
  rg::SetActive(Game_Elements.LoadingScreen, true);
  engine().scenes().LoadScene(SceneName(PreviousScene));
}

void Orv_GameController::BandBaja() {
  if (const rg::Toggle* toggle = Game_Elements.DhumDhum.Get()) session::BandBaja(toggle->isOn());
}
