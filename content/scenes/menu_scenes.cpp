// The splash screen and the main menu. Objects are named after the fields they fill, so that
// scripts and tests find them by path ("/Canvas/PlayBtn", "/Canvas/GDPR/AcceptBtn").
#include "content/scenes/menu_scenes.h"

#include "content/scenes/ads_setup.h"
#include "content/scenes/content_components.h"
#include "content/scenes/controls.h"
#include "content/scenes/settings_panel.h"
#include "content/scenes/ui_kit.h"
#include "game/ads/orv_cross_promotion.h"
#include "game/menus/bindings_help.h"
#include "game/menus/orv_main_menu.h"
#include "game/menus/orv_splash_screen.h"
#include "platform/anim/animator.h"

#include <string>

namespace content {
namespace {

const rg::Vec4 kBackdrop{0.08f, 0.12f, 0.22f, 1.0f};
const rg::Vec4 kSteel{0.55f, 0.60f, 0.68f, 1.0f};

// The operation is named by a string, which the compiler can't check against the target: renaming
// a method there means changing it here too. A button can be given several calls.
void OnClick(rg::Button* button, rg::Component& target, const char* operation) {
  button->onClick.AddCall(target, operation);
}

// Has to be the first child made under the canvas, since later siblings draw over it. It takes no
// raycasts, as it is only decoration.
rg::GameObject* Backdrop(rg::Engine& engine, rg::Transform& root) {
  rg::GameObject* back = kit::Panel(engine, "Background", root, true, false);
  back->AddComponent<rg::Image>()->SetColor(kBackdrop);
  back->GetComponent<rg::Image>()->raycastTarget = false;
  return back;
}

// A panel with a switch, opened and closed by buttons.
rg::GameObject* Dialogue(rg::Engine& engine, const std::string& name, rg::Transform& root, const std::string& title) {
  // The switch is only attached here. Each caller fetches it from the panel and wires its own
  // buttons to "Show" and "Hide", and each decides how the panel starts out.
  rg::GameObject* panel = kit::Panel(engine, name, root, true);
  panel->AddComponent<PanelSwitch>();
  kit::Label(engine, "Title", panel->transform(), title, {0.5f, 0.5f}, {0.0f, 140.0f}, {900.0f, 80.0f}, 44);
  return panel;
}

}  // namespace

// Builds backdrop, logo and fade in that order, so that the fade covers the other two. The
// sequence itself belongs to Orv_SplashScreen, which gets the logo and the fade by reference and
// the scene to go to next.
void BuildSplashScreen(rg::Engine& engine) {
  rg::GameObject* canvas = kit::MakeCanvas(engine, "Canvas");
  rg::Transform& root = canvas->transform();
  Backdrop(engine, root);

  // The logo: a steel plate with the game's name, hidden until the sequence shows it.
  rg::GameObject* logo = kit::Box(engine, "GameLogo", root, {0.5f, 0.5f}, {0.0f, 20.0f}, {640.0f, 260.0f});
  logo->AddComponent<rg::Image>()->SetColor(kSteel);
  kit::Label(engine, "Title", logo->transform(), "ROBOT GAME", {0.5f, 0.5f}, {0.0f, 30.0f}, {620.0f, 120.0f}, 80)
      ->SetColor({0.1f, 0.1f, 0.14f, 1.0f});
  kit::Label(engine, "Studio", logo->transform(), "a Robot Game Studio production", {0.5f, 0.5f}, {0.0f, -70.0f},
             {620.0f, 50.0f}, 26)
      ->SetColor({0.1f, 0.1f, 0.14f, 1.0f});
  logo->SetActive(false);

  // The fade: black over everything, cleared by "Out" and brought back by "In".
  rg::GameObject* fade = kit::Panel(engine, "Fadded", root, true, false);
  auto* black = fade->AddComponent<rg::Image>();
  black->SetColor(rg::Colors::black);
  // Neither the image nor its group stops the pointer, so the overlay blocks no input even while
  // it is black.
  black->raycastTarget = false;
  auto* group = fade->AddComponent<rg::CanvasGroup>();
  group->blocksRaycasts = false;
  fade->AddComponent<rg::Animator>();
  fade->AddComponent<FadeOverlay>();

  auto* splash = engine.CreateObject("SplashScreen")->AddComponent<Orv_SplashScreen>();
  splash->GameLogo = logo;
  splash->Fadded = fade;
  splash->NextScene = Scenes::MainMenu;
  splash->WaitTime = 1.0f;
  AddAdManager(engine);
}

// The menu component is made before any button, because the click calls need it as their target.
// The panels come after the main buttons so that they lie above them. For that reason the help,
// reset and exit buttons are kept in variables and wired only once their panels exist.
void BuildMainMenu(rg::Engine& engine) {
  rg::GameObject* canvas = kit::MakeCanvas(engine, "Canvas");
  rg::Transform& root = canvas->transform();
  Backdrop(engine, root);
  auto* menu = engine.CreateObject("MainMenu")->AddComponent<Orv_MainMenu>();
  menu->NextScene = Scenes::LevelSelection;

  kit::Label(engine, "Title", root, "ROBOT GAME", {0.5f, 1.0f}, {0.0f, -90.0f}, {800.0f, 110.0f}, 72);
  OnClick(kit::MakeButton(engine, "PlayBtn", root, "Play", {0.5f, 0.5f}, {0.0f, 110.0f}, {320.0f, 84.0f}), *menu,
          "PlayBtn");
  // Kept in a variable because the menu also needs the button's object, not just its click.
  rg::Button* rate = kit::MakeButton(engine, "RateBtn", root, "Rate us", {0.5f, 0.5f}, {0.0f, 10.0f}, {320.0f, 70.0f});
  OnClick(rate, *menu, "ShowRateUs");
  menu->RateBtn = &rate->gameObject();
  // The lower buttons step down by 85 (10, -75, -160) and are 70 high, which leaves gaps of 15. A
  // further button has to keep that step.
  OnClick(kit::MakeButton(engine, "MoreFunBtn", root, "More games", {0.5f, 0.5f}, {0.0f, -75.0f}, {320.0f, 70.0f}),
          *menu, "MoreFunBtn");
  rg::Button* help = kit::MakeButton(engine, "HelpBtn", root, "How to play", {0.5f, 0.5f}, {0.0f, -160.0f},
                                     {320.0f, 70.0f});
  // The settings, on the left across from the promotion.
  rg::Button* settings = kit::MakeButton(engine, "SettingsBtn", root, "Settings", {0.0f, 0.5f}, {170.0f, 0.0f},
                                         {260.0f, 70.0f});

  // Corners: the studio's pages, progress reset and exit.
  OnClick(kit::MakeButton(engine, "PrivacyBtn", root, "Privacy", {0.0f, 1.0f}, {110.0f, -50.0f}, {190.0f, 56.0f}),
          *menu, "Privacy");
  // 200 further in than its neighbour and 190 wide, so 10 pixels lie between them. Reset and Exit
  // mirror the pair from the right edge.
  OnClick(kit::MakeButton(engine, "TermsBtn", root, "Terms", {0.0f, 1.0f}, {310.0f, -50.0f}, {190.0f, 56.0f}), *menu,
          "Terms");
  rg::Button* reset = kit::MakeButton(engine, "ResetBtn", root, "Reset", {1.0f, 1.0f}, {-310.0f, -50.0f},
                                      {190.0f, 56.0f});
  rg::Button* exit = kit::MakeButton(engine, "ExitBtn", root, "Exit", {1.0f, 1.0f}, {-110.0f, -50.0f}, {190.0f, 56.0f});

  // The promotion of the studio's friends' games, on the right.
  rg::GameObject* promotion = kit::Box(engine, "PromotionPanel", root, {1.0f, 0.5f}, {-170.0f, 0.0f}, {280.0f, 230.0f});
  promotion->AddComponent<rg::Image>()->SetColor(kit::kPanel);
  auto* promo = promotion->AddComponent<Orv_CrossPromotion>();
  // The whole panel is the button. The icons inside have raycastTarget off so that a click on them
  // reaches it.
  OnClick(promotion->AddComponent<rg::Button>(), *promo, "OpenPromoGame");
  kit::Label(engine, "Caption", promotion->transform(), "Try also", {0.5f, 1.0f}, {0.0f, -22.0f}, {260.0f, 36.0f}, 22);
  // The banner and the frame share one place and size, so only one of them should be on at a time.
  // Banner is the type chosen below, which is why the frame starts hidden.
  rg::GameObject* banner = kit::Box(engine, "BannerPanel", promotion->transform(), {0.5f, 0.5f}, {0.0f, -10.0f},
                                    {260.0f, 180.0f});
  rg::GameObject* bannerIcon = kit::Box(engine, "Icon", banner->transform(), {0.5f, 0.5f}, {0.0f, 20.0f}, {110.0f, 110.0f});
  auto* iconImage = bannerIcon->AddComponent<rg::Image>();
  iconImage->raycastTarget = false;
  // Empty here, like the two icons, which get no sprite. The promotion component receives all
  // three by reference.
  rg::Text* bannerName = kit::Label(engine, "Name", banner->transform(), "", {0.5f, 0.5f}, {0.0f, -62.0f},
                                    {260.0f, 40.0f}, 24);
  rg::GameObject* frame = kit::Box(engine, "FramePanel", promotion->transform(), {0.5f, 0.5f}, {0.0f, -10.0f},
                                   {260.0f, 180.0f});
  rg::GameObject* frameIcon = kit::Box(engine, "Icon", frame->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {150.0f, 150.0f});
  auto* frameImage = frameIcon->AddComponent<rg::Image>();
  frameImage->raycastTarget = false;
  frame->SetActive(false);
  promo->EnabePromotion = true;
  promo->Developr = Developers::Alder;
  promo->PromoType = Promo::Banner;
  promo->RepeatRate = 5.0f;
  promo->PromotionPanel = promotion;
  promo->BannerPanel = banner;
  promo->FramePanel = frame;
  promo->Icon_banner = iconImage;
  promo->Icon_frame = frameImage;
  promo->Name_banner = bannerName;

  // The data-consent element along the bottom, until the player accepts.
  rg::GameObject* gdpr = kit::Box(engine, "GDPR", root, {0.5f, 0.0f}, {0.0f, 10.0f}, {1220.0f, 130.0f});
  gdpr->AddComponent<rg::Image>()->SetColor(kit::kPanel);
  kit::Label(engine, "Text", gdpr->transform(), "We use data to show ads and improve the game.", {0.0f, 0.5f},
             {20.0f, 0.0f}, {600.0f, 100.0f}, 24);
  // The three buttons run leftward from the right edge at -20, -210 and -400: a step of 190 for a
  // width of 180, so 10 pixels apart.
  OnClick(kit::MakeButton(engine, "AcceptBtn", gdpr->transform(), "Accept", {1.0f, 0.5f}, {-20.0f, 0.0f},
                          {180.0f, 64.0f}),
          *menu, "Accept");
  OnClick(kit::MakeButton(engine, "PrivacyBtn", gdpr->transform(), "Privacy", {1.0f, 0.5f}, {-210.0f, 0.0f},
                          {180.0f, 64.0f}),
          *menu, "Privacy");
  OnClick(kit::MakeButton(engine, "TermsBtn", gdpr->transform(), "Terms", {1.0f, 0.5f}, {-400.0f, 0.0f},
                          {180.0f, 64.0f}),
          *menu, "Terms");
  // The menu gets the whole element, text and buttons together, so it can be switched as one.
  menu->gdprBtn = gdpr;

  // Panels above the menu: help, reset confirmation, exit confirmation.
  rg::GameObject* helpScreen = Dialogue(engine, "HelpScreen", root, "How to play");
  kit::Label(engine, "Text", helpScreen->transform(),
             "Pick a level on the map, choose your robot, and complete every objective.\n"
             "Walk with the left stick, aim with the right, fire and stomp with the buttons.\n"
             "Turn into a vehicle to cross the city fast. Won levels pay 1000 coins.",
             {0.5f, 0.5f}, {0.0f, 10.0f}, {1000.0f, 180.0f}, 28);
  // Bound to "Back" as well, so that the panel can be left without pointing at the button. The
  // reset and exit dialogues bind the button that declines, never the one that confirms.
  OnClick(Bind(kit::MakeButton(engine, "CloseBtn", helpScreen->transform(), "Close", {0.5f, 0.5f}, {0.0f, -160.0f}), "Back"),
          *helpScreen->GetComponent<PanelSwitch>(), "Hide");
  OnClick(help, *helpScreen->GetComponent<PanelSwitch>(), "Show");
  menu->HelpScreen = helpScreen;
  // Above the title: the controls of the device in use.
  rg::Text* controls = kit::Label(engine, "Controls", helpScreen->transform(), "", {0.5f, 1.0f}, {0.0f, -10.0f},
                                  {1240.0f, 170.0f}, 20);
  // The label is created empty and handed to BindingsHelp, which sits on the panel itself.
  helpScreen->AddComponent<BindingsHelp>()->text = controls;

  rg::GameObject* resetDialogue = Dialogue(engine, "ResetDialogue", root, "Start over? All progress is lost.");
  auto* resetSwitch = resetDialogue->GetComponent<PanelSwitch>();
  rg::Button* yesReset =
      kit::MakeButton(engine, "YesBtn", resetDialogue->transform(), "Start over", {0.5f, 0.5f}, {-130.0f, -60.0f});
  // Two calls on one button: the first clears the progress through the menu, the second closes the
  // dialogue through its own switch.
  OnClick(yesReset, *menu, "ResetSaveData");
  OnClick(yesReset, *resetSwitch, "Hide");
  OnClick(Bind(kit::MakeButton(engine, "NoBtn", resetDialogue->transform(), "Keep", {0.5f, 0.5f}, {130.0f, -60.0f}), "Back"),
          *resetSwitch, "Hide");
  // The corner button only opens the question. Saved progress is touched by "Start over" alone.
  OnClick(reset, *resetSwitch, "Show");
  // Hidden here because the menu holds no reference to this dialogue, unlike the help screen and
  // the exit dialogue.
  resetDialogue->SetActive(false);

  rg::GameObject* exitDialogue = Dialogue(engine, "ExitDialogue", root, "Leave the game?");
  // Leaving needs no "Hide" call, unlike the reset button above.
  OnClick(kit::MakeButton(engine, "YesBtn", exitDialogue->transform(), "Leave", {0.5f, 0.5f}, {-130.0f, -60.0f}),
          *menu, "Exit");
  OnClick(Bind(kit::MakeButton(engine, "NoBtn", exitDialogue->transform(), "Stay", {0.5f, 0.5f}, {130.0f, -60.0f}), "Back"),
          *exitDialogue->GetComponent<PanelSwitch>(), "Hide");
  OnClick(exit, *exitDialogue->GetComponent<PanelSwitch>(), "Show");
  menu->ExitDialogue = exitDialogue;
  // The settings button has no click call up to this point, so it is passed in along with the
  // canvas root. Coming after the dialogues, this call also needs the button to exist already.
  BuildSettingsPanel(engine, root, *settings);

  AddAdManager(engine);
}

}  // namespace content
