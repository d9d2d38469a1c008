/*
 * Runs the menu from start-up to the next scene: Start lifts any pause, sets up the session if
 * that is still to be done, then brings the panels, the consent element and the rate button in
 * line with saved progress. The session step must stay first, because the consent and rating steps
 * read SaveData::Instance. The button handlers then act on that same object, or hand over to the
 * ad, rating, scene and web helpers.
 */
#include "game/menus/orv_main_menu.h"

#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/session.h"
#include "game/menus/rate_hooks.h"
#include "game/menus/scene_loading.h"
#include "game/persistence/save_load.h"
#include "platform/audio/listener.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "platform/packages/rate/rate_popup.h"
#include "platform/ui/ui.h"

#include <memory>

RG_REGISTER(Orv_MainMenu, RG_METHOD(PlayBtn), RG_METHOD(ShowRateUs), RG_METHOD(Accept), RG_METHOD(Privacy),
            RG_METHOD(Terms), RG_METHOD(MoreFunBtn), RG_METHOD(ResetSaveData), RG_METHOD(Exit),
            RG_METHOD(InitializeGame), RG_METHOD(InitializeUI), RG_METHOD(CheckGDPR), RG_METHOD(RateWalaKam))

namespace {

constexpr int kPlayAdSequence = 0;
constexpr int kBackKeyAdSequence = 1;

// The result is dropped, so with no ad manager or no ad to show the caller simply carries on.
void RequestAd(int sequence) {
  if (AdManager* ads = AdManager::Instance()) ads->ShowSequence(sequence);
}

}  // namespace

// Time scale and audio pause are global, so a scene left while paused would otherwise hand its
// frozen, silent state to the menu.
void Orv_MainMenu::Start() {
  rg::Time::SetTimeScale(1.0f);
  rg::AudioListener::SetPaused(false);
  if (!GameManager::Instance().Initialized) InitializeGame();
  InitializeUI();
  CheckGDPR();
  RateWalaKam();
}

void Orv_MainMenu::Update() {
  if (!scene_loading::BackKeyPressed()) return;
  RequestAd(kBackKeyAdSequence);
  rg::SetActive(ExitDialogue, true);
}

void Orv_MainMenu::InitializeGame() { session::InitializeGame(); }

void Orv_MainMenu::InitializeUI() {
  rg::SetActive(HelpScreen, false);
  rg::SetActive(ExitDialogue, false);
}

// Missing progress counts as no consent: with a null Instance the inner test is false and the
// element is shown.
void Orv_MainMenu::CheckGDPR() { rg::SetActive(gdprBtn, !(SaveData::Instance && SaveData::Instance->GDPR)); }

// Once RateOkay is saved, the button is greyed out and no popup is considered. Otherwise the hooks
// go in before ShowIfDue, so that they are in place if the popup opens. A missing button does not
// stop the popup.
void Orv_MainMenu::RateWalaKam() {
  rg::GameObject* holder = RateBtn.Get();
  rg::Button* button = holder ? holder->GetComponent<rg::Button>() : nullptr;
  if (SaveData::Instance && SaveData::Instance->RateOkay) {
    if (button) button->SetInteractable(false);
    return;
  }
  rate_hooks::Install();
  rg::rate::ShowIfDue();
  if (button) button->SetInteractable(true);
}

void Orv_MainMenu::PlayBtn() {
  RequestAd(kPlayAdSequence);
  scene_loading::ChangeScene(NextScene);
}

// Installs the hooks itself rather than relying on start-up, where RateWalaKam returns before
// installing them if RateOkay is set.
void Orv_MainMenu::ShowRateUs() {
  rate_hooks::Install();
  rg::rate::Show();
}

void Orv_MainMenu::Accept() {
  if (!SaveData::Instance) {
    rg::Log::Error("Consent not saved: progress has not been loaded");
    return;
  }
  // The consent element stays as it is until the menu opens again.
  SaveData::Instance->GDPR = true;
  Orv_SaveLoad::SaveProgress();
}

std::string Orv_MainMenu::PrivacyUrl() { return rg::Settings::GetString("PrivacyPolicyUrl", kDefaultPrivacyUrl); }
std::string Orv_MainMenu::TermsUrl() { return rg::Settings::GetString("TermsOfUseUrl", kDefaultTermsUrl); }
std::string Orv_MainMenu::DeveloperUrl() { return rg::Settings::GetString("DeveloperPageUrl", kDefaultDeveloperUrl); }

void Orv_MainMenu::Privacy() { rg::Url::Open(PrivacyUrl()); }
void Orv_MainMenu::Terms() { rg::Url::Open(TermsUrl()); }
void Orv_MainMenu::MoreFunBtn() { rg::Url::Open(DeveloperUrl()); }

void Orv_MainMenu::ResetSaveData() {
  SaveData::Instance.reset();
  Orv_SaveLoad::DeleteProgress();
  // A new object replaces the old one, so a shared pointer copied earlier still refers to the
  // progress from before the reset.
  SaveData::Instance = std::make_shared<SaveData>();
  if (rg::FileExists(Orv_SaveLoad::GetSavePath())) {
    // Loading now would bring the old progress back; the new game is written over it instead.
    rg::Log::Error("Progress reset: the old save file could not be removed, the new game is written over it");
    Orv_SaveLoad::SaveProgress();
    return;
  }
  // Reached only when no file is left at the save path.
  Orv_SaveLoad::LoadProgress();
}

void Orv_MainMenu::Exit() { rg::Application::Quit(); }
