/*
 * Runs a timed opening sequence and then changes scene. Start looks up the overlay's animator
 * once, gets the game state ready and hands over to the StartGame coroutine, which carries on
 * without the fade when there is no animator.
 */
#include "game/menus/orv_splash_screen.h"

#include "game/gameplay/game_manager.h"
#include "game/gameplay/session.h"
#include "game/menus/scene_loading.h"
#include "platform/core/engine.h"

RG_REGISTER(Orv_SplashScreen, RG_METHOD(InitializeGame), RG_METHOD(Kangerkhana))
RG_REGISTER(Splash, RG_METHOD(PlayScene))

void Orv_SplashScreen::Start() {
  if (rg::GameObject* overlay = Fadded.Get()) fafed = overlay->GetComponent<rg::Animator>();
  if (!fafed) rg::Log::Warning("The splash screen's fade overlay has no animator; the sequence runs without the fade");
  // StartGame's waits count game seconds, so a time scale of 0 left by an earlier scene would
  // stall the sequence.
  rg::Time::SetTimeScale(1.0f);
  if (!GameManager::Instance().Initialized) InitializeGame();
  Kangerkhana();
  StartCoroutine(StartGame());
}

void Orv_SplashScreen::InitializeGame() { session::InitializeGame(); }

void Orv_SplashScreen::Kangerkhana() { session::Kangerkhana(); }

void Orv_SplashScreen::Fade(bool out, bool in) {
  if (rg::Animator* animator = fafed.Get()) {
    animator->SetBool("Out", out);
    animator->SetBool("In", in);
  }
}

rg::Routine Orv_SplashScreen::StartGame() {
  Fade(true, false);
  co_await rg::WaitForSeconds(1.0f);
  if (rg::GameObject* logo = GameLogo.Get()) logo->SetActive(true);
  co_await rg::WaitForSeconds(1.0f);
  Fade(false, true);
  co_await rg::WaitForSeconds(WaitTime);
  scene_loading::ChangeScene(NextScene);
}

// The string must match the method name registered above.
void Splash::Start() { Invoke("PlayScene", 2.0f); }

void Splash::PlayScene() { engine().scenes().LoadScene(1); }
