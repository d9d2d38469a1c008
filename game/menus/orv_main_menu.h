// The main menu: play, data consent, rating, the studio's web pages, progress reset and exit.
// Its public operations are bound to the menu's buttons in content.
#pragma once

#include "game/gameplay/enums.h"
#include "platform/core/component.h"

#include <string>

class Orv_MainMenu : public rg::Component {
  RG_COMPONENT(Orv_MainMenu, rg::Component)

  // ---- content
  Scenes NextScene = Scenes::LevelSelection;
  rg::Ref<rg::GameObject> HelpScreen;
  rg::Ref<rg::GameObject> ExitDialogue;
  rg::Ref<rg::GameObject> gdprBtn;  // the consent element, shown until consent is given
  rg::Ref<rg::GameObject> RateBtn;  // carries the rate button

  // ---- buttons
  void PlayBtn();
  void ShowRateUs();
  void Accept();
  void Privacy();
  void Terms();
  void MoreFunBtn();
  void ResetSaveData();
  void Exit();

  // ---- start-up steps
  void InitializeGame();
  void InitializeUI();
  void CheckGDPR();
  void RateWalaKam();

  // The web pages, from the settings "PrivacyPolicyUrl", "TermsOfUseUrl" and "DeveloperPageUrl".
  static std::string PrivacyUrl();
  static std::string TermsUrl();
  static std::string DeveloperUrl();
  static constexpr const char* kDefaultPrivacyUrl = "https://robotgame.example/privacy";
  static constexpr const char* kDefaultTermsUrl = "https://robotgame.example/terms";
  static constexpr const char* kDefaultDeveloperUrl = "market://search?q=pub:RobotGameStudio";

 protected:
  void Start() override;
  void Update() override;
};
