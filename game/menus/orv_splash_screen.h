// The splash screen, the game's first scene: it loads progress, applies the sound setting,
// plays the fade-and-logo sequence and opens the main menu. Splash is the bare variant that
// only waits and opens the main menu.
#pragma once

#include "game/gameplay/enums.h"
#include "platform/anim/animator.h"
#include "platform/core/component.h"

class Orv_SplashScreen : public rg::Component {
  RG_COMPONENT(Orv_SplashScreen, rg::Component)

  // ---- content
  rg::Ref<rg::GameObject> GameLogo;
  rg::Ref<rg::GameObject> Fadded;  // the fade overlay; its animator has the bools "In" and "Out"
  Scenes NextScene = Scenes::MainMenu;
  float WaitTime = 0.0f;  // seconds held after the fade "In" starts

  void InitializeGame();
  void Kangerkhana();
  // Out, wait 1 s; logo, wait 1 s; In, wait WaitTime; then the next scene.
  rg::Routine StartGame();

 protected:
  void Start() override;

 private:
  void Fade(bool out, bool in);
  rg::Ref<rg::Animator> fafed;
};

class Splash : public rg::Component {
  RG_COMPONENT(Splash, rg::Component)

  // Opens the scene at build position 1, the main menu.
  void PlayScene();

 protected:
  void Start() override;
};
