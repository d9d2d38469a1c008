// The main menu: start-up, consent, the rate pop-up and its outcome in the save, the back key,
// the web pages, progress reset and play.
#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/menus/orv_main_menu.h"
#include "game/persistence/save_load.h"
#include "platform/audio/listener.h"
#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "platform/packages/rate/rate_popup.h"
#include "platform/ui/ui.h"
#include "tests/game/menus/menu_fixture.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using testing_support::TestWorld;

namespace {

// The scene is registered as a builder, so each Open() makes a new canvas and menu, and `menu` and
// `rateButton` point into the latest one. The save record, the game manager, the platform and the
// audio pause are process-wide and outlive the TestWorld, hence the resets in SetUp().
class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // This flag and the record are cleared together, as SaveWith() does, so that start-up finds
    // nothing loaded by an earlier test.
    GameManager::Instance().Initialized = false;
    SaveData::Instance.reset();
    rg::rate::ResetProcessState();
    rg::Application::SetPlatform(rg::RuntimePlatform::Desktop);
    rg::AudioListener::SetPaused(false);
    world.engine().scenes().Register("MainMenu", [this](rg::Engine& e) { Build(e); });
    world.engine().scenes().Register("LevelSelection", [](rg::Engine&) {});
  }
  void TearDown() override { rg::Application::SetPlatform(rg::RuntimePlatform::Desktop); }

  void Build(rg::Engine& e) {
    rg::GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<rg::RectTransform>();
    canvas->AddComponent<rg::Canvas>();
    auto panel = [&](const char* name) {
      rg::GameObject* o = e.CreateObject(name, &canvas->transform());
      o->AddComponent<rg::RectTransform>()->Stretch();
      return o;
    };
    menu = e.CreateObject("MainMenu")->AddComponent<Orv_MainMenu>();
    menu->HelpScreen = panel("HelpScreen");
    menu->ExitDialogue = panel("ExitDialogue");
    menu->gdprBtn = panel("GDPR");
    rg::GameObject* rate = panel("RateBtn");
    rate->AddComponent<rg::Image>();
    rateButton = rate->AddComponent<rg::Button>();
    // Starting from false lets the first-start test prove that start-up itself turned the button
    // on.
    rateButton->SetInteractable(false);  // start-up decides
    menu->RateBtn = rate;
    // Placements that never fill: every request steps its sequence and shows nothing.
    // The first scene's manager survives; later copies remove themselves.
    menus_test::AddSilentAds(e, 2);
  }

  // Opens the menu and plays its first frame.
  void Open() {
    // The checks rely on start-up being finished after this one frame: the consent panel, the
    // rating button and the save file are read straight after Open().
    world.engine().scenes().LoadScene("MainMenu");
    world.Frame();
  }
  // A missing file is read as the text "null", which parses to a JSON null where empty text would
  // make parse() throw. A get<bool>() on a member of it then throws and fails the test.
  nlohmann::json SavedFile() const {
    return nlohmann::json::parse(rg::ReadTextFile(Orv_SaveLoad::GetSavePath()).value_or("null"));
  }
  // The ad manager of the first scene survives later loads, so within one test the count runs on
  // from one Open() to the next; a test that opens the menu repeatedly compares with an earlier
  // reading.
  static int Requests(int sequence) { return AdManager::Instance()->adSequences[static_cast<size_t>(sequence)].Count(); }
  // A path that finds nothing counts as not shown, so a negative expectation depends on the path
  // being spelled as in Build().
  bool Shown(const char* path) {
    rg::GameObject* o = world.engine().FindByPath(path);
    return o && o->activeInHierarchy();
  }
  // Fires the button's event directly, without pointer input. The assertion leaves only this
  // helper when the path is wrong; the calling test goes on.
  void Press(const char* path) {
    rg::GameObject* o = world.engine().FindByPath(path);
    ASSERT_TRUE(o) << path;
    o->GetComponent<rg::Button>()->onClick.Invoke();
    world.Frame();
  }

  TestWorld world;
  Orv_MainMenu* menu = nullptr;
  rg::Button* rateButton = nullptr;
};

// The stopped clock and the paused sound stand for what a paused level may leave behind; start-up
// has to undo both.
TEST_F(MainMenu, FirstStartAsksForConsentOffersRatingAndWritesANewGame) {
  rg::Time::SetTimeScale(0.0f);
  rg::AudioListener::SetPaused(true);
  Open();
  EXPECT_EQ(rg::Time::timeScale(), 1.0f);
  EXPECT_FALSE(rg::AudioListener::paused());
  EXPECT_TRUE(rg::FileExists(Orv_SaveLoad::GetSavePath()));
  EXPECT_TRUE(Shown("/Canvas/GDPR"));
  EXPECT_FALSE(Shown("/Canvas/HelpScreen"));
  EXPECT_FALSE(Shown("/Canvas/ExitDialogue"));
  EXPECT_TRUE(rateButton->interactable());
  EXPECT_EQ(rg::Settings::GetInt("NrOfSessions"), 1) << "the pop-up was asked whether it is due";
  EXPECT_FALSE(rg::rate::IsShowing()) << "a first session is not the moment to ask";
}

// Pausing first means that an audible menu can only come from start-up. The saved choice must stay
// false: the menu overrides the effect, not the setting.
TEST_F(MainMenu, TheMenuIsAudibleWhateverTheSavedSoundSetting) {
  menus_test::SaveWith([](SaveData& s) { s.Sound = false; });
  rg::AudioListener::SetPaused(true);
  Open();
  EXPECT_FALSE(rg::AudioListener::paused());
  EXPECT_FALSE(SaveData::Instance->Sound);
}

// Accept() saves at once, but the panel's visibility is settled at start-up. Build() creates the
// panel active again, so its absence after the second Open() comes from the saved flag.
TEST_F(MainMenu, AcceptedConsentIsHiddenOnTheNextVisitOnly) {
  Open();
  menu->Accept();
  world.Frame();
  EXPECT_TRUE(SavedFile()["GDPR"].get<bool>());
  EXPECT_TRUE(Shown("/Canvas/GDPR")) << "the element stays for the rest of this visit";
  Open();
  EXPECT_FALSE(Shown("/Canvas/GDPR"));
}

// Three sessions and 600 seconds are enough for the pop-up in the outcome test, so with 10 and
// 1000 only the saved flag can hold it back. A count still at 10 instead of 11 shows that the
// session was not even counted.
TEST_F(MainMenu, ADealtWithRatingDisablesTheButtonAndAsksNothing) {
  menus_test::SaveWith([](SaveData& s) { s.RateOkay = true; });
  rg::Settings::SetInt("NrOfSessions", 10);
  rg::Settings::SetFloat("TimeSinceStart", 1000.0f);
  Open();
  EXPECT_FALSE(rateButton->interactable());
  EXPECT_FALSE(rg::rate::IsShowing());
  EXPECT_EQ(rg::Settings::GetInt("NrOfSessions"), 10) << "the pop-up was not asked";
}

TEST_F(MainMenu, TheRatePopUpsOutcomeReachesTheSave) {
  const struct {
    const char* button;
    int firstShow;
    bool rateOkay;
    bool opensStore;
  } cases[] = {
      {"/RatePopup/Panel/RateBtn", 1, true, true},
      {"/RatePopup/Panel/NeverBtn", 2, true, false},
      {"/RatePopup/Panel/LaterBtn", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Each case must begin unanswered, so the pop-up's own state, the settings and the save file
    // are all cleared. Otherwise the answer of the "never" case, FirstShow 2 and RateOkay true,
    // would reach the "later" case.
    rg::rate::ResetProcessState();
    GameManager::Instance().Initialized = false;
    rg::Settings::DeleteAll();
    Orv_SaveLoad::DeleteProgress();
    rg::Settings::SetInt("NrOfSessions", 3);
    rg::Settings::SetFloat("TimeSinceStart", 600.0f);
    Open();
    ASSERT_TRUE(rg::rate::IsShowing()) << "a returning player is asked";
    // The list of opened addresses grows through all cases, so only its growth says whether this
    // button opened the store.
    const size_t opened = rg::Url::Opened().size();
    Press(c.button);
    EXPECT_FALSE(rg::rate::IsShowing());
    EXPECT_EQ(rg::Settings::GetInt("FirstShow"), c.firstShow);
    EXPECT_EQ(SavedFile()["RateOkay"].get<bool>(), c.rateOkay);
    EXPECT_EQ(rg::Url::Opened().size(), opened + (c.opensStore ? 1 : 0));
    Open();
    EXPECT_EQ(rateButton->interactable(), !c.rateOkay);
    EXPECT_FALSE(rg::rate::IsShowing()) << "answered or postponed, the question waits";
  }
}

TEST_F(MainMenu, TheRateButtonShowsThePopUpWhateverItsCounters) {
  Open();
  ASSERT_FALSE(rg::rate::IsShowing());
  menu->ShowRateUs();
  EXPECT_TRUE(rg::rate::IsShowing());
  menu->ShowRateUs();  // a second press does not stack a second pop-up
  world.Frame();
  int popups = 0;
  // The pop-up is a root object of its own; counting roots by name reveals a duplicate, which a
  // lookup by path would not.
  for (rg::GameObject* root : world.engine().RootObjects()) popups += root->name() == "RatePopup";
  EXPECT_EQ(popups, 1);
}

TEST_F(MainMenu, TheBackKeyOnAndroidAsksForAnAdOncePerPressHoweverLongItIsHeld) {
  const struct {
    rg::RuntimePlatform platform;
    int requestsPerPress;
    bool exitShown;
  } cases[] = {{rg::RuntimePlatform::Android, 1, true}, {rg::RuntimePlatform::Desktop, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requestsPerPress);
    rg::Application::SetPlatform(c.platform);
    Open();
    // Counted from here because the manager is kept between cases: with one request per press, the
    // two presses must give 1 and then 2, although each key is held for five frames.
    const int before = Requests(1);
    rg::InputSystem& input = world.engine().System<rg::InputSystem>();
    for (int press = 1; press <= 2; ++press) {
      input.Queue(rg::InputEvent::Key(rg::KeyCode::Escape, true));
      world.Frames(5);
      EXPECT_EQ(Requests(1) - before, press * c.requestsPerPress) << "press " << press;
      EXPECT_EQ(Shown("/Canvas/ExitDialogue"), c.exitShown);
      // The release is needed for the next round's key-down to count as a new press.
      input.Queue(rg::InputEvent::Key(rg::KeyCode::Escape, false));
      world.Frames(3);
      EXPECT_EQ(Requests(1) - before, press * c.requestsPerPress) << "a released key asks for nothing";
      EXPECT_EQ(Shown("/Canvas/ExitDialogue"), c.exitShown) << "the exit panel stays open";
    }
  }
}

TEST_F(MainMenu, PlayAsksForTheFirstSequenceAndOpensTheLevelMap) {
  Open();
  menu->PlayBtn();
  // The ad is asked for during the call itself, while the scene change is only checked a frame
  // later.
  EXPECT_EQ(Requests(0), 1);
  world.Frame();
  EXPECT_EQ(world.engine().scenes().ActiveSceneName(), "LevelSelection");
}

TEST_F(MainMenu, TheStudioPagesComeFromTheSettingsAndOnlySafeOnesOpen) {
  Open();
  const struct {
    const char* key;
    const char* operation;  // as the buttons call it
    std::string defaultUrl;
  } pages[] = {
      {"PrivacyPolicyUrl", "Privacy", Orv_MainMenu::kDefaultPrivacyUrl},
      {"TermsOfUseUrl", "Terms", Orv_MainMenu::kDefaultTermsUrl},
      {"DeveloperPageUrl", "MoreFunBtn", Orv_MainMenu::kDefaultDeveloperUrl},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.key);
    rg::Settings::DeleteKey(page.key);
    menu->gameObject().SendMessage(page.operation);
    EXPECT_EQ(rg::Url::Opened().back(), page.defaultUrl);
    rg::Settings::SetString(page.key, "https://studio.example/page");
    menu->gameObject().SendMessage(page.operation);
    EXPECT_EQ(rg::Url::Opened().back(), "https://studio.example/page");
    const size_t opened = rg::Url::Opened().size();
    // A refused address adds nothing to the list, so its length is compared with the one after the
    // accepted page.
    rg::Settings::SetString(page.key, "file:///etc/passwd");
    menu->gameObject().SendMessage(page.operation);
    EXPECT_EQ(rg::Url::Opened().size(), opened);
    EXPECT_TRUE(world.log().Contains("Refusing to open the address 'file:///etc/passwd'"));
  }
}

TEST_F(MainMenu, ResetInstallsANewGameWithOrWithoutASaveFile) {
  for (const bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    Open();
    SaveData::Instance->Coins = 4000;
    SaveData::Instance->Level = 7;
    SaveData::Instance->GDPR = true;
    Orv_SaveLoad::SaveProgress();
    // Deleting removes the file only; the record with 4000 coins stays in memory and must still be
    // replaced.
    if (!withFile) Orv_SaveLoad::DeleteProgress();
    GameManager::Instance().CurrentLevel = 5;
    // Holding the old record keeps its memory in use, so the new one cannot land at the same
    // address and compare equal by chance.
    const auto before = SaveData::Instance;
    world.log().Clear();
    menu->ResetSaveData();
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_NE(SaveData::Instance, before);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_FALSE(SaveData::Instance->GDPR);
    const nlohmann::json file = SavedFile();
    EXPECT_EQ(file["Coins"], 0);
    EXPECT_EQ(file["Level"], 1);
    EXPECT_EQ(file["hashOfSaveData"].get<std::string>().size(), 64u);
    EXPECT_EQ(world.log().Count("New Game Creation Successful"), 1);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 5) << "the game state is not touched";
    // The game manager outlives the loop and the test, so the level is put back.
    GameManager::Instance().CurrentLevel = 1;
  }
}

TEST_F(MainMenu, ExitQuits) {
  Open();
  // Quitting is a request that the engine reports; the test process itself runs on.
  menu->Exit();
  EXPECT_TRUE(world.engine().QuitRequested());
}

}  // namespace
