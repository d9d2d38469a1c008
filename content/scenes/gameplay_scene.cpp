// The gameplay scene: one scene for all twenty levels. It holds the world of every level, every
// playable character and spawn point; the controller keeps what the chosen level needs.
// Objects are named after the controller fields they fill.
#include "content/scenes/gameplay_scene.h"

#include "content/art/sounds.h"
#include "content/levels/level_catalog.h"
#include "content/models/model_library.h"
#include "content/scenes/ads_setup.h"
#include "content/scenes/character_rigs.h"
#include "content/scenes/hurt_feedback.h"
#include "content/scenes/content_components.h"
#include "content/scenes/controls.h"
#include "content/scenes/enemy_content.h"
#include "content/scenes/looks.h"
#include "content/scenes/prop_content.h"
#include "content/scenes/tutorial_content.h"
#include "content/scenes/robot_rig.h"
#include "content/scenes/settings_panel.h"
#include "content/scenes/ui_kit.h"
#include "content/scenes/vehicle_forms.h"
#include "game/gameplay/level_instruction.h"
#include "game/gameplay/my_advertisement.h"
#include "game/gameplay/orv_demo.h"
#include "game/gameplay/orv_game_controller.h"
#include "game/gameplay/typing.h"
#include "game/menus/orv_store.h"
#include "game/world/kill_floor.h"
#include "game/world/scene_props.h"
#include "game/world/targets.h"
#include "game/gameplay/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

#include <array>
#include <string>

namespace content {
namespace {

constexpr int kCharacters = 5;
constexpr int kVehicles = 3;
// The loss reasons, by index: the controller's States.
constexpr int kFellReason = 1;
// The walls at the edge of every level's ground: higher than a robot jumps, and thick enough
// that no step of a speeding car passes through them.
constexpr float kBoundHeight = 6.0f;
constexpr float kBoundThickness = 2.0f;

// What the world looks like in the window.
constexpr rg::Vec4 kBoundColor{0.3f, 0.31f, 0.34f, 1.0f};
constexpr rg::Vec4 kFinishColor{1.0f, 0.85f, 0.1f, 0.45f};  // a see-through beacon
constexpr rg::Vec4 kItemColor{0.75f, 0.6f, 0.3f, 1.0f};
constexpr rg::Vec4 kCarColor{0.2f, 0.35f, 0.7f, 1.0f};

// Each character's model and the beat of its walk: the scout and the agile one step quickly,
// the armoured one and the giant slowly.
struct CharacterBuild {
  const char* model;
  float cadence;
};
constexpr std::array<CharacterBuild, kCharacters> kCharacterBuilds{{
    {"rivet", 1.1f}, {"bulwark", 0.88f}, {"wasp", 1.25f}, {"longshot", 1.0f}, {"goliath", 0.68f}}};

class GameplayBuilder {
 public:
  // Both arguments are kept by reference, so the catalogue must live until Build has returned.
  GameplayBuilder(rg::Engine& engine, const LevelCatalog& catalog) : engine_(engine), catalog_(catalog) {}

  void Build() {
    rg::GameObject* holder = engine_.CreateObject("GameController");
    holder->SetTag("GameController");
    c_ = holder->AddComponent<Orv_GameController>();
    c_->PreviousScene = Scenes::LevelSelection;
    c_->NextScene = Scenes::GamePlay;
    c_->PlayableLevels = catalog_.playableLevels;
    c_->GameWinDelay = 2.0f;
    c_->GameLooseDelay = 1.5f;
    c_->ReasonBased = true;
    c_->States.push_back({nullptr, "Mission failed"});
    c_->States.push_back({nullptr, "Fell off the world"});  // kFellReason
    BuildInterface();
    BuildSound();
    BuildLevels();
    BuildCharacters();
    BuildCamera();
    // Character 5 climbs walls; the others are the heavy robots.
    std::vector<rg::GameObject*> robots = bodies_;
    if (static_cast<int>(robots.size()) >= kClimber) robots.erase(robots.begin() + (kClimber - 1));
    BuildRobots(engine_, *canvas_, starting_, robots, *rig_);
    if (rg::GameObject* controls = engine_.FindByPath("/Canvas/RobotControls")) {
      auto* onlyRobots = controls->AddComponent<PlayerOnlyControl>();
      onlyRobots->player = kClimber;
      onlyRobots->except = true;
    }
    BuildVehicleForms(engine_, *c_);
    // The robot's controls lie beneath the rest of the heads-up display: their look area spans
    // half the screen while aiming, and the pause, sound and refill controls must stay above it.
    if (rg::GameObject* controls = engine_.FindByPath("/Canvas/RobotControls")) controls->transform().SetSiblingIndex(0);
    engine_.CreateObject("Demo")->AddComponent<OrvDemo>();
    engine_.CreateObject("KillFloor")->AddComponent<KillFloor>()->fallReason = kFellReason;
    AddAdManager(engine_);
  }

 private:
  // ---- interface

  // Binds a click to a registered operation of `target`.
  static void OnClick(rg::Button* button, rg::Component& target, const char* operation) {
    // The operation is found by its text, so the compiler does not notice a misspelt or renamed
    // one. Calls are added to the button's list, and one button may carry several, as the panel
    // buttons below do.
    button->onClick.AddCall(target, operation);
  }

  // Gives the outcome panels their common frame and title; the caller adds the buttons, which
  // differ from panel to panel.
  rg::GameObject* ResultPanel(const std::string& name, const std::string& title, rg::Transform& root) {
    rg::GameObject* panel = kit::Panel(engine_, name, root, true);
    kit::Label(engine_, "Title", panel->transform(), title, {0.5f, 0.5f}, {0.0f, 170.0f}, {800.0f, 80.0f}, 54);
    return panel;
  }

  void BuildInterface() {
    rg::GameObject* canvas = kit::MakeCanvas(engine_, "Canvas");
    rg::Transform& root = canvas->transform();
    canvas_ = &root;
    Game_Dialogues& ui = c_->Game_Elements;

    // Heads-up display.
    ui.CurrentLevelTxt = kit::Label(engine_, "CurrentLevelTxt", root, "", {0.0f, 1.0f}, {110.0f, -40.0f}, {180.0f, 50.0f}, 32);
    ui.TotalCoins = kit::Label(engine_, "TotalCoins", root, "0", {1.0f, 1.0f}, {-330.0f, -40.0f}, {160.0f, 50.0f}, 32);
    kit::CoinMark(engine_, *ui.TotalCoins.Get());
    ui.Timer = kit::Box(engine_, "Timer", root, {0.5f, 1.0f}, {0.0f, -45.0f}, {200.0f, 70.0f});
    ui.Timer->AddComponent<rg::Image>()->SetColor(kit::kPanel);
    ui.Timer_txt = kit::Label(engine_, "Timer_txt", ui.Timer->transform(), "00:00", {0.5f, 0.5f}, {0.0f, 0.0f},
                              {200.0f, 70.0f}, 44);
    ui.DhumDhum = kit::MakeToggle(engine_, "DhumDhum", root, "Sound", {1.0f, 1.0f}, {-110.0f, -40.0f});
    ui.DhumDhum->onValueChanged.AddCall(*c_, "BandBaja");
    // In the corner beside the sound toggle, clear of it.
    rg::Button* pause = Bind(kit::MakeButton(engine_, "PauseBtn", root, "II", {1.0f, 1.0f}, {-20.0f, -40.0f}, {64.0f, 64.0f}), "Pause");
    rg::Button* store = Bind(kit::MakeButton(engine_, "StoreBtn", root, "Store", {0.0f, 1.0f}, {310.0f, -40.0f}, {140.0f, 64.0f}), "Store");

    // The briefing, typed out when the level starts. Skip appears after a few seconds, Okay
    // once the text is complete; either closes the panel and lets the level run.
    rg::GameObject* starting = kit::Panel(engine_, "StartingPanel", root, false);
    c_->StartingPanel = starting;
    starting_ = starting;
    auto* startingSwitch = starting->AddComponent<PanelSwitch>();
    kit::Label(engine_, "Title", starting->transform(), "Mission briefing", {0.5f, 0.5f}, {0.0f, 150.0f},
               {800.0f, 70.0f}, 48);
    rg::Text* briefing = kit::Label(engine_, "Briefing", starting->transform(), "", {0.5f, 0.5f}, {0.0f, 10.0f},
                                    {900.0f, 180.0f}, 30);
    briefing->alignment = rg::TextAnchor::UpperLeft;
    auto* typeSound = starting->AddComponent<rg::AudioSource>();
    typeSound->playOnAwake = false;
    auto* typer = starting->AddComponent<AutoType>();
    typer->T = briefing;
    typer->letterPause = 0.04f;  // a quick typist: the longest briefing is read in under ten seconds
    typer->sound = art::TypeTick();
    auto* instruction = starting->AddComponent<LevelInstruction>();
    instruction->Controller = c_;
    rg::Button* okay = kit::MakeButton(engine_, "OkayBtn", starting->transform(), "Okay", {0.5f, 0.5f}, {0.0f, -150.0f});
    rg::Button* skip = kit::MakeButton(engine_, "SkipBtn", starting->transform(), "Skip", {1.0f, 0.0f}, {-130.0f, 70.0f},
                                       {180.0f, 64.0f});
    for (rg::Button* button : {okay, skip}) {
      Bind(button, "Confirm");
      OnClick(button, *startingSwitch, "Hide");
      OnClick(button, *instruction, "PlayLevel");
    }
    okay->gameObject().SetActive(false);
    instruction->OkayButton = &okay->gameObject();
    instruction->SkipButton = &skip->gameObject();

    // Pause and store.
    rg::GameObject* pauseMenu = kit::Panel(engine_, "PauseMenu", root, true);
    ui.PauseMenu = pauseMenu;
    auto* pauseSwitch = pauseMenu->AddComponent<PanelSwitch>();
    kit::Label(engine_, "Title", pauseMenu->transform(), "Paused", {0.5f, 0.5f}, {0.0f, 170.0f}, {600.0f, 80.0f}, 54);
    rg::Button* resume = Bind(kit::MakeButton(engine_, "ResumeBtn", pauseMenu->transform(), "Resume", {0.5f, 0.5f}, {0.0f, 40.0f}), "Pause");
    OnClick(resume, *c_, "ResumeGame");
    OnClick(resume, *pauseSwitch, "Hide");
    OnClick(kit::MakeButton(engine_, "RetryBtn", pauseMenu->transform(), "Retry", {0.5f, 0.5f}, {0.0f, -50.0f}), *c_,
            "RetryLevel");
    OnClick(kit::MakeButton(engine_, "MenuBtn", pauseMenu->transform(), "Menu", {0.5f, 0.5f}, {0.0f, -140.0f}), *c_,
            "MainMenu");
    rg::Button* settings =
        kit::MakeButton(engine_, "SettingsBtn", pauseMenu->transform(), "Settings", {0.5f, 0.5f}, {0.0f, -230.0f});
    OnClick(pause, *c_, "PauseGame");
    pause->gameObject().AddComponent<PauseOnFocusLoss>();
    OnClick(pause, *pauseSwitch, "Show");

    rg::GameObject* storePanel = kit::Panel(engine_, "StorePanel", root, false);
    auto* storeSwitch = storePanel->AddComponent<PanelSwitch>();
    kit::Label(engine_, "Title", storePanel->transform(), "Coin store", {0.5f, 0.5f}, {0.0f, 190.0f}, {600.0f, 80.0f}, 54);
    // The store's key closes it again.
    rg::Button* closeStore =
        Bind(kit::MakeButton(engine_, "CloseBtn", storePanel->transform(), "Close", {0.5f, 0.5f}, {0.0f, -170.0f}), "Store");
    OnClick(closeStore, *c_, "ResumeGame");
    OnClick(closeStore, *storeSwitch, "Hide");
    BuildStore(*storePanel, *ui.TotalCoins.Get());
    OnClick(store, *c_, "StorePlay");
    OnClick(store, *storeSwitch, "Show");

    // Outcome panels.
    ui.LevelComplete = ResultPanel("LevelComplete", "Level complete!", root);
    OnClick(kit::MakeButton(engine_, "NextBtn", ui.LevelComplete->transform(), "Next level", {0.5f, 0.5f}, {-130.0f, -120.0f}),
            *c_, "NextLevel");
    OnClick(kit::MakeButton(engine_, "MenuBtn", ui.LevelComplete->transform(), "Menu", {0.5f, 0.5f}, {130.0f, -120.0f}), *c_,
            "MainMenu");
    ui.FinalComplete = ResultPanel("FinalComplete", "You conquered every level!", root);
    OnClick(kit::MakeButton(engine_, "RetryBtn", ui.FinalComplete->transform(), "Play again", {0.5f, 0.5f}, {-130.0f, -120.0f}),
            *c_, "RetryLevel");
    OnClick(kit::MakeButton(engine_, "MenuBtn", ui.FinalComplete->transform(), "Menu", {0.5f, 0.5f}, {130.0f, -120.0f}), *c_,
            "MainMenu");
    ui.LevelFailed = ResultPanel("LevelFailed", "Mission failed", root);
    OnClick(kit::MakeButton(engine_, "RetryBtn", ui.LevelFailed->transform(), "Retry", {0.5f, 0.5f}, {-130.0f, -120.0f}), *c_,
            "RetryLevel");
    OnClick(kit::MakeButton(engine_, "MenuBtn", ui.LevelFailed->transform(), "Menu", {0.5f, 0.5f}, {130.0f, -120.0f}), *c_,
            "MainMenu");
    // The coins of the outcome, drawn above the result panels.
    ui.LevelRewardPnl = kit::Box(engine_, "LevelRewardPnl", root, {0.5f, 0.5f}, {0.0f, 70.0f}, {400.0f, 70.0f});
    ui.LevelRewardPnl->SetActive(false);
    ui.LevelCoins = kit::Label(engine_, "LevelCoins", ui.LevelRewardPnl->transform(), "0", {0.5f, 0.5f}, {0.0f, 0.0f},
                               {400.0f, 70.0f}, 44);
    ui.CoinBalance = kit::Label(engine_, "CoinBalance", ui.LevelRewardPnl->transform(), "", {0.5f, 0.0f}, {0.0f, -20.0f},
                                {400.0f, 40.0f}, 28);

    // Leaving the level, asked on the back key: leave for the menu, or stay and play on.
    ui.GameExit = kit::Panel(engine_, "GameExit", root, true);
    auto* exitSwitch = ui.GameExit->AddComponent<PanelSwitch>();
    kit::Label(engine_, "Title", ui.GameExit->transform(), "Leave the level?", {0.5f, 0.5f}, {0.0f, 100.0f}, {600.0f, 80.0f}, 48);
    OnClick(kit::MakeButton(engine_, "LeaveBtn", ui.GameExit->transform(), "Leave", {0.5f, 0.5f}, {-130.0f, -60.0f}), *c_,
            "MainMenu");
    rg::Button* stay = kit::MakeButton(engine_, "StayBtn", ui.GameExit->transform(), "Stay", {0.5f, 0.5f}, {130.0f, -60.0f});
    OnClick(stay, *c_, "ResumeGame");
    OnClick(stay, *exitSwitch, "Hide");
    auto* backKey = canvas->AddComponent<BackKeyExit>();
    backKey->ExitPanel = ui.GameExit;
    backKey->Controller = c_;

    // How to play, from the help button of the heads-up display; the level waits meanwhile.
    ui.HelpScreen = kit::Panel(engine_, "HelpScreen", root, true);
    auto* helpSwitch = ui.HelpScreen->AddComponent<PanelSwitch>();
    kit::Label(engine_, "Title", ui.HelpScreen->transform(), "How to play", {0.5f, 0.5f}, {0.0f, 220.0f}, {900.0f, 70.0f}, 48);
    rg::Text* help = kit::Label(engine_, "Text", ui.HelpScreen->transform(),
                                "Walk with the left stick (W A S D), look with the right (the mouse).\n"
                                "Aim raises the gun; hold Fire to shoot. Stomp shakes the ground and throws "
                                "what stands near.\n"
                                "Car folds your robot into a car that drives fast and fires shells.\n"
                                "The Rocket pack of the store adds homing missiles to aim mode: keep an enemy "
                                "in the sight until it locks.\n"
                                "Reach every beacon, destroy what guards them, and watch the clock. Red barrels "
                                "burst; crates hide supplies; blue pads carry you across.",
                                {0.5f, 0.5f}, {0.0f, 60.0f}, {1000.0f, 260.0f}, 26);
    help->alignment = rg::TextAnchor::UpperLeft;
    // The controls at a glance; the wheel over the chart zooms it for a closer look.
    rg::GameObject* chart = kit::Box(engine_, "ControlsChart", ui.HelpScreen->transform(), {0.5f, 0.5f}, {0.0f, -130.0f},
                                     {720.0f, 60.0f});
    chart->AddComponent<rg::Image>()->SetColor(kit::kPanel);
    chart->AddComponent<UIZoomImage>();
    const char* const keys[] = {"Walk", "Aim", "Fire", "Stomp", "Car", "Missile"};
    for (int k = 0; k < 6; ++k) {
      rg::Text* key = kit::Label(engine_, keys[k], chart->transform(), keys[k], {0.0f, 0.5f},
                                 {60.0f + 120.0f * static_cast<float>(k), 0.0f}, {110.0f, 50.0f}, 24);
      key->raycastTarget = false;
    }
    rg::Button* closeHelp =
        kit::MakeButton(engine_, "CloseBtn", ui.HelpScreen->transform(), "Close", {0.5f, 0.5f}, {0.0f, -240.0f});
    OnClick(closeHelp, *c_, "ResumeGame");
    OnClick(closeHelp, *helpSwitch, "Hide");
    rg::Button* helpBtn = kit::MakeButton(engine_, "HelpBtn", root, "?", {0.0f, 1.0f}, {467.0f, -40.0f}, {56.0f, 64.0f});
    // Frozen as for the store, with no advert over the page the player asked for.
    OnClick(helpBtn, *c_, "StorePlay");
    OnClick(helpBtn, *helpSwitch, "Show");
    // Beneath the briefing, like the pause and store buttons: the briefing's own buttons close it.
    helpBtn->transform().SetSiblingIndex(starting->transform().GetSiblingIndex());

    // The in-house promotion shown on pause and at the outcome, in the corner below the
    // panels' buttons.
    rg::GameObject* promotion = kit::Box(engine_, "MyAdvertisement", root, {1.0f, 0.0f}, {-20.0f, 20.0f}, {300.0f, 140.0f});
    promotion->AddComponent<rg::Image>()->SetColor({0.15f, 0.35f, 0.75f, 0.95f});
    auto* advert = promotion->AddComponent<MyAdvertisement>();
    OnClick(promotion->AddComponent<rg::Button>(), *advert, "OpenLink");
    kit::Label(engine_, "Text", promotion->transform(), "More robot games!", {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 140.0f}, 24);
    ui.MyAdvertisement = promotion;

    BuildShield(root);
    BuildHurtFeedback(engine_, root);

    // The settings, over the pause panel and its promotion.
    BuildSettingsPanel(engine_, root, *settings);

    ui.LoadingScreen = kit::Panel(engine_, "LoadingScreen", root, true);
    kit::Label(engine_, "Title", ui.LoadingScreen->transform(), "Loading...", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 80.0f}, 48);
    backKey->Blockers = {starting,         pauseMenu,        storePanel,      ui.HelpScreen,
                         ui.LevelComplete, ui.FinalComplete, ui.LevelFailed, ui.LoadingScreen};
  }

  // The shield gauge under the health bar: laser beams drain it, it charges back, and a drained
  // shield breaks on the player. Beneath every panel, as the rest of the heads-up display.
  void BuildShield(rg::Transform& root) {
    rg::GameObject* frame = kit::Box(engine_, "ShieldGauge", root, {0.0f, 1.0f}, {170.0f, -160.0f}, {300.0f, 16.0f});
    frame->transform().SetSiblingIndex(0);
    frame->SetTag("Slider");
    auto* back = frame->AddComponent<rg::Image>();
    back->SetColor(kit::kPanel);
    back->raycastTarget = false;
    // The fill stretches over the frame, inset a little; the slider moves its right edge.
    rg::GameObject* fill = engine_.CreateObject("Fill", &frame->transform());
    auto* fillRect = fill->AddComponent<rg::RectTransform>();
    fillRect->Stretch();
    fillRect->sizeDelta = {-4.0f, -6.0f};
    auto* look = fill->AddComponent<rg::Image>();
    look->SetColor({0.3f, 0.75f, 1.0f, 1.0f});
    look->raycastTarget = false;
    auto* gauge = frame->AddComponent<rg::Slider>();
    gauge->minValue = 0.0f;
    gauge->maxValue = 100.0f;
    gauge->fillRect = fillRect;
    gauge->SetInteractable(false);  // a gauge, not a control
    gauge->SetValue(100.0f);
    frame->AddComponent<ShieldGauge>();
  }

  // The coin store's list, balance and rewarded video; the panel's own buttons open and close it.
  void BuildStore(rg::GameObject& panel, rg::Text& hudCoins) {
    rg::Transform& p = panel.transform();
    auto* manager = panel.AddComponent<Orv_StoreManager>();
    auto* video = panel.AddComponent<StoreGamePlay>();
    kit::Label(engine_, "CoinsCaption", p, "Coins", {0.5f, 0.5f}, {-90.0f, 125.0f}, {160.0f, 50.0f}, 30);
    manager->Coins = kit::Label(engine_, "Coins", p, "0", {0.5f, 0.5f}, {60.0f, 125.0f}, {160.0f, 50.0f}, 30);
    kit::CoinMark(engine_, *manager->Coins.Get());
    manager->Message = kit::Label(engine_, "Message", p, "", {0.5f, 0.5f}, {0.0f, 70.0f}, {760.0f, 40.0f}, 26);
    video->TotalcashText = manager->Coins;
    video->TotalCashTxtGamePlay = &hudCoins;
    OnClick(kit::MakeButton(engine_, "VideoBtn", p, "Watch a video: +1000", {0.5f, 0.5f}, {0.0f, -80.0f},
                            {360.0f, 64.0f}),
            *video, "RewardedVideo");
    const struct {
      const char* object;
      const char* name;
      int price;
      rg::Vec4 colour;
    } items[] = {{"ArmorPlating", "Armor plating", 1500, {0.55f, 0.6f, 0.7f, 1.0f}},
                 {"RocketPack", "Rocket pack", 2500, {0.9f, 0.35f, 0.2f, 1.0f}}};
    float x = -200.0f;
    for (const auto& item : items) {
      rg::GameObject* box = kit::Box(engine_, item.object, p, {0.5f, 0.5f}, {x, 0.0f}, {360.0f, 70.0f});
      box->AddComponent<rg::Image>()->SetColor(kit::kPanel);
      auto* button = box->AddComponent<rg::Button>();
      kit::Box(engine_, "Icon", box->transform(), {0.0f, 0.5f}, {40.0f, 0.0f}, {56.0f, 56.0f})
          ->AddComponent<rg::Image>()
          ->raycastTarget = false;
      // Icon, name and price side by side, each in a stretch of the item of its own.
      kit::Label(engine_, "Name", box->transform(), "", {0.0f, 0.5f}, {104.0f, 0.0f}, {136.0f, 60.0f}, 20);
      kit::CoinMark(engine_, *kit::Label(engine_, "Price", box->transform(), "", {1.0f, 0.5f}, {-10.0f, 0.0f}, {110.0f, 60.0f}, 22));
      const uint8_t r = static_cast<uint8_t>(item.colour.r * 255), g = static_cast<uint8_t>(item.colour.g * 255),
                    b = static_cast<uint8_t>(item.colour.b * 255);
      manager->VirtualItems.push_back(
          {item.name, item.object, item.price, 1, rg::Sprite::Create(item.name, 1, 1, {r, g, b, 255}), button});
      x += 400.0f;
    }
  }

  // ---- sound

  void BuildSound() {
    rg::GameObject* sfx = engine_.CreateObject("SFXController");
    SFX_Objects& sound = c_->SFX_Elements;
    rg::GameObject* countdown = engine_.CreateObject("CountDown", &sfx->transform());
    auto* tick = countdown->AddComponent<rg::AudioSource>();
    tick->clip = art::CountdownTick();
    tick->loop = true;
    countdown->SetActive(false);
    sound.CountDown = countdown;
    for (int i = 0; i < 2; ++i) {
      rg::GameObject* music = engine_.CreateObject("BGMusic" + std::to_string(i + 1), &sfx->transform());
      auto* source = music->AddComponent<rg::AudioSource>();
      source->clip = art::MusicLoop(i);
      source->loop = true;
      source->channel = rg::AudioChannel::Music;
      source->volume = i == 0 ? 0.5f : 0.3f;
      sound.BGMusicLoops.push_back(music);
    }
    sound.LevelCompleteSFX = art::LevelCompleteJingle();
    sound.LevelFailedSFX = art::LevelFailedJingle();
  }

  // ---- levels

  static void Place(rg::Transform& t, const rg::Vec3& position, float yaw) {
    t.SetPosition(position);
    t.SetRotation(rg::Euler(0.0f, yaw, 0.0f));
  }

  // Collider and visible shape take the same size and centre, so the player collides with what is
  // on the screen. Used for buildings and obstacles alike; what sets them apart is added by the
  // caller.
  rg::GameObject* SolidBox(const std::string& name, rg::Transform& parent, const Box& box, const rg::Vec4& color) {
    rg::GameObject* object = engine_.CreateObject(name, &parent);
    Place(object->transform(), box.position, box.yaw);
    auto* collider = object->AddComponent<rg::BoxCollider>();
    collider->SetSize(box.size);
    // A box 6 high has its centre at 3 and spans 0 to 6 above its position. Without the shift,
    // half of it would be below the ground.
    collider->SetCenter({0.0f, box.size.y * 0.5f, 0.0f});  // boxes stand on their base
    Look(*object, rg::Shape::Box, box.size, collider->center(), color);
    return object;
  }

  // A wall along every edge of the ground, outside it. Rays pass them (the camera, the guns and
  // the climber's probe look through), bodies do not.
  void BuildBounds(rg::Transform& w, const rg::Vec2& ground) {
    const float t = kBoundThickness;
    const float x = ground.x * 0.5f + t * 0.5f, z = ground.y * 0.5f + t * 0.5f;
    const rg::Vec3 alongX{ground.x + 2.0f * t, kBoundHeight, t}, alongZ{t, kBoundHeight, ground.y + 2.0f * t};
    const struct {
      const char* name;
      rg::Vec3 position;
      rg::Vec3 size;
    } walls[] = {{"BoundNorth", {0.0f, 0.0f, z}, alongX},
                 {"BoundSouth", {0.0f, 0.0f, -z}, alongX},
                 {"BoundEast", {x, 0.0f, 0.0f}, alongZ},
                 {"BoundWest", {-x, 0.0f, 0.0f}, alongZ}};
    for (const auto& wall : walls) {
      rg::GameObject* bound = SolidBox(wall.name, w, Box{wall.position, wall.size, 0.0f}, kBoundColor);
      bound->SetLayer(rg::Physics::kIgnoreRaycastLayer);
      bound->AddComponent<APEWalls>();
    }
  }

  void BuildLevel(int number, const LevelDesign& design) {
    const std::string n = std::to_string(number);
    Level_Data level;
    rg::GameObject* world = engine_.CreateObject("Level" + n);
    world->SetActive(false);  // the controller activates the one being played
    level.LevelObject = world;
    rg::Transform& w = world->transform();

    rg::GameObject* ground = engine_.CreateObject("Ground", &w);
    auto* floor = ground->AddComponent<rg::BoxCollider>();
    floor->SetSize({design.groundSize.x, 1.0f, design.groundSize.y});
    floor->SetCenter({0.0f, -0.5f, 0.0f});
    const ThemeLook theme = LookOf(design.theme);
    rg::ShapeRenderer* soil = Look(*ground, rg::Shape::Box, floor->size(), floor->center(), theme.ground);
    soil->surface = rg::Surface::Tiles;
    soil->castShadows = false;
    BuildSky(engine_, *world, theme);
    MarkAmbience(*world, design.theme);
    BuildBounds(w, design.groundSize);
    for (size_t i = 0; i < design.buildings.size(); ++i) {
      rg::GameObject* building = SolidBox("Building" + std::to_string(i + 1), w, design.buildings[i], theme.building);
      building->SetTag("Building");
      building->GetComponent<rg::ShapeRenderer>()->surface = rg::Surface::Windows;
      building->SetLayer(kBuildingLayer);
    }
    for (size_t i = 0; i < design.obstacles.size(); ++i) SolidBox("Obstacle" + std::to_string(i + 1), w, design.obstacles[i], theme.obstacle);
    if (enemyKit_.bullet) BuildEnemies(engine_, w, design.enemies, enemyKit_);
    BuildProps(engine_, w, design.props, propKit_);
    if (design.tutorial && canvas_) BuildTutorial(engine_, *canvas_, w);

    for (size_t i = 0; i < design.finishPoints.size(); ++i) {
      Objectives_Info objective;
      if (const auto& marker = design.finishPoints[i]) {
        rg::GameObject* point = engine_.CreateObject("FinishPoint" + std::to_string(i + 1), &w);
        Place(point->transform(), marker->position, marker->yaw);
        auto* trigger = point->AddComponent<rg::BoxCollider>();
        trigger->SetSize(marker->size);
        trigger->SetIsTrigger(true);
        Look(*point, rg::Shape::Cylinder, marker->size, trigger->center(), kFinishColor);
        point->AddComponent<FinishPoint>();
        objective.FinishPoint = point;
      }
      level.Objectives.push_back(objective);
    }
    for (const LevelDesign::Item& item : design.items) {
      rg::GameObject* object = engine_.CreateObject(item.name, &w);
      object->AddComponent<rg::BoxCollider>()->SetSize({1.0f, 1.0f, 1.0f});
      Look(*object, rg::Shape::Box, rg::Vec3(1.0f), rg::Vec3(0.0f), kItemColor);
      object->AddComponent<rg::Rigidbody>()->SetMass(20.0f);
      rg::GameObject* marker = engine_.CreateObject(item.name + "Spawn", &w);
      marker->AddComponent<ObjectSpawner>();
      Place(marker->transform(), item.spawn.position, item.spawn.yaw);
      level.Items.push_back({object, &marker->transform()});
    }

    level.isTimeBased = design.isTimeBased;
    level.Minutes = design.minutes;
    level.Seconds = design.seconds;
    level.GiveReward = design.giveReward;
    for (const RewardBand& band : design.rewardLevels) {
      Reward_Data data{band.min, band.max, {}};
      for (const auto& reward : band.rewards)
        data.RewardInfo.push_back({reward.type == "Coins" ? RewardTypes::Coins : RewardTypes::Other, reward.amount});
      level.RewardLevels.push_back(std::move(data));
    }
    level.LevelDetails = design.briefing;
    c_->Levels.push_back(std::move(level));

    rg::GameObject* spawn = engine_.CreateObject("SpawnPoint" + n);
    Place(spawn->transform(), design.spawn.position, design.spawn.yaw);
    c_->SpawnPoints.push_back(spawn);
  }

  void BuildLevels() {
    enemyKit_ = MakeEnemyKit(engine_);
    propKit_ = MakePropKit(engine_);
    for (size_t i = 0; i < catalog_.levels.size(); ++i) BuildLevel(static_cast<int>(i) + 1, catalog_.levels[i]);
  }

  // ---- characters

  void BuildCharacters() {
    for (int i = 1; i <= kCharacters; ++i) {
      rg::GameObject* body = engine_.CreateObject("PlayerBody" + std::to_string(i));
      body->SetTag("Player");
      body->AddComponent<DamageController>();  // laser beams drain the shield
      const CharacterBuild& build = kCharacterBuilds[static_cast<size_t>(i - 1)];
      RigWalker(engine_, *body, build.model, build.cadence);
      body->SetActive(false);
      c_->PlayerBody.push_back(body);
      bodies_.push_back(body);
    }
    for (int i = 1; i <= kVehicles; ++i) {
      rg::GameObject* car = engine_.CreateObject("PlayerCar" + std::to_string(i));
      car->SetTag("Player");
      car->AddComponent<DamageController>();
      car->AddComponent<rg::Rigidbody>()->SetMass(900.0f);
      car->AddComponent<rg::BoxCollider>()->SetSize({2.0f, 1.2f, 4.0f});
      if (const ModelDesign* model = engine_.System<ModelLibrary>().Model("car" + std::to_string(i)))
        BuildModel(engine_, *model, &car->transform());
      else
        Look(*car, rg::Shape::Box, {2.0f, 1.2f, 4.0f}, rg::Vec3(0.0f), kCarColor);
      c_->PlayerCars.push_back(car);
    }
  }

  // ---- view

  void BuildCamera() { rig_ = BuildCameraRig(engine_, bodies_); }

  rg::Engine& engine_;
  const LevelCatalog& catalog_;
  Orv_GameController* c_ = nullptr;
  rg::Transform* canvas_ = nullptr;
  rg::GameObject* starting_ = nullptr;  // the first panel that covers the level's controls
  std::vector<rg::GameObject*> bodies_;
  rg::GameObject* rig_ = nullptr;
  EnemyKit enemyKit_;
  PropKit propKit_;
};

}  // namespace

void BuildGameplayScene(rg::Engine& engine) {
  std::string error;
  const auto catalog = LoadCatalog(DefaultCatalogPath(), error);
  if (!catalog) {
    // The scene still opens, with its interface and no levels; the controller reports the gap.
    rg::Log::Error("The levels could not be read: " + error);
    GameplayBuilder(engine, LevelCatalog{}).Build();
    return;
  }
  GameplayBuilder(engine, *catalog).Build();
  // Making the level's navigation mesh is most of its first start: the one baked into the
  // content is loaded instead while it still fits the level's geometry.
  const int level = GameManager::Instance().CurrentLevel;
  if (level >= 1 && level <= static_cast<int>(catalog->levels.size()))
    rg::NavMesh::Settings(engine).bakedFile = BakedNavMeshPath(level);
}

}  // namespace content
