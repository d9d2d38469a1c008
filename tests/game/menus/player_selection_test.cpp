// The character screen: the roster's sync with the save, browsing, buying with coins, playing
// through the loading sequence, the sound toggle, the rewarded video's coins and the back key.
#include "game/ads/ad_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/menus/orv_player_selection.h"
#include "game/persistence/save_load.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ad_services.h"
#include "platform/audio/listener.h"
#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/ui/ui.h"
#include "tests/game/menus/menu_fixture.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using testing_support::TestWorld;

namespace {

// What varies between the characters the tests offer. `locked` is the content's own flag, before
// start-up has compared it with the save; attributes and the rewarded video price are filled in by
// Build().
struct Entry {
  const char* name;
  int price;
  bool locked;
};

// Each Open() runs Build(), which turns `roster` into the screen's content and wires up its
// controls by hand; a test that wants other characters or another save must arrange them before
// Open(). Tests then call the screen's operations directly and compare three places that can
// disagree: the controls, the record in memory and the file.
class Showroom : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::Instance().Initialized = false;
    // Players are numbered from 1 here while currentIndex() starts at 0, so the character at index
    // 1 is recorded as 2.
    GameManager::Instance().CurrentPlayer = 1;
    SaveData::Instance.reset();
    rg::Application::SetPlatform(rg::RuntimePlatform::Desktop);
    rg::AudioListener::SetPaused(false);
    std::string error;
    // A failed assertion in SetUp() keeps the test body from running. The ad configuration is
    // process-wide and the rewarded video test changes it, which is why it is set again both here
    // and in TearDown().
    ASSERT_TRUE(rg::ads::ConfigureFromOption("", error)) << error;
    world.engine().scenes().Register("LevelSelection", [](rg::Engine&) {});
    world.engine().scenes().Register("PlayerSelection", [this](rg::Engine& e) { Build(e); });
    world.engine().scenes().Register("GamePlay", [](rg::Engine&) {});
  }
  void TearDown() override {
    rg::Application::SetPlatform(rg::RuntimePlatform::Desktop);
    std::string error;
    rg::ads::ConfigureFromOption("", error);
  }

  void Build(rg::Engine& e) {
    rg::GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<rg::RectTransform>();
    canvas->AddComponent<rg::Canvas>();
    auto element = [&](const char* name) {
      rg::GameObject* o = e.CreateObject(name, &canvas->transform());
      o->AddComponent<rg::RectTransform>()->Stretch();
      return o;
    };
    screen = e.CreateObject("PlayerSelection")->AddComponent<Orv_PlayerSelection>();
    screen->LoadingSequence = true;
    Selection_Elements& ui = screen->Selection_UI;
    ui.lockedIndicator = element("lockedIndicator")->AddComponent<rg::Image>();
    ui.LoadingScreen = element("LoadingScreen");
    ui.FillBar = element("FillBar")->AddComponent<rg::Image>();
    ui.PlayBtn = element("PlayBtn")->AddComponent<rg::Button>();
    ui.NextBtn = element("NextBtn");
    ui.PrevBtn = element("PrevBtn");
    ui.MySounds = element("MySounds")->AddComponent<rg::Toggle>();
    ui.Speed_Bar = element("Speed_Bar")->AddComponent<rg::Image>();
    ui.Handling_Bar = element("Handling_Bar")->AddComponent<rg::Image>();
    ui.Acceleration_Bar = element("Acceleration_Bar")->AddComponent<rg::Image>();
    ui.Aiming_Bar = element("Aiming_Bar")->AddComponent<rg::Image>();
    ui.Power_Bar = element("Power_Bar")->AddComponent<rg::Image>();
    ui.TotalcashText = element("TotalcashText")->AddComponent<rg::Text>();
    ui.TotalCashTxtStore = element("TotalCashTxtStore")->AddComponent<rg::Text>();
    ui.CarPriceCoins = element("CarPriceCoins")->AddComponent<rg::Text>();
    ui.buyWithCashBtn = element("buyWithCashBtn");
    ui.CarUnlockPnl = element("CarUnlockPnl");
    ui.NotEnoughCoinsPnl = element("NotEnoughCoinsPnl");
    // Both result panels start hidden, so that one of them showing after a purchase is the
    // purchase's doing.
    ui.CarUnlockPnl->SetActive(false);
    ui.NotEnoughCoinsPnl->SetActive(false);
    screen->ExitDialogue = element("ExitDialogue");
    screen->ExitDialogue->SetActive(false);
    // The scene may be built several times in one test; the old pointers belong to the scene
    // before and would make the model checks read the wrong objects.
    models.clear();
    // Gives each bar of each character its own value: Speed is 10 + 20 * index and Power is 4
    // more, so index 1 has 30 to 34. The browsing test computes its expected bars from the same
    // numbers, so both must change together.
    int attribute = 10;
    for (const Entry& r : roster) {
      PlayerAttributes p;
      p.Name = r.name;
      p.PlayerObject = e.CreateObject(std::string("Model") + r.name);
      models.push_back(p.PlayerObject.Get());
      p.Speed = attribute;
      p.Handling = attribute + 1;
      p.Acceleration = attribute + 2;
      p.Aiming = attribute + 3;
      p.Power = attribute + 4;
      attribute += 20;
      p.cashPrice = r.price;
      p.rewardedVideoPrice = 3;
      p.Locked = r.locked;
      screen->Players.push_back(p);
    }
    // The four silent sequences take indices 0 to 3, which leaves index 4 for the rewarded video.
    // The order matters because sequences are addressed by position.
    auto* ads = menus_test::AddSilentAds(e, 4);
    AdSequence rewarded;
    rewarded.adSequence = {AdNetwork::ADMOBREWARDEDVIDEO};
    rewarded.skipFirst = false;
    ads->adSequences.push_back(rewarded);
  }

  void Open() {
    world.engine().scenes().LoadScene("PlayerSelection");
    world.Frame();
  }
  // The game starts again: the next screen to open reads the file afresh.
  void Restart() {
    // Only memory is dropped. The file stays, which sets this apart from a new game.
    SaveData::Instance.reset();
    GameManager::Instance().Initialized = false;
  }
  nlohmann::json Saved() const {
    return nlohmann::json::parse(rg::ReadTextFile(Orv_SaveLoad::GetSavePath()).value_or("null"));
  }
  // Keeps the file's order and length, so one comparison checks the number of saved characters as
  // well as each flag.
  static std::vector<bool> SavedLocks(const nlohmann::json& file) {
    std::vector<bool> locks;
    for (const auto& p : file["players"]) locks.push_back(p["Locked"].get<bool>());
    return locks;
  }
  // Looks at the element's own switch and ignores its parents. A name that does not exist reads as
  // hidden.
  bool Shown(const char* path) {
    rg::GameObject* o = world.engine().FindByPath(std::string("/Canvas/") + path);
    return o && o->activeSelf();
  }
  std::string Text(const rg::Ref<rg::Text>& t) const { return t->text(); }
  static int Requests(int sequence) { return AdManager::Instance()->adSequences[static_cast<size_t>(sequence)].Count(); }
  const std::string& Scene() { return world.engine().scenes().ActiveSceneName(); }

  TestWorld world;
  std::vector<Entry> roster{{"Rivet", 0, false}, {"Bulwark", 500, true}, {"Wasp", 800, true}};
  Orv_PlayerSelection* screen = nullptr;
  std::vector<rg::GameObject*> models;
};

// With no file beforehand, the flags in it can only come from the content, so the opening of the
// screen must have written them.
TEST_F(Showroom, AFirstVisitSavesTheContentsLockFlags) {
  Open();
  const nlohmann::json file = Saved();
  EXPECT_EQ(SavedLocks(file), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(file["players"][1]["Name"], "Bulwark");
  EXPECT_EQ(file["players"][1]["rewardedVideoPrice"], 3);
}

// The rule turns on the list's length. A saved list at least as long as the content decides the
// flags; a shorter one is replaced whole, so in the last case the second character, saved as
// unlocked, is locked again.
TEST_F(Showroom, TheSavedRosterWinsUnlessItIsShorterThanTheContents) {
  const struct {
    std::vector<bool> saved;
    std::vector<bool> shown;      // the roster's flags after start-up
    std::vector<bool> fileAfter;  // the file's flags after start-up
  } cases[] = {
      {{false, false, true}, {false, false, true}, {false, false, true}},
      {{false, false, false, false}, {false, false, false}, {false, false, false, false}},  // surplus kept
      {{false, false}, {false, true, true}, {false, true, true}},  // a content update adds a character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved.size());
    menus_test::SaveWith([&](SaveData& s) {
      std::vector<PlayerSaveableAttributes> players;
      // The name "Old" and the 7 occur nowhere in the content, so a name copied from the save into
      // the roster would show.
      for (const bool locked : c.saved) players.push_back({"Old", 7, locked});
      s.players = players;
    });
    Open();
    std::vector<bool> shown;
    for (const PlayerAttributes& p : screen->Players) shown.push_back(p.Locked);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(SavedLocks(Saved()), c.fileAfter);
    EXPECT_EQ(screen->Players[0].Name, "Rivet") << "names stay as content gives them";
  }
}

TEST_F(Showroom, BrowsingShowsOneCharacterItsBarsAndPriceAndHidesTheEndControls) {
  menus_test::SaveWith([](SaveData& s) { s.Coins = 42; });
  Open();
  const struct {
    int step;  // +1 Next, -1 Previous, 0 as the screen opened
    int index;
    bool prev, next, locked;
  } steps[] = {
      {0, 0, false, true, false},
      {+1, 1, true, true, true},
      {+1, 2, true, false, true},
      {+1, 2, true, false, true},  // past the end by name: stays on the last
      {-1, 1, true, true, true},
      {-1, 0, false, true, false},
      {-1, 0, false, true, false},
  };
  for (const auto& s : steps) {
    // Called directly, these work even when the matching button is hidden, which is how the
    // repeated steps at both ends check that the index stops there and does not wrap round.
    if (s.step > 0) screen->Next();
    if (s.step < 0) screen->Previous();
    SCOPED_TRACE(s.index);
    EXPECT_EQ(screen->currentIndex(), s.index);
    for (size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models[i]->activeSelf(), static_cast<int>(i) == s.index);
    // For index 2 the fill is (10 + 40) / 100 = 0.5: attributes run to 100 and the bars from 0 to
    // 1.
    EXPECT_FLOAT_EQ(screen->Selection_UI.Speed_Bar->fillAmount(), (10.0f + 20.0f * s.index) / 100.0f);
    EXPECT_FLOAT_EQ(screen->Selection_UI.Power_Bar->fillAmount(), (14.0f + 20.0f * s.index) / 100.0f);
    EXPECT_EQ(Text(screen->Selection_UI.CarPriceCoins), std::to_string(roster[static_cast<size_t>(s.index)].price));
    EXPECT_EQ(Shown("PrevBtn"), s.prev);
    EXPECT_EQ(Shown("NextBtn"), s.next);
    EXPECT_EQ(Shown("buyWithCashBtn"), s.locked);
    EXPECT_EQ(Shown("lockedIndicator"), s.locked);
    EXPECT_EQ(Shown("PlayBtn"), !s.locked);
    EXPECT_EQ(Text(screen->Selection_UI.TotalcashText), "42");
  }
}

// The second character costs 500. Exactly 500 coins are enough and leave 0, 499 buy nothing, and
// 900 leave 400.
TEST_F(Showroom, BuyingNeedsAtLeastThePriceAndTheBalanceFollowsTheRefresh) {
  const struct {
    int coins;
    bool bought;
    int after;
  } cases[] = {{500, true, 0}, {499, false, 499}, {900, true, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    menus_test::SaveWith([&](SaveData& s) { s.Coins = c.coins; });
    Open();
    screen->Next();
    screen->BuyCurrentPlayerWithCashPrice();
    world.Frame();
    EXPECT_EQ(Shown("CarUnlockPnl"), c.bought);
    EXPECT_EQ(Shown("NotEnoughCoinsPnl"), !c.bought);
    EXPECT_TRUE(Shown("buyWithCashBtn")) << "the screen stays as it was until the refresh";
    // Read before the delayed refresh on purpose: unlock and payment must reach the file together
    // and at once, so that quitting during the delay loses neither.
    nlohmann::json file = Saved();
    EXPECT_EQ(SavedLocks(file)[1], !c.bought);
    EXPECT_EQ(file["Coins"], c.after) << "the payment is saved with the unlock";
    EXPECT_EQ(SaveData::Instance->Coins, c.after);
    // Long enough for the refresh to have run, which hides the result panel and swaps the buy
    // button for the play button if the purchase went through.
    world.Seconds(2.4);
    EXPECT_FALSE(Shown("CarUnlockPnl"));
    EXPECT_FALSE(Shown("NotEnoughCoinsPnl"));
    EXPECT_EQ(Shown("buyWithCashBtn"), !c.bought);
    EXPECT_EQ(Shown("PlayBtn"), c.bought);
    file = Saved();
    EXPECT_EQ(file["Coins"], c.after);
    EXPECT_EQ(Text(screen->Selection_UI.TotalcashText), std::to_string(c.after));
  }
}

TEST_F(Showroom, ASecondPressBeforeTheRefreshChargesNothingMore) {
  menus_test::SaveWith([](SaveData& s) { s.Coins = 2000; });
  Open();
  screen->Next();
  screen->BuyCurrentPlayerWithCashPrice();
  world.Frames(5);
  // The buy button is still on screen at this point, so a player can press it again. One charge
  // leaves 2000 - 500 = 1500; a second would leave 1000.
  screen->BuyCurrentPlayerWithCashPrice();
  world.Seconds(2.5);
  EXPECT_EQ(SaveData::Instance->Coins, 1500);
  EXPECT_EQ(Saved()["Coins"], 1500);
}

// 1000 coins less 800 leave 200. The middle character is checked too, because only the bought one
// may come back unlocked.
TEST_F(Showroom, ABoughtCharacterIsStillOwnedAfterARestart) {
  menus_test::SaveWith([](SaveData& s) { s.Coins = 1000; });
  Open();
  screen->Next();
  screen->Next();
  screen->BuyCurrentPlayerWithCashPrice();
  world.Seconds(2.5);
  Restart();
  Open();
  EXPECT_EQ(screen->currentIndex(), 0) << "the screen opens on the first character";
  EXPECT_FALSE(screen->Players[2].Locked);
  EXPECT_TRUE(screen->Players[1].Locked);
  EXPECT_EQ(SaveData::Instance->Coins, 200);
  screen->Next();
  screen->Next();
  EXPECT_TRUE(Shown("PlayBtn"));
  EXPECT_FALSE(Shown("buyWithCashBtn"));
}

TEST_F(Showroom, PlayingRecordsTheShownCharacterAndLoadsTheLevelAfterHalfASecond) {
  // Three saved entries match the roster's length, so these unlocked flags win over the content's
  // and the second character can be played.
  menus_test::SaveWith([](SaveData& s) { s.players = std::vector<PlayerSaveableAttributes>{{"A", 0, false}, {"B", 0, false}, {"C", 0, false}}; });
  // Starts at a number other than the expected 2, so the check after PlayLevel() cannot pass on a
  // leftover value.
  GameManager::Instance().CurrentPlayer = 3;
  Open();
  screen->Next();
  screen->PlayLevel();
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 2);
  EXPECT_TRUE(Shown("LoadingScreen"));
  for (const rg::GameObject* model : models) EXPECT_FALSE(model->activeSelf());
  // If the loading sequence let these two calls through, the third character would be recorded and
  // CurrentPlayer would become 3.
  screen->Next();
  screen->PlayLevel();  // the loading sequence owns the screen now
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 2);
  world.Seconds(0.4);
  EXPECT_EQ(Scene(), "PlayerSelection");
  // The limit of 100 frames turns a level that never loads into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 100 && Scene() == "PlayerSelection"; ++i) world.Frame();
  EXPECT_EQ(Scene(), "GamePlay");
}

TEST_F(Showroom, TheSoundToggleTakesEffectAtOnceAndIsSaved) {
  Open();
  // Off comes first because SetUp() leaves the sound on, so both rounds are real changes.
  for (const bool on : {false, true}) {
    screen->Selection_UI.MySounds->SetIsOn(on);
    screen->BandBaja();
    EXPECT_EQ(rg::AudioListener::paused(), !on);
    EXPECT_EQ(Saved()["Sound"], on);
  }
}

TEST_F(Showroom, AWatchedRewardedVideoPaysCoinsAndRefreshesBothBalances) {
  std::string error;
  ASSERT_TRUE(rg::ads::ConfigureFromOption("admob.rewarded:load=0.1,show=1", error)) << error;
  menus_test::SaveWith([](SaveData& s) { s.Coins = 30; });
  Open();
  // Lets the ad finish loading before it is asked for.
  world.Seconds(0.3);
  screen->MyRewardedVideo();
  auto& services = world.engine().System<rg::ads::AdServices>();
  // Waits for both the payment and the closing of the ad. Testing the screen alone could end the
  // loop before the ad has appeared, so the unchanged balance of 30 keeps it going; 2000 frames is
  // the limit.
  for (int i = 0; i < 2000 && (services.onScreen() || SaveData::Instance->Coins == 30); ++i) world.Frame();
  world.Frame();
  // The reward is 500 coins on top of the 30.
  EXPECT_EQ(SaveData::Instance->Coins, 530);
  EXPECT_EQ(Text(screen->Selection_UI.TotalcashText), "530");
  EXPECT_EQ(Text(screen->Selection_UI.TotalCashTxtStore), "530");
  EXPECT_EQ(Saved()["Coins"], 530);
}

TEST_F(Showroom, TheBackKeyShowsTheExitPanelOnAPhoneOnlyAndAsksForNoAd) {
  for (const auto platform : {rg::RuntimePlatform::Android, rg::RuntimePlatform::Desktop}) {
    rg::Application::SetPlatform(platform);
    Open();
    world.engine().System<rg::InputSystem>().Queue(rg::InputEvent::Key(rg::KeyCode::Escape, true));
    world.Frames(2);
    EXPECT_EQ(Shown("ExitDialogue"), platform == rg::RuntimePlatform::Android);
    // Covers all five sequences Build() adds, the rewarded one at index 4 included.
    for (int s = 0; s < 5; ++s) EXPECT_EQ(Requests(s), 0) << s;
    world.engine().System<rg::InputSystem>().Queue(rg::InputEvent::Key(rg::KeyCode::Escape, false));
    world.Frame();
  }
  screen->BackBtn();
  world.Frame();
  EXPECT_EQ(Scene(), "LevelSelection");
}

TEST_F(Showroom, AnEmptyRosterIsReportedAndNothingCanBeBoughtOrPlayed) {
  // Must come before Open(), since Build() copies the roster when the scene loads.
  roster.clear();
  menus_test::SaveWith([](SaveData& s) { s.Coins = 100; });
  Open();
  screen->Next();
  screen->BuyCurrentPlayerWithCashPrice();
  screen->PlayLevel();
  // Twice the half second a level normally takes to load, so a wrongly started loading sequence
  // would have changed the scene by now.
  world.Seconds(1.0);
  EXPECT_EQ(Scene(), "PlayerSelection");
  EXPECT_EQ(SaveData::Instance->Coins, 100);
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);
  EXPECT_TRUE(world.log().Contains("The character screen has no characters to show"));
}

}  // namespace
