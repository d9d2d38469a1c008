/*
 * Builds the gameplay scene in code, with its contents sized by a GameplaySetup, and registers it
 * with the engine next to four scenes that hold a single named object. Loading "GamePlay" runs
 * BuildGameplayScene, which opens a build scope and lets SceneMaker create the controller first
 * and then fill its fields with interface, sound, levels, characters and, on request, ads. The
 * controller is the hub: objects are stored in its fields and most controls call its operations by
 * name. The lookup functions at the end find the controller, texts and objects again by tag or
 * path, and answer null or false if nothing is there.
 */
#include "tests/support/gameplay_scene.h"

#include "game/ads/ad_manager.h"
#include "game/gameplay/my_advertisement.h"
#include "game/gameplay/orv_demo.h"
#include "game/gameplay/orv_game_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"

#include <string>

namespace testing_support {
namespace {

// Fills one controller in a single call of Build. The private Build methods use c_ without a
// check, so they may run only after Build has created the controller.
class SceneMaker {
 public:
  SceneMaker(rg::Engine& engine, const GameplaySetup& setup) : engine_(engine), setup_(setup) {}

  void Build() {
    rg::GameObject* holder = engine_.CreateObject("GameController");
    // FindController searches by this tag, not by the object's name.
    holder->SetTag("GameController");
    c_ = holder->AddComponent<Orv_GameController>();
    c_->PreviousScene = Scenes::LevelSelection;
    c_->NextScene = Scenes::GamePlay;
    c_->PlayableLevels = setup_.playableLevels;
    c_->GameWinDelay = setup_.winDelay;
    c_->GameLooseDelay = setup_.looseDelay;
    c_->ReasonBased = setup_.reasonBased;
    for (int r = 0; r < setup_.reasons; ++r) c_->States.push_back({nullptr, "Reason " + std::to_string(r)});
    BuildInterface();
    BuildSound();
    BuildLevels();
    BuildCharacters();
    engine_.CreateObject("Demo")->AddComponent<OrvDemo>();
    if (setup_.withAds) BuildAds();
  }

 private:
  // The panel covers its whole parent. It gets no image, so it draws nothing and takes no presses
  // by itself.
  rg::GameObject* Panel(const char* name, rg::Transform& parent, bool active = true) {
    rg::GameObject* panel = engine_.CreateObject(name, &parent);
    panel->AddComponent<rg::RectTransform>()->Stretch();
    panel->SetActive(active);
    return panel;
  }

  rg::Text* TextOn(const char* name, rg::Transform& parent) {
    rg::GameObject* object = engine_.CreateObject(name, &parent);
    object->AddComponent<rg::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 40.0f});
    return object->AddComponent<rg::Text>();
  }

  // The operation is looked up by name, so it must match one registered for the controller; a
  // wrong name still compiles and shows up only as a logged error when pressed. Each button gets
  // the same rectangle, so two under one parent, such as NextBtn and MenuBtn, overlap, and a press
  // at that point reaches just one of them.
  void ButtonOn(const char* name, rg::Transform& parent, const char* operation) {
    rg::GameObject* object = engine_.CreateObject(name, &parent);
    object->AddComponent<rg::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, -100.0f}, {160.0f, 50.0f});
    object->AddComponent<rg::Image>();
    object->AddComponent<rg::Button>()->onClick.AddCall(*c_, operation);
  }

  void BuildInterface() {
    rg::GameObject* canvas = engine_.CreateObject("Canvas");
    canvas->AddComponent<rg::RectTransform>();
    canvas->AddComponent<rg::Canvas>();
    rg::Transform& root = canvas->transform();
    Game_Dialogues& ui = c_->Game_Elements;

    // This panel and LevelRewardPnl start inactive; the other panels start active.
    c_->StartingPanel = Panel("StartingPanel", root, false);
    ui.LevelComplete = Panel("LevelComplete", root);
    ButtonOn("NextBtn", ui.LevelComplete->transform(), "NextLevel");
    ButtonOn("MenuBtn", ui.LevelComplete->transform(), "MainMenu");
    ui.FinalComplete = Panel("FinalComplete", root);
    ButtonOn("MenuBtn", ui.FinalComplete->transform(), "MainMenu");
    ui.LevelFailed = Panel("LevelFailed", root);
    ButtonOn("RetryBtn", ui.LevelFailed->transform(), "RetryLevel");
    ButtonOn("MenuBtn", ui.LevelFailed->transform(), "MainMenu");
    ui.GameExit = Panel("GameExit", root);
    ui.PauseMenu = Panel("PauseMenu", root);
    ButtonOn("ResumeBtn", ui.PauseMenu->transform(), "ResumeGame");
    ui.HelpScreen = Panel("HelpScreen", root);
    ui.LoadingScreen = Panel("LoadingScreen", root);
    rg::GameObject* promotion = Panel("MyAdvertisement", root);
    promotion->AddComponent<MyAdvertisement>();
    promotion->AddComponent<rg::Image>();
    // The click goes to the component on the panel itself and not to the controller, so ButtonOn
    // cannot be used here. MyAdvertisement has to be added first, because the result of
    // GetComponent is dereferenced at once.
    promotion->AddComponent<rg::Button>()->onClick.AddCall(*promotion->GetComponent<MyAdvertisement>(), "OpenLink");
    ui.MyAdvertisement = promotion;
    ui.Timer = Panel("Timer", root);
    ui.Timer_txt = TextOn("Timer_txt", ui.Timer->transform());
    rg::GameObject* sound = engine_.CreateObject("DhumDhum", &root);
    sound->AddComponent<rg::RectTransform>();
    // With no image there is nothing for the pointer to hit, so this toggle is to be switched from
    // code. Its listener still hears each real change.
    rg::Toggle* toggle = sound->AddComponent<rg::Toggle>();
    toggle->onValueChanged.AddCall(*c_, "BandBaja");
    ui.DhumDhum = toggle;
    ui.TotalCoins = TextOn("TotalCoins", root);
    ui.LevelRewardPnl = Panel("LevelRewardPnl", root, false);
    ui.LevelCoins = TextOn("LevelCoins", ui.LevelRewardPnl->transform());
    ui.CurrentLevelTxt = TextOn("CurrentLevelTxt", root);
    ButtonOn("PauseBtn", root, "PauseGame");
    ButtonOn("StoreBtn", root, "StorePlay");
  }

  void BuildSound() {
    rg::GameObject* sfx = engine_.CreateObject("SFXController");
    sfx->transform().SetPosition({0.0f, 5.0f, 0.0f});
    SFX_Objects& sound = c_->SFX_Elements;
    sound.CountDown = engine_.CreateObject("CountDown", &sfx->transform());
    sound.CountDown->SetActive(false);
    for (const char* name : {"BGMusic1", "BGMusic2"}) {
      rg::GameObject* music = engine_.CreateObject(name, &sfx->transform());
      rg::AudioSource* source = music->AddComponent<rg::AudioSource>();
      source->clip = Tone(name);
      source->loop = true;
      // The loops are kept as objects that carry a source, while the two result sounds below are
      // kept as bare clips.
      sound.BGMusicLoops.push_back(music);
    }
    sound.LevelCompleteSFX = Tone("LevelComplete");
    sound.LevelFailedSFX = Tone("LevelFailed");
  }

  // Makes a clip of 800 equal samples in memory, so no sound file is needed.
  static std::shared_ptr<rg::AudioClip> Tone(const char* name) {
    return rg::AudioClip::Create(name, 8000, 1, std::vector<float>(800, 0.25f));
  }

  // Adds one entry to Levels and one to SpawnPoints in each round, so the same index in both lists
  // belongs to the same level. Object names count from one: index 0 gives "Level1" and
  // "SpawnPoint1".
  void BuildLevels() {
    for (size_t i = 0; i < setup_.levels.size(); ++i) {
      const FixtureLevel& wanted = setup_.levels[i];
      const std::string n = std::to_string(i + 1);
      Level_Data level;
      rg::GameObject* world = engine_.CreateObject("Level" + n);
      world->SetActive(false);
      level.LevelObject = world;
      for (int k = 0; k < wanted.objectives; ++k) {
        Objectives_Info objective;
        // Without finish points the objective is still added, with its FinishPoint left unset, so
        // the number of objectives stays as asked for.
        if (wanted.finishPoints) {
          rg::GameObject* marker = engine_.CreateObject("FinishPoint" + std::to_string(k + 1), &world->transform());
          // Markers stand 10 apart along x and each level has its own z: the third marker of the
          // first level is at (30, 0, 0), the first of the second level at (10, 0, 1).
          marker->transform().SetPosition({static_cast<float>(10 * (k + 1)), 0.0f, static_cast<float>(i)});
          rg::BoxCollider* box = marker->AddComponent<rg::BoxCollider>();
          // As a trigger the box reports a body that enters it instead of stopping it.
          box->SetIsTrigger(true);
          objective.FinishPoint = marker;
        }
        level.Objectives.push_back(objective);
      }
      rg::GameObject* crate = engine_.CreateObject("Crate", &world->transform());
      rg::GameObject* crateSpot = engine_.CreateObject("CrateSpawn", &world->transform());
      // The crate stays at its level's origin while its spot is moved and turned, so a test can
      // tell whether the crate has been put in place.
      crateSpot->transform().SetPosition({3.0f, 1.0f, static_cast<float>(i)});
      crateSpot->transform().SetEulerAngles({0.0f, 45.0f, 0.0f});
      level.Items.push_back({crate, &crateSpot->transform()});
      level.isTimeBased = wanted.isTimeBased;
      level.Minutes = wanted.minutes;
      level.Seconds = wanted.seconds;
      level.GiveReward = wanted.giveReward;
      level.RewardLevels = wanted.bands;
      level.LevelDetails = "Level " + n + ": reach every marker.";
      // The level is moved into the list and must not be used after this; what follows needs only
      // the index and the name.
      c_->Levels.push_back(std::move(level));

      // The spawn point has no parent, so it stays active while its level object is inactive. The
      // second one is at (200, 0, -5), turned by 90 degrees.
      rg::GameObject* spawn = engine_.CreateObject("SpawnPoint" + n);
      spawn->transform().SetPosition({static_cast<float>(i + 1) * 100.0f, 0.0f, -5.0f});
      spawn->transform().SetEulerAngles({0.0f, 90.0f * static_cast<float>(i), 0.0f});
      c_->SpawnPoints.push_back(spawn);
    }
  }

  // Bodies and cars are added in pairs, so one index selects both. Bodies start inactive and cars
  // active, and a count of zero leaves both lists empty.
  void BuildCharacters() {
    for (int i = 1; i <= setup_.characters; ++i) {
      rg::GameObject* body = engine_.CreateObject("PlayerBody" + std::to_string(i));
      body->AddComponent<rg::Rigidbody>();
      body->AddComponent<rg::CapsuleCollider>();
      body->SetActive(false);
      c_->PlayerBody.push_back(body);
      rg::GameObject* car = engine_.CreateObject("PlayerCar" + std::to_string(i));
      c_->PlayerCars.push_back(car);
    }
  }

  void BuildAds() {
    AdManager* ads = engine_.CreateObject("AdManager")->AddComponent<AdManager>();
    // The five entries are equal, so the choice of entry makes no difference to which networks
    // come up or in which order.
    for (int i = 0; i < 5; ++i) {
      AdSequence sequence;
      sequence.adSequence = {AdNetwork::VIDEOADS, AdNetwork::FACEBOOKINTERSTITIAL};
      sequence.skipFirst = false;
      ads->adSequences.push_back(sequence);
    }
  }

  rg::Engine& engine_;
  const GameplaySetup& setup_;
  Orv_GameController* c_ = nullptr;
};

}  // namespace

// Three levels that differ in kind: a timed one with markers and two reward bands, one whose
// single objective has no marker, and one with two objectives and otherwise default values. The
// bands end at 50 and begin at 51, so they do not overlap.
std::vector<FixtureLevel> DefaultFixtureLevels() {
  std::vector<FixtureLevel> levels(3);
  levels[0].objectives = 3;
  levels[0].isTimeBased = true;
  levels[0].seconds = 20;
  levels[0].giveReward = true;
  levels[0].bands = {{0, 50, {{RewardTypes::Coins, 10}}},
                     {51, 100, {{RewardTypes::Coins, 50}, {RewardTypes::Other, 1}}}};
  levels[1].objectives = 1;
  levels[1].finishPoints = false;
  levels[1].minutes = 2;
  levels[1].seconds = 30;
  levels[2].objectives = 2;
  return levels;
}

void BuildGameplayScene(rg::Engine& engine, const GameplaySetup& setup) {
  // The scope stays open until the function returns, so it spans the time between adding the
  // components and filling their fields.
  rg::Engine::BuildScope scope(engine);
  SceneMaker(engine, setup).Build();
}

void RegisterGameScenes(rg::Engine& engine, const GameplaySetup& setup) {
  for (const char* name : {"SplashScreen", "MainMenu", "LevelSelection", "PlayerSelection"}) {
    const std::string sceneName = name;
    engine.scenes().Register(sceneName, [sceneName](rg::Engine& e) { e.CreateObject(sceneName); });
  }
  // The setup is captured by value because the builder runs at each load, possibly long after the
  // caller's object is gone. SceneMaker's reference then points to this copy.
  engine.scenes().Register("GamePlay", [setup](rg::Engine& e) { BuildGameplayScene(e, setup); });
}

Orv_GameController* FindController(rg::Engine& engine) {
  rg::GameObject* holder = engine.FindWithTag("GameController");
  return holder ? holder->GetComponent<Orv_GameController>() : nullptr;
}

rg::Text* FindText(rg::Engine& engine, const char* path) {
  rg::GameObject* object = engine.FindByPath(path);
  return object ? object->GetComponent<rg::Text>() : nullptr;
}

// An object that is active itself but sits under an inactive parent counts as inactive. So does a
// path that finds nothing, which means a mistyped path also gives false.
bool IsActive(rg::Engine& engine, const char* path) {
  const rg::GameObject* object = engine.FindByPath(path);
  return object && object->activeInHierarchy();
}

}  // namespace testing_support
