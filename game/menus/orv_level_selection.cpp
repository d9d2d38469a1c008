#include "game/menus/orv_level_selection.h"

#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/session.h"
#include "game/menus/scene_loading.h"
#include "game/persistence/save_data.h"
#include "platform/audio/listener.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

RG_REGISTER(Orv_LevelSelection, RG_METHOD(PlayLevel), RG_METHOD(BackBtn), RG_METHOD(CacheButtons),
            RG_METHOD(LevelsInit), RG_METHOD(InitializeGame), RG_METHOD(Kangerkhana))

namespace {

constexpr int kMapAdSequence = 1;

// The level number a button's name gives. A name that is no number sorts after every level,
// in hierarchy order, so that one stray button neither stops the map nor shifts the others.
int OrderOf(const rg::Button& button) {
  const std::string& name = button.gameObject().name();
  int value = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error == std::errc() && end == name.data() + name.size()) return value;
  rg::Log::Warning("Level button '" + name + "' is not named by a level number; it is placed after the others");
  return std::numeric_limits<int>::max();
}

}  // namespace

void Orv_LevelSelection::Start() {
  if (rg::Image* bar = FillBar.Get()) bar->SetFillAmount(0.0f);
  rg::Time::SetTimeScale(1.0f);
  rg::AudioListener::SetPaused(false);
  rg::SetActive(LoadingScreen, false);
  if (!GameManager::Instance().Initialized) InitializeGame();
  if (AdManager* ads = AdManager::Instance()) ads->ShowSequence(kMapAdSequence);
  Kangerkhana();
  CacheButtons();
  LevelsInit();
  const int player = GameManager::Instance().CurrentPlayer;
  // Only the first three characters have a model on the map.
  if (player >= 1 && player <= 3 && static_cast<size_t>(player) <= Players.size())
    rg::SetActive(Players[static_cast<size_t>(player - 1)], true);
}

void Orv_LevelSelection::Update() {
  if (scene_loading::BackKeyPressed()) scene_loading::ChangeScene(PreviousScene);
  scene_loading::ShowProgress(async, FillBar);
}

void Orv_LevelSelection::InitializeGame() { session::InitializeGame(); }
void Orv_LevelSelection::Kangerkhana() { session::Kangerkhana(); }

void Orv_LevelSelection::CacheButtons() {
  rg::GameObject* panel = LevelsPanel.Get();
  if (!panel) {
    rg::Log::Warning("The level map has no LevelsPanel: there are no levels to choose");
    return;
  }
  std::vector<std::pair<int, rg::Button*>> found;
  for (rg::Button* button : panel->GetComponentsInChildren<rg::Button>()) found.emplace_back(OrderOf(*button), button);
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // A second run (a re-initialised map) starts the list afresh rather than doubling it.
  LevelButtons.clear();
  const rg::Ref<Orv_LevelSelection> self(this);
  for (size_t i = 0; i < found.size(); ++i) {
    rg::Button* button = found[i].second;
    LevelButtons.emplace_back(button);
    // The level is the position, not the name: names only fix the order.
    const int level = static_cast<int>(i) + 1;
    button->onClick.AddListener([self, level] {
      if (Orv_LevelSelection* map = self.Get()) map->PlayLevel(level);
    });
    button->onClick.AddListener([self] {
      if (Orv_LevelSelection* map = self.Get())
        if (rg::AudioSource* click = map->ButtonClick.Get()) click->Play();
    });
  }
}

void Orv_LevelSelection::SetOpen(const rg::Ref<rg::Button>& button, bool open) {
  rg::Button* b = button.Get();
  if (!b) return;
  b->SetInteractable(open);
  if (b->transform().childCount() > 0) b->transform().GetChild(0)->gameObject().SetActive(!open);
}

void Orv_LevelSelection::LevelsInit() {
  const int reached = SaveData::Instance ? SaveData::Instance->Level : 1;
  for (size_t i = 0; i < LevelButtons.size(); ++i) {
    const int index = static_cast<int>(i);
    const bool open = index < PlayableLevels && (!Locked || index < reached);
    SetOpen(LevelButtons[i], open);
    // A pad's first move lands on the level the player has reached, the one to play next.
    if (rg::Button* button = LevelButtons[i].Get()) button->startsFocus = open && index + 1 == std::min(reached, PlayableLevels);
  }
}

bool Orv_LevelSelection::IsOpen(int level) const {
  if (level < 1 || static_cast<size_t>(level) > LevelButtons.size()) return false;
  const rg::Button* button = LevelButtons[static_cast<size_t>(level - 1)].Get();
  return button && button->interactable();
}

void Orv_LevelSelection::PlayLevel(int level) {
  if (chosen_) return;
  // Buttons of locked levels cannot be pressed; a call by name must not get round that, nor
  // hand the gameplay scene a level that does not exist.
  if (!IsOpen(level)) {
    rg::Log::Warning("Level " + std::to_string(level) + " is not open on the map and cannot be played");
    return;
  }
  chosen_ = true;
  GameManager::Instance().CurrentLevel = level;
  rg::SetActive(LoadingScreen, true);
  StartCoroutine(LevelStart());
}

rg::Routine Orv_LevelSelection::LevelStart() {
  return scene_loading::Load(NextScene, LoadingSequence, kLoadingDelay, async);
}

void Orv_LevelSelection::BackBtn() { scene_loading::ChangeScene(PreviousScene); }
